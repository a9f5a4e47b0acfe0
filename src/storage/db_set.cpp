#include "storage/db_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <ctime>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cmath>

#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/folder_rules.h"
#include "storage/schema.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

const char* const kCounterFields[TDBSet::kKindCount] = {"UPersInfo", "UStage", "UConvOrg", "UConvStage",
                                                        "UOrgDue",   "UPacks", "UPayChg"};
const char* const kCountedFiles[TDBSet::kKindCount] = {"PersInf.dbf", "Stage.dbf",  "ConvOrg.dbf",   "convstg.dbf",
                                                       "OrgDue.dbf",  "Packs.DBF", "PayCharges.dbf"};

// Does the file have exactly the fields of the counter table?
bool SameFields(const TDbfTable& t, const Dbf::TFieldList& def) {
  if (t.FieldCount() != def.size()) return false;
  for (int i = 0; i < def.size(); ++i) {
    const Dbf::TFieldDef& f = t.Field(i);
    if (f.name.compare(def[i].name, Qt::CaseInsensitive) != 0 || f.type != def[i].type ||
        f.width != def[i].width || f.decimals != def[i].decimals)
      return false;
  }
  return true;
}

// Now, as LastAccess holds it. localtime_r reads the time zone once per
// process; QDateTime's local time asks for it (a stat of the zone file)
// on every call, and a load takes a key for every row.
double NowDayCount() {
  static const QDate epoch(1899, 12, 30);
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  if (!localtime_r(&ts.tv_sec, &local)) return TDBSet::ToDayCount(QDateTime::currentDateTime());
  const QDate day(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const qint64 ms = ((qint64(local.tm_hour) * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 1000 +
                    ts.tv_nsec / 1000000;
  const double days = double(epoch.daysTo(day));
  const double frac = double(ms) / 86400000.0;
  return std::round((days + frac) * 1e8) / 1e8;
}

}  // namespace

// DBSet.dbf opened and locked for the few steps of one key or one refresh;
// unlocked when the session ends, also after an error, and closed unless
// the set keeps it open. After an error a kept table is closed too.
class TDBSet::TSession {
public:
  explicit TSession(TDBSet& owner) : owner_(owner), t(owner.held_ ? *owner.held_ : own_) {}
  ~TSession() {
    try {
      if (t.IsOpen()) {
        if (t.State() != Dbf::TEditState::Browse) t.Cancel();
        if (t.IsFileLocked()) t.UnlockFile();
        if (&t == &own_ || !done_) t.Close();
      }
    } catch (...) {
    }
  }

  // Opens (converting a file of another structure), locks, and stands in
  // Edit on the one record.
  bool Begin() {
    if (t.IsOpen()) {
      // Kept open: locked first, then checked to be still the file the
      // folder holds (another copy may have converted or restored it; a
      // change of folder closes it). The folder is searched only when it
      // is not: that search was a good part of every key's time.
      if (!t.LockFile(owner_.lockWaitMs_)) return Busy(t.FilePath());
      if (!t.IsStillOnDisk()) {
        t.UnlockFile();
        t.Close();
        if (!owner_.EnsureFile()) return false;
      }
    }
    if (!t.IsOpen()) {
      const QString path = owner_.FilePath();
      t.Open(path);
      if (!SameFields(t, TSchema::DBSet().fields)) {
        t.Close();
        if (!owner_.Convert(path)) return false;
        t.Open(path);
      }
      if (!t.LockFile(owner_.lockWaitMs_)) return Busy(path);
    }
    t.Refresh();
    t.First();
    if (t.Eof()) {
      t.Append();
      t.Post();
    }
    t.Edit();
    return true;
  }
  // The change went through: a kept table stays open.
  void Done() { done_ = true; }

private:
  bool Busy(const QString& path) {
    owner_.Fail(QStringLiteral("Файл ") + path + QStringLiteral(" занят другим процессом"));
    return false;
  }
  TDBSet& owner_;
  TDbfTable own_;
  bool done_ = false;

public:
  TDbfTable& t;
};

TDBSet::TDBSet() = default;
TDBSet::~TDBSet() = default;

void TDBSet::KeepOpen(bool on) {
  if (on && !held_) held_ = std::make_unique<TDbfTable>();
  if (!on) held_.reset();
}

QString TDBSet::CounterField(int kind) {
  return kind >= 0 && kind < kKindCount ? QString::fromLatin1(kCounterFields[kind]) : QString();
}

QString TDBSet::CountedFile(int kind) {
  return kind >= 0 && kind < kKindCount ? QString::fromLatin1(kCountedFiles[kind]) : QString();
}

void TDBSet::CloseKept() {
  if (held_) held_->Close();
}

void TDBSet::SetFolder(const QString& orgFolder) {
  const QString f = TFolderRules::WithSlash(orgFolder);
  if (f != folder_) {
    lastWrite_ = -1;
    CloseKept();
  }
  folder_ = f;
}

QString TDBSet::FilePath() const { return TFolderRules::FilePath(folder_, QStringLiteral("DBSet.dbf")); }

double TDBSet::ToDayCount(const QDateTime& t) {
  static const QDate epoch(1899, 12, 30);
  const QDateTime local = t.toLocalTime();
  const double days = double(epoch.daysTo(local.date()));
  const double frac = double(local.time().msecsSinceStartOfDay()) / 86400000.0;
  // As the field holds it: eight decimals.
  return std::round((days + frac) * 1e8) / 1e8;
}

void TDBSet::Fail(const QString& text) { lastError_ = text; }

void TDBSet::Touch(TDbfTable& t) {
  // Every write moves LastAccess forward, also within the same fraction
  // of a millisecond and across machines whose clocks differ, so that
  // another copy always sees that someone wrote.
  double now = NowDayCount();
  const double stored = t.GetNumber("LastAccess");
  if (now < stored + 1e-8) now = std::round((stored + 1e-8) * 1e8) / 1e8;
  t.SetNumber("LastAccess", now);
  t.Post();
  lastWrite_ = t.GetNumber("LastAccess");
}

bool TDBSet::EnsureFile() {
  if (folder_.isEmpty()) {
    Fail(QStringLiteral("Не задана папка организации"));
    return false;
  }
  if (TFolderRules::FileExists(folder_, QStringLiteral("DBSet.dbf"))) return true;
  // Built under a private name and moved into place in one step, so that
  // another copy never opens a half-made file and two copies never both
  // create it.
  const QString temp = folder_ + QStringLiteral("~DBSet%1_%2.dbf")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QRandomGenerator::global()->bounded(1000000));
  try {
    TDbfTable::Create(temp, TSchema::DBSet().fields);
    {
      TDbfTable t;
      t.Open(temp, TOpenMode::Exclusive);
      t.Append();
      t.SetNumber("LastAccess", ToDayCount(QDateTime::currentDateTime()));
      t.Post();
      t.Close();
    }
  } catch (const TKvError& e) {
    QFile::remove(temp);
    Fail(e.Text());
    return false;
  }
  const QString target = folder_ + QStringLiteral("DBSet.dbf");
  // A hard link never replaces an existing file: when another copy put its
  // DBSet.dbf in place first, ours is dropped and theirs is used. A rename
  // could overwrite a file the other copy already hands out keys from.
  // (QFile::rename is no help here: when the target exists it may fall back
  // to copying over it, truncating the file the other copy just made.)
  const QByteArray from = QFile::encodeName(temp), to = QFile::encodeName(target);
  bool placed = ::link(from.constData(), to.constData()) == 0;
  int err = placed ? 0 : errno;
  if (!placed && err != EEXIST) {
    // A file system without hard links: a rename that refuses to replace.
    placed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
    err = placed ? 0 : errno;
  }
  QFile::remove(temp);
  if (!placed && err != EEXIST) {
    Fail(QStringLiteral("Невозможно создать файл ") + target);
    return false;
  }
  return true;
}

bool TDBSet::Convert(const QString& path) {
  const QFileInfo info(path);
  const QString moved = info.absolutePath() + QStringLiteral("/$") + info.fileName();
  QFile::remove(moved);
  if (!QFile::rename(path, moved)) {
    const QString text = QStringLiteral("Невозможно переименовать файл ") + path + QStringLiteral(" в ") + moved +
                         QStringLiteral(" для конвертации структуры");
    Fail(text);
    if (io_) io_->Error(text);
    return false;
  }
  try {
    TDbfTable::Create(path, TSchema::DBSet().fields);
    TDbfTable from, to;
    from.Open(moved, TOpenMode::Shared, true);
    to.Open(path, TOpenMode::Exclusive);
    from.First();
    to.Append();
    if (!from.Eof()) {
      for (int i = 0; i < to.FieldCount(); ++i) {
        const int src = from.FieldIndex(to.Field(i).name);
        if (src >= 0 && !from.IsEmpty(src)) to.SetString(i, from.GetString(src));
      }
    }
    to.Post();
    to.Close();
    from.Close();
  } catch (const TKvError& e) {
    // Put the old file back so that nothing is lost.
    QFile::remove(path);
    QFile::rename(moved, path);
    Fail(e.Text());
    return false;
  }
  QFile::remove(moved);
  return true;
}

bool TDBSet::LargestKey(int kind, qint64& largest) {
  largest = 0;
  const QString file = TFolderRules::FindFile(folder_, CountedFile(kind));
  if (file.isEmpty()) return true;  // no table yet, no keys
  try {
    TDbfTable view;
    view.Open(file, TOpenMode::Shared, true);
    const int field = view.FieldIndex(QStringLiteral("UniqNum"));
    if (field < 0) {
      Fail(QStringLiteral("В таблице ") + file + QStringLiteral(" нет поля UNIQNUM"));
      return false;
    }
    // A deleted row keeps its key until the table is packed: it may be
    // recalled, so its key is never handed out again.
    view.SetShowDeleted(true);
    if (view.HasTag(QStringLiteral("UniqNum"))) {
      view.SetTag(QStringLiteral("UniqNum"));
      view.Last();
      if (view.RecNo() != 0) largest = std::max<qint64>(0, view.GetInt(field));
    } else {
      for (view.First(); !view.Eof(); view.Next()) largest = std::max(largest, view.GetInt(field));
    }
    view.Close();
  } catch (const TKvError& e) {
    Fail(e.Text());
    return false;
  }
  return true;
}

bool TDBSet::RaiseCounters(TDbfTable& t) {
  qint64 next[kKindCount];
  for (int kind = 0; kind < kKindCount; ++kind) {
    qint64 largest = 0;
    if (!LargestKey(kind, largest)) return false;
    next[kind] = largest + 1;
  }
  for (int kind = 0; kind < kKindCount; ++kind)
    if (t.GetInt(CounterField(kind)) < next[kind]) t.SetNumber(CounterField(kind), double(next[kind]));
  return true;
}

bool TDBSet::GenerateKey(int kind, qint64& key) {
  lastError_.clear();
  if (kind < 0 || kind >= kKindCount) {
    Fail(QStringLiteral("Неизвестный вид ключа %1").arg(kind));
    return false;
  }
  return WriteLocked([&](TDbfTable& t) {
    // Another copy wrote since our last write: its tables may hold keys
    // that our counters do not know yet.
    if (std::fabs(t.GetNumber("LastAccess") - lastWrite_) >= 5e-9 && !RaiseCounters(t)) return false;
    const QString field = CounterField(kind);
    qint64 v = t.GetInt(field);
    if (v <= 0) {
      qint64 largest = 0;
      if (!LargestKey(kind, largest)) return false;
      v = largest + 1;
    }
    t.SetNumber(field, double(v + 1));
    Touch(t);
    key = v;
    return true;
  });
}

// Runs change on the locked record of the set; a thrown error is kept for
// LastError like any other failure.
bool TDBSet::WriteLocked(const std::function<bool(TDbfTable&)>& change) {
  lastError_.clear();
  // A kept table is checked by the session itself.
  if (!(held_ && held_->IsOpen()) && !EnsureFile()) return false;
  try {
    TSession s(*this);
    if (!s.Begin()) return false;
    const bool ok = change(s.t);
    if (ok) s.Done();
    return ok;
  } catch (const TKvError& e) {
    Fail(e.Text());
    return false;
  }
}

bool TDBSet::RefreshCounters() {
  return WriteLocked([this](TDbfTable& t) {
    if (!RaiseCounters(t)) return false;
    Touch(t);
    return true;
  });
}

QString TDBSet::ReadVersion() {
  const QString file = TFolderRules::FindFile(folder_, QStringLiteral("DBSet.dbf"));
  if (folder_.isEmpty() || file.isEmpty()) return {};
  try {
    TDbfTable t;
    t.Open(file, TOpenMode::Shared, true);
    if (!t.HasField("Version")) return {};
    t.First();
    return t.Eof() ? QString() : t.GetString("Version").trimmed();
  } catch (const TKvError&) {
    return {};
  }
}

bool TDBSet::StampVersion(const QString& version) {
  return WriteLocked([&](TDbfTable& t) {
    if (t.GetString("Version").trimmed().compare(version, Qt::CaseInsensitive) != 0) {
      t.SetString("Version", version);
      Touch(t);
    }
    return true;
  });
}

bool TDBSet::ReadPackPair(int& year, int& number) {
  year = number = 0;
  const QString file = TFolderRules::FindFile(folder_, QStringLiteral("DBSet.dbf"));
  if (file.isEmpty()) return true;
  try {
    TDbfTable t;
    t.Open(file, TOpenMode::Shared, true);
    t.First();
    if (!t.Eof() && t.HasField("PackYear") && t.HasField("PackNum")) {
      year = int(t.GetInt("PackYear"));
      number = int(t.GetInt("PackNum"));
    }
    return true;
  } catch (const TKvError& e) {
    Fail(e.Text());
    return false;
  }
}

bool TDBSet::WritePackPair(int year, int number) {
  return WriteLocked([&](TDbfTable& t) {
    if (t.GetInt("PackYear") != year || t.GetInt("PackNum") != number) {
      t.SetNumber("PackYear", year);
      t.SetNumber("PackNum", number);
      Touch(t);
    }
    return true;
  });
}

qint64 TDBSet::StoredCounter(int kind) {
  const QString file = TFolderRules::FindFile(folder_, QStringLiteral("DBSet.dbf"));
  if (file.isEmpty()) return -1;
  try {
    TDbfTable t;
    t.Open(file, TOpenMode::Shared, true);
    t.First();
    if (t.Eof() || !t.HasField(CounterField(kind))) return -1;
    return t.GetInt(CounterField(kind));
  } catch (const TKvError&) {
    return -1;
  }
}

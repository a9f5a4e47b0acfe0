/*
 * Keeps the pack rows of Dbf_Packs and the document rows of Dbf_ExpPack, both taken from the data
 * box, each method working under a TTableViewGuard on the table it uses. Forming a pack goes
 * BeginPackRow (a new or reused unloaded row), then RecordDocument for each document, then
 * CompletePackRow to write the counts and store the encoded file, or DropPackRow when no document
 * came. Document rows belong to a pack through PackKey on the tag YearNumT and through a Loaded
 * flag equal to the pack's. Disband takes a run lock on the organisation folder before it deletes
 * anything.
 */
#include "packs/pack_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "codes/doc_kinds.h"
#include "packs/stored_pack_file.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/run_lock.h"
#include "storage/view_guards.h"

namespace {

// A row counts only when the table is not past its end and its record number is not 0; every loop
// here stops on either.
bool AtRow(const TDbTable& t) { return !t.Eof() && t.RecNo() != 0; }

}  // namespace

TPackRegistry::TPackRegistry(TDataBox& box) : box_(box) {}

TDbTable& TPackRegistry::Packs() { return box_.Get(QStringLiteral("Dbf_Packs")); }
TDbTable& TPackRegistry::ExpPack() { return box_.Get(QStringLiteral("Dbf_ExpPack")); }

// Example: year 2015, number 7, kind "АНКТ", order 0 give "201500007АНКТ000000000". Shorter kinds
// are padded with spaces to 4 characters, and longer ones are cut to 4.
QString TPackRegistry::PackKey(int year, int number, const QString& docType, qint64 payChargId) {
  return QStringLiteral("%1%2").arg(year, 4, 10, QChar('0')).arg(number, 5, 10, QChar('0')) +
         docType.leftJustified(4, ' ', true) + QStringLiteral("%1").arg(payChargId, 9, 10, QChar('0'));
}

// DOCTYPE and FILENAME are trimmed, so Find's comparison with a trimmed kind is not upset by
// trailing spaces.
TPackRow TPackRegistry::ReadRow(const TDbTable& t) {
  TPackRow r;
  r.uniqNum = t.GetInt("UNIQNUM");
  r.year = int(t.GetInt("INFOYEAR"));
  r.quarter = int(t.GetInt("QUART"));
  r.number = int(t.GetInt("PACKNUM"));
  r.docType = t.GetString("DOCTYPE").trimmed();
  r.infoType = int(t.GetInt("INFOTYPE"));
  r.corrType = int(t.GetInt("CORRTYPE"));
  r.loaded = t.GetBool("LOADED");
  r.saved = t.GetBool("SAVED");
  r.checked = t.GetBool("CHECKED");
  r.docsInPack = int(t.GetInt("DOCSINPACK"));
  r.date = t.GetDate("DATE");
  r.fileName = t.GetString("FILENAME").trimmed();
  r.payChargId = t.GetInt("PayChargID");
  // hasFile only tests whether FILEDATA is empty; the stored bytes are not read here.
  r.hasFile = !t.IsEmpty("FILEDATA");
  return r;
}

TPackDocument TPackRegistry::ReadDocument(const TDbTable& t) {
  TPackDocument d;
  d.person = t.GetInt("UNIQLEV1");
  d.year = int(t.GetInt("InfoYear"));
  d.loaded = t.GetBool("Loaded");
  d.number = int(t.GetInt("PACKNUM"));
  d.date = t.GetDate("DATE");
  d.docType = t.GetString("DOCTYPE").trimmed();
  d.infoType = int(t.GetInt("INFOTYPE"));
  d.corrType = int(t.GetInt("CORRTYPE"));
  d.numInPack = int(t.GetInt("NUMINPACK"));
  d.payChargId = t.GetInt("PayChargID");
  return d;
}

// Switches the table to the UniqNum tag and also demands an exact UNIQNUM match, so a seek that
// lands on some other row is not taken as found.
bool TPackRegistry::SeekPack(TDbTable& t, qint64 uniqNum) {
  t.SetTag(QStringLiteral("UniqNum"));
  return t.Seek(QVariant(uniqNum)) && AtRow(t) && t.GetInt("UNIQNUM") == uniqNum;
}

// ------------------------------------------------------------ numbers

int TPackRegistry::LastPackNumber(int year) {
  TDbTable& t = Packs();
  TTableViewGuard guard(t);
  t.SetTag(QStringLiteral("InfoYear"));
  t.SetScope(QVariant(year));
  int last = 0;
  // Takes the largest PACKNUM within the year's scope; 0 when the year has no rows.
  for (t.First(); AtRow(t); t.Next()) last = std::max(last, int(t.GetInt("PACKNUM")));
  return last;
}

int TPackRegistry::NextPackNumber(int year) {
  try {
    const int last = LastPackNumber(year);
    // Example: last 41 gives 42, last 99999 stays 99999, and no rows or a read error give 1.
    return last > 0 ? std::min(last + 1, 99999) : 1;
  } catch (const std::exception&) {
    return 1;
  }
}

bool TPackRegistry::RememberPackNumber(int year, int number) {
  if (box_.DBSet().WritePackPair(year, number)) return true;
  box_.Io().Error(QStringLiteral("Не удалось сохранить номер пачки."));
  return false;
}

// ------------------------------------------------------------ reading

QList<TPackRow> TPackRegistry::Rows(std::optional<int> year) {
  TDbTable& t = Packs();
  TTableViewGuard guard(t);
  // No tag means plain table order; the year is tested row by row rather than by scope.
  t.SetTag(QString());
  QList<TPackRow> rows;
  for (t.First(); AtRow(t); t.Next())
    if (!year || int(t.GetInt("INFOYEAR")) == *year) rows << ReadRow(t);
  return rows;
}

std::optional<TPackRow> TPackRegistry::Row(qint64 uniqNum) {
  TDbTable& t = Packs();
  TTableViewGuard guard(t);
  if (!SeekPack(t, uniqNum)) return std::nullopt;
  return ReadRow(t);
}

std::optional<TPackRow> TPackRegistry::Find(int year, int number, const QString& docType, qint64 payChargId) {
  std::optional<TPackRow> loaded;
  // Returns the first matching row that is not loaded; failing that, the first loaded match. A
  // payChargId of 0 accepts rows of any order.
  for (const TPackRow& r : Rows(year)) {
    if (r.number != number || r.docType != docType.trimmed()) continue;
    if (payChargId != 0 && r.payChargId != payChargId) continue;
    if (!r.loaded) return r;
    if (!loaded) loaded = r;
  }
  return loaded;
}

bool TPackRegistry::HasPayOrderPack(qint64 payChargId) {
  // An order of 0 means none and matches no row.
  if (payChargId == 0) return false;
  const QList<TPackRow> rows = Rows();
  return std::any_of(rows.begin(), rows.end(), [&](const TPackRow& r) { return r.payChargId == payChargId; });
}

QList<TPackDocument> TPackRegistry::Documents(const TPackRow& pack) {
  TDbTable& t = ExpPack();
  TTableViewGuard guard(t);
  // Filtering is turned off and the scope is the pack's key; only rows whose Loaded flag equals
  // the pack's are kept. The stable sort keeps table order among equal positions.
  t.SetFiltered(false);
  t.SetTag(QStringLiteral("YearNumT"));
  t.SetScope(PackKey(pack.year, pack.number, pack.docType, pack.payChargId));
  QList<TPackDocument> docs;
  for (t.First(); AtRow(t); t.Next()) {
    TPackDocument d = ReadDocument(t);
    if (d.loaded == pack.loaded) docs << d;
  }
  std::stable_sort(docs.begin(), docs.end(),
                   [](const TPackDocument& a, const TPackDocument& b) { return a.numInPack < b.numInPack; });
  return docs;
}

// ------------------------------------------------------------ forming

qint64 TPackRegistry::BeginPackRow(const TPackStart& start, qint64 reuse) {
  TDbTable& t = Packs();
  TTableViewGuard guard(t);
  // A row is reused only when it exists and is not loaded; otherwise a fresh key is generated and
  // a new row appended, so loaded rows are never taken over.
  if (reuse != 0 && SeekPack(t, reuse) && !t.GetBool("LOADED")) return reuse;
  qint64 key = 0;
  if (!box_.DBSet().GenerateKey(TDBSet::kPacks, key)) throw TKvError(QStringLiteral("Не удалось получить уникальный ключ."));
  t.Append();
  t.SetNumber("UNIQNUM", double(key));
  t.SetNumber("INFOYEAR", start.year);
  t.SetNumber("QUART", start.quarter);
  t.SetNumber("PACKNUM", start.number);
  t.SetString("DOCTYPE", start.docType);
  t.SetNumber("INFOTYPE", start.infoType);
  t.SetNumber("CORRTYPE", start.corrType);
  t.SetBool("LOADED", false);
  t.SetBool("SAVED", false);
  t.SetBool("CHECKED", false);
  // PayChargID is written only when it is not 0; otherwise the field is left as the table gives
  // it.
  if (start.payChargId != 0) t.SetNumber("PayChargID", double(start.payChargId));
  t.SetNumber("DOCSINPACK", 0);
  t.SetDate("DATE", start.date);
  t.SetString("FILENAME", QString());
  t.Post();
  return key;
}

void TPackRegistry::RecordDocument(const TPackDocument& doc) {
  TDbTable& t = ExpPack();
  TTableViewGuard guard(t);
  t.Append();
  t.SetNumber("UNIQLEV1", double(doc.person));
  t.SetNumber("InfoYear", doc.year);
  t.SetBool("Loaded", doc.loaded);
  t.SetNumber("PACKNUM", doc.number);
  t.SetDate("DATE", doc.date);
  t.SetString("DOCTYPE", doc.docType);
  t.SetNumber("INFOTYPE", doc.infoType);
  t.SetNumber("CORRTYPE", doc.corrType);
  t.SetNumber("NUMINPACK", doc.numInPack);
  if (doc.payChargId != 0) t.SetNumber("PayChargID", double(doc.payChargId));
  t.Post();
}

bool TPackRegistry::CompletePackRow(qint64 uniqNum, int quarter, int infoType, int corrType, int docsInPack,
                                    const QString& filePath, bool soft) {
  // The file is encoded only when it exists; a missing file gives nullopt, so the row ends up
  // without a file and the user sees the error.
  return CompletePackRow(uniqNum, quarter, infoType, corrType, docsInPack, filePath,
                         QFileInfo::exists(filePath) ? TStoredPackFile::EncodeFile(filePath) : std::nullopt, soft);
}

bool TPackRegistry::CompletePackRow(qint64 uniqNum, int quarter, int infoType, int corrType, int docsInPack,
                                    const QString& filePath, const std::optional<QByteArray>& data, bool soft) {
  TDbTable& t = Packs();
  TTableViewGuard guard(t);
  if (!SeekPack(t, uniqNum)) throw TKvError(QStringLiteral("Не найдена запись пачки."));
  t.Edit();
  // soft leaves the quarter, types, count and LOADED as they are, but SAVED is still cleared and
  // the file is still replaced or emptied.
  if (!soft) {
    t.SetNumber("QUART", quarter);
    t.SetNumber("INFOTYPE", infoType);
    t.SetNumber("CORRTYPE", corrType);
    t.SetNumber("DOCSINPACK", docsInPack);
    t.SetBool("LOADED", false);
  }
  t.SetBool("SAVED", false);
  if (data) {
    t.SetRaw("FILEDATA", *data);
    t.SetString("FILENAME", QFileInfo(filePath).fileName());
  } else {
    t.SetEmpty("FILEDATA");
    t.SetString("FILENAME", QString());
  }
  t.Post();
  // The file on disk is deleted only after Post, and only when it was encoded and stored.
  if (data) QFile::remove(filePath);
  else box_.Io().Error(QStringLiteral("Не удалось сохранить формализованный файл в БД."));
  // The number is remembered from the row's own year and PACKNUM. RememberPackNumber's result does
  // not change the return value, which depends only on whether a file was stored.
  if (!soft) RememberPackNumber(int(t.GetInt("INFOYEAR")), int(t.GetInt("PACKNUM")));
  return bool(data);
}

void TPackRegistry::DropPackRow(qint64 uniqNum) {
  TDbTable& t = Packs();
  TTableViewGuard guard(t);
  if (SeekPack(t, uniqNum)) t.Delete();
}

// ------------------------------------------------------------ disbanding

void TPackRegistry::DeleteDocuments(const TPackRow& pack) {
  // The row counts no documents from now until the pack is formed again:
  // a run killed meanwhile leaves it as an unfinished pack, which the next
  // opening removes, instead of a pack whose file holds persons that are
  // formed again elsewhere.
  {
    TDbTable& p = Packs();
    TTableViewGuard guard(p);
    // The row is edited only when it still counts documents, so a row already at 0 is not
    // rewritten.
    if (SeekPack(p, pack.uniqNum) && p.GetInt("DOCSINPACK") != 0) {
      p.Edit();
      p.SetNumber("DOCSINPACK", 0);
      p.Post();
    }
  }
  TDbTable& t = ExpPack();
  TTableViewGuard guard(t);
  t.SetFiltered(false);
  t.SetTag(QStringLiteral("YearNumT"));
  t.SetScope(PackKey(pack.year, pack.number, pack.docType, pack.payChargId));
  // Record numbers are collected first and deleted afterwards with GoTo, so the deletions do not
  // disturb the walk through the scope.
  QList<quint32> doomed;
  for (t.First(); AtRow(t); t.Next())
    if (t.GetBool("Loaded") == pack.loaded) doomed << t.RecNo();
  for (quint32 rec : doomed)
    if (t.GoTo(rec)) t.Delete();
}

bool TPackRegistry::Disband(const TPackRow& pack) {
  // The lock sits in an optional, so a lock that cannot be taken ends the call with its text
  // before anything is deleted. Once taken, it is held until the function returns.
  std::optional<TRunLock> lock;
  try {
    lock.emplace(box_.OrgFolder());
  } catch (const TKvError& e) {
    box_.Io().Error(e.Text());
    return false;
  }
  try {
    // Document rows go first, then the pack row. If an exception comes partway, the rows already
    // deleted stay deleted and the call returns false.
    DeleteDocuments(pack);
    TDbTable& p = Packs();
    TTableViewGuard guard(p);
    if (SeekPack(p, pack.uniqNum)) p.Delete();
    return true;
  } catch (const std::exception&) {
    box_.Io().Error(QStringLiteral("Ошибка при расформировании пачки."));
    return false;
  }
}

// ------------------------------------------------------------ extracting

bool TPackRegistry::Extract(qint64 uniqNum, const QString& folder, QString* writtenPath, QString* error) {
  // Stores the text only when error is given, then yields false for the caller to return.
  auto fail = [error](const QString& text) {
    if (error) *error = text;
    return false;
  };
  TDbTable& t = Packs();
  TTableViewGuard guard(t);
  if (!SeekPack(t, uniqNum)) return fail(QStringLiteral("Пачка не найдена."));
  const QString name = t.GetString("FILENAME").trimmed();
  if (t.IsEmpty("FILEDATA") || name.isEmpty()) return fail(QStringLiteral("В пачке нет сохраненного файла."));
  // The stored name must pass IsBareFileName before it is joined to folder.
  if (!TStoredPackFile::IsBareFileName(name)) return fail(QStringLiteral("Недопустимое имя файла пачки: ") + name);
  // A script names the folder it wants the files in; it need not exist yet.
  if (!QDir().mkpath(folder)) return fail(QStringLiteral("Невозможно создать выходной каталог!"));
  const QString target = QDir(folder).filePath(name);
  QString why;
  // ExtractFile decodes FILEDATA into target, with the reason in why on failure; writtenPath is
  // set only after a successful write.
  if (!TStoredPackFile::ExtractFile(t.GetRaw("FILEDATA"), target, &why))
    return fail(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(target) + ": " + why);
  if (writtenPath) *writtenPath = target;
  return true;
}

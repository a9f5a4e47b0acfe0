#include "storage/db_maintenance.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "platform/zip_archive.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

// Puts a table object back as the data module had it, opened shared.
struct TTableState {
  QString path;
  QString tag;
  bool filtered = false;
  Dbf::TPosition pos;
};

TTableState StateOf(const TDbTable& t) { return {t.FilePath(), t.Tag(), t.Filtered(), t.SavePosition()}; }

}  // namespace

// ------------------------------------------------------------ reindex and pack

bool TDbMaintenance::Reindex() { return RunOverTables(false); }
bool TDbMaintenance::PackTables() { return RunOverTables(true); }

bool TDbMaintenance::RunOverTables(bool pack) {
  TUserIo& io = box_.Io();
  // Every other handle on the tables goes first: the look-up views and the
  // module's own look-up cursors.
  box_.CloseLookups();
  std::vector<TDbTable*> views, tables;
  for (const auto& t : box_.Tables()) {
    if (!t->IsOpen()) continue;
    if (t->IsSecondView()) views.push_back(t.get());
    else tables.push_back(t.get());
  }
  std::vector<QString> viewPaths;
  for (TDbTable* v : views) {
    viewPaths.push_back(v->FilePath());
    v->Close();
  }
  const QString filterNsx = TFolderRules::FindFile(box_.OrgFolder(), "Filter.nsx");
  auto reopenShared = [&](TDbTable& t, const TTableState& s, bool moved) {
    if (t.IsOpen()) t.Close();
    t.Open(s.path, TOpenMode::Shared);
    if (t.ObjectName() == "Dbf_PersInfo" && box_.FilterOn() && !filterNsx.isEmpty()) t.OpenIndex(filterNsx);
    if (!s.tag.isEmpty() && t.HasTag(s.tag)) t.SetTag(s.tag);
    t.SetFiltered(s.filtered);
    if (moved) t.First();
    else t.RestorePosition(s.pos);
  };

  const int n = int(tables.size());
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    TDbTable& t = *tables[size_t(i)];
    if (t.State() != Dbf::TEditState::Browse) t.Cancel();
    const TTableState s = StateOf(t);
    const QString name = t.TableName();
    t.Close();
    try {
      t.Open(s.path, TOpenMode::Exclusive);
    } catch (const TKvError&) {
      io.Beep();
      io.Error(QStringLiteral("Файл занят другим пользователем.") +
               (pack ? QStringLiteral("Упаковка невозможна. Файл ") : QStringLiteral("Переиндексация невозможна. Файл ")) +
               name);
      reopenShared(t, s, false);
      ok = false;
      break;
    }
    io.Status((pack ? QStringLiteral("Упаковка таблиц: ") : QStringLiteral("Индексация: ")) + name);
    try {
      if (pack) t.Pack();
      bool complete = t.HasProductionIndex();
      for (const Dbf::TTagDef& tag : t.Def().tags) complete = complete && t.HasTag(tag.name);
      if (!complete) t.CreateTags(t.Def().tags);
      else if (!pack) t.Reindex();
    } catch (const TKvError& e) {
      io.Error(e.Text());
      reopenShared(t, s, pack);
      ok = false;
      break;
    }
    io.Progress(n > 1 ? i * 100 / (n - 1) : 100);
    reopenShared(t, s, pack);
  }
  for (size_t i = 0; i < views.size(); ++i) {
    try {
      views[i]->Open(viewPaths[i], TOpenMode::Shared, true);
      const auto& tags = views[i]->Def().tags;
      if (!tags.isEmpty() && views[i]->HasTag(tags.first().name)) views[i]->SetTag(tags.first().name);
    } catch (const TKvError&) {
    }
  }
  box_.ScopeChildren();
  for (const char* parent : {"Dbf_Stage", "Dbf_ConvOrg", "Dbf_ConvStage"})
    if (TDbTable* p = box_.Table(QString::fromLatin1(parent)); p && p->IsOpen()) p->First();
  if (!ok) return false;
  io.Progress(100);
  io.Beep();
  io.Info(pack ? QStringLiteral("Упаковка файлов БД успешно завершена") : QStringLiteral("Переиндексация успешно завершена"));
  io.Progress(0);
  io.Status(QStringLiteral("Просмотр записей"));
  return true;
}

// ------------------------------------------------------------ archive

namespace {

// The organisation folder relative to the base folder ("Org1"); empty when
// it does not lie inside it.
QString OrgRelative(const TDataBox& box) {
  if (!TFolderRules::Inside(box.BaseFolder(), box.OrgFolder())) return {};
  return QDir(box.BaseFolder()).relativeFilePath(QDir(box.OrgFolder()).absolutePath());
}

}  // namespace

QString TDbMaintenance::ArchiveFolder() const {
  const QString rel = OrgRelative(box_);
  if (rel.isEmpty() || box_.Cfg().BackupPath.trimmed().isEmpty()) return {};
  const auto folder = TFolderRules::ResolveWDir(box_.Cfg().BackupPath, rel);
  return folder ? *folder : QString();
}

QString TDbMaintenance::ArchiveName(const QDateTime& when) { return when.toString(QStringLiteral("ddMMhhmm")) + ".zip"; }

QString TDbMaintenance::ArchiveQuestion(const QString& folder, const QString& name) const {
  QString shortName;
  TDbfTable org;
  try {
    org.Open(TFolderRules::FilePath(box_.BaseFolder(), "Organiz.dbf"), TOpenMode::Shared, true);
    for (org.First(); !org.Eof(); org.Next()) {
      const auto f = TFolderRules::ResolveWDir(box_.BaseFolder(), org.GetString("WDIR"));
      if (f && TFolderRules::SameFolder(*f, box_.OrgFolder())) {
        shortName = org.GetString("SHORTNAME").trimmed();
        break;
      }
    }
  } catch (const TKvError&) {
  }
  QString dir = TFolderRules::ToStored(folder);
  while (dir.endsWith('\\')) dir.chop(1);
  return QStringLiteral("Информация из базы данных организации \"") + shortName +
         QStringLiteral("\" будет сохранена в файле ") + dir + "\\" + name;
}

QString TDbMaintenance::Archive(const QString& folder, const QString& name) {
  TUserIo& io = box_.Io();
  const QString rel = OrgRelative(box_);
  if (folder.isEmpty() || rel.isEmpty() || !QDir().mkpath(folder)) {
    io.Error(QStringLiteral("Невозможно создать выходной каталог!"));
    return {};
  }
  const QString path = TFolderRules::WithSlash(folder) + name;
  try {
    // Table and memo files only; a link could lead anywhere.
    const QFileInfoList files = QDir(box_.OrgFolder()).entryInfoList({"*.dbf", "*.dbt"}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    TZipWriter zip;
    zip.Create(path);
    for (const QFileInfo& f : files) zip.AddFile(f.absoluteFilePath(), rel + '/' + f.fileName());
    zip.Close();
  } catch (const TKvError&) {
    QFile::remove(path);
    io.Error(QStringLiteral("Ошибка при архивации данных. Данные не были сохранены в архиве."));
    return {};
  }
  io.Info(QStringLiteral("Создание архива успешно завершено."));
  return path;
}

// ------------------------------------------------------------ restore

namespace {

// A folder beside the database that goes away with this object unless
// kept.
class TBesideFolder {
public:
  explicit TBesideFolder(const QString& base, const QString& what)
      : dir_(QDir::cleanPath(base) + "/.kvaris-" + what + "-XXXXXX") {
    dir_.setAutoRemove(false);
  }
  ~TBesideFolder() {
    if (!kept_ && dir_.isValid()) QDir(dir_.path()).removeRecursively();
  }
  bool Valid() const { return dir_.isValid(); }
  QString Path() const { return dir_.path() + '/'; }
  void Keep() { kept_ = true; }

private:
  QTemporaryDir dir_;
  bool kept_ = false;
};

}  // namespace

bool TDbMaintenance::Restore(const QString& archive) {
  TUserIo& io = box_.Io();
  auto refuse = [&io](const QString& why) {
    io.Error(QStringLiteral("Невозможно восстановить информацию из архива") + (why.isEmpty() ? QString() : "\r\n" + why));
    return false;
  };
  const QString base = box_.BaseFolder();
  const QString org = box_.OrgFolder();
  const QString rel = OrgRelative(box_);
  if (rel.isEmpty()) return refuse(QStringLiteral("Папка организации лежит вне папки базы данных"));

  // 1. Every entry checked before anything is written.
  TZipReader zip;
  try {
    if (Fails(TRestoreStep::Read)) throw TKvError(QStringLiteral("Архив не читается"));
    zip.Open(archive);
  } catch (const TKvError& e) {
    return refuse(e.Text());
  }
  const QString prefix = rel + '/';
  QStringList inner;
  for (const TZipReader::TEntry& e : zip.Entries()) {
    if (!e.name.startsWith(prefix, Qt::CaseInsensitive))
      return refuse(QStringLiteral("Запись архива \"%1\" не относится к папке организации %2").arg(e.name, rel));
    const QString rest = QDir::cleanPath(e.name.mid(prefix.size()));
    if (rest.isEmpty() || rest == "." || rest.startsWith("..")) {
      if (e.folder) {
        inner << QString();
        continue;
      }
      return refuse(QStringLiteral("Недопустимая запись архива \"%1\"").arg(e.name));
    }
    for (const QString& seen : inner)
      if (!seen.isEmpty() && seen.compare(rest, Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("Запись архива \"%1\" повторяется").arg(e.name));
    inner << rest;
  }

  // 2. Unpacked beside the database.
  TBesideFolder unpacked(base, "restore");
  if (!unpacked.Valid()) return refuse(QStringLiteral("Невозможно создать временную папку в ") + TFolderRules::ToStored(base));
  try {
    if (Fails(TRestoreStep::Unpack)) throw TKvError(QStringLiteral("Ошибка распаковки"));
    for (int i = 0; i < int(zip.Entries().size()); ++i) {
      const QString& rest = inner[i];
      if (rest.isEmpty()) continue;
      const QString target = unpacked.Path() + rest;
      if (!TFolderRules::Inside(unpacked.Path(), target)) throw TKvError(QStringLiteral("Недопустимая запись архива ") + rest);
      if (zip.Entries()[size_t(i)].folder) {
        QDir().mkpath(target);
        continue;
      }
      QDir().mkpath(QFileInfo(target).absolutePath());
      zip.Extract(i, target);
    }
  } catch (const TKvError& e) {
    return refuse(e.Text());
  }

  // 3. Every table opens and the key counter reads.
  try {
    if (Fails(TRestoreStep::Verify)) throw TKvError(QStringLiteral("Проверка не пройдена"));
    const QFileInfoList tables = QDir(unpacked.Path()).entryInfoList({"*.dbf"}, QDir::Files);
    for (const QFileInfo& f : tables) {
      TDbfTable t;
      t.Open(f.absoluteFilePath(), TOpenMode::Shared, true);
      t.VisibleCount();
    }
    const QString set = TFolderRules::FindFile(unpacked.Path(), "DBSet.dbf");
    if (set.isEmpty()) throw TKvError(QStringLiteral("В архиве нет счетчика ключей DBSet.dbf"));
    TDbfTable t;
    t.Open(set, TOpenMode::Shared, true);
    t.First();
    if (t.Eof() || !t.HasField("UPersInfo")) throw TKvError(QStringLiteral("Счетчик ключей DBSet.dbf не читается"));
    t.GetInt("UPersInfo");
  } catch (const TKvError& e) {
    return refuse(e.Text());
  }

  // 4. The swap, only when no other copy has the database open.
  if (!box_.AloneOnDatabase()) {
    box_.ShareDatabase();
    return refuse(QStringLiteral("База данных открыта другой копией программы"));
  }
  if (Fails(TRestoreStep::Close)) {
    box_.ShareDatabase();
    return refuse(QString());
  }
  box_.CloseDatabase(false);
  auto reopen = [this] {
    try {
      box_.ReopenDatabase();
      return true;
    } catch (const TKvError&) {
      return false;
    }
  };
  TBesideFolder replaced(base, "replaced");
  const QString orgPath = QDir::cleanPath(org);
  const QString oldPath = QDir::cleanPath(replaced.Path()) + "/" + QFileInfo(orgPath).fileName();
  if (!replaced.Valid() || Fails(TRestoreStep::MoveOld) || !QDir().rename(orgPath, oldPath)) {
    if (!reopen()) throw TKvError(QStringLiteral("Ошибка открытия файлов базы данных. Путь ") + TFolderRules::ToStored(base));
    return refuse(QStringLiteral("Невозможно переместить папку ") + TFolderRules::ToStored(org));
  }
  auto putBack = [&] {
    QDir(orgPath).removeRecursively();
    return QDir().rename(oldPath, orgPath);
  };
  if (Fails(TRestoreStep::MoveNew) || !QDir().rename(QDir::cleanPath(unpacked.Path()), orgPath)) {
    const bool back = putBack();
    if (!back || !reopen()) {
      replaced.Keep();
      throw TKvError(QStringLiteral("Ошибка открытия файлов базы данных. Путь ") + TFolderRules::ToStored(base));
    }
    return refuse(QStringLiteral("Невозможно переместить восстановленную папку"));
  }
  unpacked.Keep();  // it is the organisation folder now

  // 5. The database must open on what was restored; otherwise the old
  // folder goes back.
  if (Fails(TRestoreStep::Reopen) || !reopen()) {
    box_.CloseDatabase(false);
    if (!putBack() || !reopen()) {
      replaced.Keep();
      throw TKvError(QStringLiteral("Ошибка открытия файлов базы данных. Путь ") + TFolderRules::ToStored(base));
    }
    return refuse(QStringLiteral("Восстановленная база данных не открывается"));
  }
  io.Info(QStringLiteral("Информация была успешно восстановлена из архива"));
  return true;
}

/*
 * Maintains the current organisation's tables through the data module box_. RunOverTables closes
 * the look-up views, then reopens each open table exclusively to pack it and rebuild its tags, and
 * puts it back shared with its tag, filter and position. Archiving zips the folder's .dbf and .dbt
 * files under a free name, with each entry stored under the folder's path relative to the base
 * folder. Restore checks the archive, unpacks it beside the database, verifies the tables,
 * archives what it replaces, then swaps the files while writing TRunLeftovers notes that let a
 * later opening put things back. Each restore step asks Fails first, so a test can make any one of
 * them fail.
 */
#include "storage/db_maintenance.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/dbf/dbf_file_check.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "platform/zip_archive.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "storage/run_leftovers.h"
#include "storage/schema.h"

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

// Taken before the table is closed, so that reopenShared can give the table back its file, tag,
// filter flag and record position.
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
  // Second views are collected apart and reopened only after the loop, with the first tag their
  // definition names; their record position is not kept.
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
  // Looked up once; reopenShared attaches it again only to Dbf_PersInfo, and only while the
  // module's filter is on and the file was found.
  const QString filterNsx = TFolderRules::FindFile(box_.OrgFolder(), "Filter.nsx");
  // A packed table goes to its first row instead of the saved position, since packing renumbers
  // the records. The saved tag is set only if the reopened file still has it.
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
    // An unposted insert or edit is cancelled here, so its changes are lost rather than carried
    // through the exclusive reopen.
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
      // The tags count as complete only when there is a production index and it holds every tag of
      // the schema definition. If not, all tags are created from the definition. If they are
      // complete, a reindex runs only when not packing.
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
    // For example, with n = 5 the progress steps are 0, 25, 50, 75 and 100. With one table the
    // value is 100 at once, which avoids dividing by n - 1 = 0.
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
  // This runs after a failure too, so the child scoping and the listed parents' first rows are set
  // up again either way.
  box_.ScopeChildren();
  for (const char* parent : {"Dbf_Stage", "Dbf_ConvOrg", "Dbf_ConvStage"})
    if (TDbTable* p = box_.Table(QString::fromLatin1(parent)); p && p->IsOpen()) p->First();
  // On failure the error has already been shown; no success message is given and the progress bar
  // is left where it stopped.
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
  // Without this check, a folder outside the base would give a path climbing out with "..", which
  // Restore could not match.
  if (!TFolderRules::Inside(box.BaseFolder(), box.OrgFolder())) return {};
  return QDir(box.BaseFolder()).relativeFilePath(QDir(box.OrgFolder()).absolutePath());
}

}  // namespace

QString TDbMaintenance::ArchiveFolder() const {
  const QString rel = OrgRelative(box_);
  // Empty when the organisation folder lies outside the base, when BackupPath is blank, or when
  // ResolveWDir cannot resolve it.
  if (rel.isEmpty() || box_.Cfg().BackupPath.trimmed().isEmpty()) return {};
  const auto folder = TFolderRules::ResolveWDir(box_.Cfg().BackupPath, rel);
  return folder ? *folder : QString();
}

// Day, month, hour and minute, two digits each. Two archives made in the same minute, or at the
// same moment in another year, therefore get the same name, and FreeName tells them apart.
QString TDbMaintenance::ArchiveName(const QDateTime& when) { return when.toString(QStringLiteral("ddMMhhmm")) + ".zip"; }

namespace {

// name, or name_2, name_3 … (before the extension) when taken.
QString FreeName(const QString& folder, const QString& name) {
  const QFileInfo fi(name);
  // Only the last suffix counts as the extension: "a.b.zip" becomes "a.b_2.zip", then "a.b_3.zip",
  // and so on. A name without a suffix gets no dot.
  const QString stem = fi.completeBaseName(), ext = fi.suffix().isEmpty() ? QString() : "." + fi.suffix();
  QString candidate = name;
  for (int n = 2; TFolderRules::FileExists(folder, candidate); ++n) candidate = QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(ext);
  return candidate;
}

}  // namespace

QString TDbMaintenance::FreeArchiveName(const QString& folder, const QDateTime& when) {
  return FreeName(folder, ArchiveName(when));
}

QString TDbMaintenance::ArchiveQuestion(const QString& folder, const QString& name) const {
  QString shortName;
  // Organiz.dbf in the base folder is scanned for the row whose WDIR resolves to the current
  // organisation folder. A read error leaves the short name empty, and the question is still
  // built.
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
  // Trailing backslashes are cut so that exactly one joins the folder and the name.
  QString dir = TFolderRules::ToStored(folder);
  while (dir.endsWith('\\')) dir.chop(1);
  return QStringLiteral("Информация из базы данных организации \"") + shortName +
         QStringLiteral("\" будет сохранена в файле ") + dir + "\\" + name;
}

QString TDbMaintenance::Archive(const QString& folder, const QString& name) {
  TUserIo& io = box_.Io();
  // An organisation outside the base folder is refused here, because its entries would have no
  // relative prefix for Restore to match.
  if (folder.isEmpty() || OrgRelative(box_).isEmpty() || !QDir().mkpath(folder)) {
    io.Error(QStringLiteral("Невозможно создать выходной каталог!"));
    return {};
  }
  const QString path = WriteArchive(folder, name);
  if (path.isEmpty()) {
    io.Error(QStringLiteral("Ошибка при архивации данных. Данные не были сохранены в архиве."));
    return {};
  }
  io.Info(QStringLiteral("Создание архива успешно завершено."));
  return path;
}

// The zip of the organisation folder's tables, under a name no file of the
// folder has; empty when it could not be written (nothing is left then).
QString TDbMaintenance::WriteArchive(const QString& folder, const QString& name) {
  const QString rel = OrgRelative(box_);
  // FreeName is applied here as well, so the returned path may differ from the name the caller
  // gave.
  const QString path = TFolderRules::WithSlash(folder) + FreeName(folder, name);
  try {
    // Table and memo files only; a link could lead anywhere.
    const QFileInfoList files = QDir(box_.OrgFolder()).entryInfoList({"*.dbf", "*.dbt"}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    TZipWriter zip;
    zip.Create(path);
    // Entries are stored as "rel/name", the one shape Restore accepts.
    for (const QFileInfo& f : files) zip.AddFile(f.absoluteFilePath(), rel + '/' + f.fileName());
    zip.Close();
  } catch (const TKvError&) {
    // Any half-written zip is removed.
    QFile::remove(path);
    return {};
  }
  return path;
}

// ------------------------------------------------------------ restore

namespace {

// A folder beside the database that goes away with this object unless
// kept.
class TBesideFolder {
public:
  // QTemporaryDir replaces the XXXXXX with a unique part. Automatic removal is off because the
  // destructor decides, and the path is marked in use with TRunLeftovers for as long as this
  // object lives.
  explicit TBesideFolder(const QString& base, const char* prefix)
      : dir_(QDir::cleanPath(base) + "/" + QString::fromLatin1(prefix) + "XXXXXX") {
    dir_.setAutoRemove(false);
    if (dir_.isValid()) TRunLeftovers::SetInUse(dir_.path(), true);
  }
  ~TBesideFolder() {
    if (!dir_.isValid()) return;
    TRunLeftovers::SetInUse(dir_.path(), false);
    // Keep is used when the old tables could not be put back, so the folder holding them must
    // survive.
    if (!kept_) QDir(dir_.path()).removeRecursively();
  }
  bool Valid() const { return dir_.isValid(); }
  QString Path() const { return dir_.path() + '/'; }
  void Keep() { kept_ = true; }

private:
  QTemporaryDir dir_;
  bool kept_ = false;
};

// The tables restore takes, as the schema spells them.
QStringList RestoredTables() {
  QStringList names;
  // Every schema table of the organisation folder, plus the key counter DBSet.
  for (const TTableDef* def : TSchema::InFolder(TTableFolder::Org)) names << def->fileName;
  names << TSchema::DBSet().fileName;
  return names;
}

}  // namespace

bool TDbMaintenance::RestoreTakes(const QString& fileName) {
  for (const QString& table : RestoredTables()) {
    if (fileName.compare(table, Qt::CaseInsensitive) == 0) return true;
    // A memo file is accepted for each table: for X.dbf, X.dbt is also taken.
    if (fileName.compare(QFileInfo(table).completeBaseName() + ".dbt", Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool TDbMaintenance::Restore(const QString& archive) {
  TUserIo& io = box_.Io();
  auto refuse = [&io](const QString& why) {
    io.Error(QStringLiteral("Невозможно восстановить информацию из архива") + (why.isEmpty() ? QString() : "\r\n" + why));
    return false;
  };
  const QString base = box_.BaseFolder();
  const QString org = TFolderRules::WithSlash(box_.OrgFolder());
  const QString rel = OrgRelative(box_);
  if (rel.isEmpty()) return refuse(QStringLiteral("Папка организации лежит вне папки базы данных"));

  // 1. Every entry checked before anything is written; only the tables of
  // the organisation folder are taken, whatever else the archive holds.
  TZipReader zip;
  try {
    if (Fails(TRestoreStep::Read)) throw TKvError(QStringLiteral("Архив не читается"));
    zip.Open(archive);
  } catch (const TKvError& e) {
    return refuse(e.Text());
  }
  const QString prefix = rel + '/';
  std::vector<std::pair<int, QString>> taken;  // entry, bare name
  for (int i = 0; i < int(zip.Entries().size()); ++i) {
    const TZipReader::TEntry& e = zip.Entries()[size_t(i)];
    // The prefix is compared without regard to case. One entry outside the organisation folder
    // refuses the whole archive, not just that entry.
    if (!e.name.startsWith(prefix, Qt::CaseInsensitive))
      return refuse(QStringLiteral("Запись архива \"%1\" не относится к папке организации %2").arg(e.name, rel));
    const QString rest = QDir::cleanPath(e.name.mid(prefix.size()));
    // cleanPath turns "Org1/./A.dbf" into "A.dbf". Folders, anything in a subfolder (the rest
    // still holds a '/'), and files restore does not take are skipped without a message.
    if (e.folder || rest.isEmpty() || rest == "." || rest.contains('/') || !RestoreTakes(rest)) continue;
    // Two entries that differ only in case would unpack to the same file, so the archive is
    // refused.
    for (const auto& [j, seen] : taken)
      if (seen.compare(rest, Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("Запись архива \"%1\" повторяется").arg(e.name));
    taken.emplace_back(i, rest);
  }

  // 2. Unpacked beside the database.
  TBesideFolder unpacked(base, TRunLeftovers::kUnpackedPrefix);
  if (!unpacked.Valid()) return refuse(QStringLiteral("Невозможно создать временную папку в ") + TFolderRules::ToStored(base));
  try {
    if (Fails(TRestoreStep::Unpack)) throw TKvError(QStringLiteral("Ошибка распаковки"));
    // On any return from here on, unpacked's destructor deletes what was extracted, unless it has
    // already been moved out.
    for (const auto& [i, name] : taken) zip.Extract(i, unpacked.Path() + name);
  } catch (const TKvError& e) {
    return refuse(e.Text());
  }

  // 3. Every table is there and whole, opens, and the key counter reads.
  try {
    if (Fails(TRestoreStep::Verify)) throw TKvError(QStringLiteral("Проверка не пройдена"));
    for (const QString& table : RestoredTables()) {
      const QString path = TFolderRules::FindFile(unpacked.Path(), table);
      // A missing key counter gets its own message, apart from a missing table.
      if (path.isEmpty()) {
        if (table.compare(TSchema::DBSet().fileName, Qt::CaseInsensitive) == 0)
          throw TKvError(QStringLiteral("В архиве нет счетчика ключей ") + table);
        throw TKvError(QStringLiteral("В архиве нет таблицы ") + table);
      }
      if (const QString problem = Dbf::TableFileProblem(path); !problem.isEmpty()) throw TKvError(problem);
      TDbfTable t;
      t.Open(path, TOpenMode::Shared, true);
      // The records are counted so that a file that fails when its records are read throws inside
      // this try.
      t.VisibleCount();
    }
    TDbfTable t;
    t.Open(TFolderRules::FindFile(unpacked.Path(), TSchema::DBSet().fileName), TOpenMode::Shared, true);
    t.First();
    // The counter must have a first record and the UPersInfo field; GetInt then reads the value,
    // so an unreadable value also throws here.
    if (t.Eof() || !t.HasField("UPersInfo")) throw TKvError(QStringLiteral("Счетчик ключей DBSet.dbf не читается"));
    t.GetInt("UPersInfo");
  } catch (const TKvError& e) {
    return refuse(e.Text());
  }

  // 4. Only when no other copy has the database open.
  if (!box_.AloneOnDatabase()) {
    box_.ShareDatabase();
    return refuse(QStringLiteral("База данных открыта другой копией программы"));
  }
  // 5. What is replaced is archived first.
  QString saved;
  const QString backup = ArchiveFolder();
  // Without a saved copy of the data being replaced, restore is refused. Nothing on disk has
  // changed yet.
  if (!backup.isEmpty() && !Fails(TRestoreStep::SaveReplaced) && QDir().mkpath(backup))
    saved = WriteArchive(backup, ArchiveName(QDateTime::currentDateTime()));
  if (saved.isEmpty()) {
    box_.ShareDatabase();
    // The folder is named so that the user can mend the setting.
    QString text = QStringLiteral("Не удалось сохранить в архив заменяемые данные");
    if (!backup.isEmpty()) text += QStringLiteral(" (папка ") + TFolderRules::ToStored(backup) + ')';
    return refuse(text);
  }
  if (Fails(TRestoreStep::Close)) {
    box_.ShareDatabase();
    return refuse(QString());
  }
  // From here on each failure must reopen the database, either through reopen or through undo.
  box_.CloseDatabase(false);
  auto reopen = [this] {
    try {
      box_.ReopenDatabase();
      return true;
    } catch (const TKvError&) {
      return false;
    }
  };
  // This error is thrown out of Restore, not shown through refuse; it is used when the database
  // cannot be opened again.
  auto lost = [&] { return TKvError(QStringLiteral("Ошибка открытия файлов базы данных. Путь ") + TFolderRules::ToStored(base)); };

  // 6. The swap, file by file, with notes that let the next opening put
  // everything back after a kill. The old tables (with their memo and
  // index files) leave first, then the restored ones come in.
  TBesideFolder replaced(base, TRunLeftovers::kReplacedPrefix);
  // The plan's first line is the organisation folder, followed by each name that will come in. It
  // is written before any file moves.
  QStringList plan{QDir::cleanPath(org)};
  for (const auto& [i, name] : taken) plan << name;
  QStringList old;
  // Besides the files restore takes, the .nsx index of each such table also leaves. Hidden files
  // are listed too; every other file stays in place.
  for (const QFileInfo& f : QDir(org).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
    const QString n = f.fileName();
    const bool index = f.suffix().compare("nsx", Qt::CaseInsensitive) == 0 && RestoreTakes(f.completeBaseName() + ".dbf");
    if (RestoreTakes(n) || index) old << n;
  }
  // The database is closed again and the replaced files are moved back. If either that or the
  // reopen fails, the replaced folder is kept on disk and the error from lost is thrown.
  auto undo = [&] {
    box_.CloseDatabase(false);
    const bool back = TRunLeftovers::PutBack(replaced.Path());
    if (!back || !reopen()) {
      replaced.Keep();
      throw lost();
    }
  };
  // If the replaced folder or its plan note cannot be made, nothing has moved yet, so reopening
  // the database is enough.
  bool moved = replaced.Valid() && TRunLeftovers::WriteNote(replaced.Path(), TRunLeftovers::kPlanFile, plan.join('\n'));
  if (!moved) {
    if (!reopen()) throw lost();
    return refuse(QStringLiteral("Невозможно создать временную папку в ") + TFolderRules::ToStored(base));
  }
  for (const QString& n : old)
    moved = moved && !Fails(TRestoreStep::MoveOld) && QFile::rename(org + n, replaced.Path() + n);
  // The moved note records that all old files have left, before any new one arrives.
  moved = moved && TRunLeftovers::WriteNote(replaced.Path(), TRunLeftovers::kMovedFile);
  if (!moved) {
    undo();
    return refuse(QStringLiteral("Невозможно переместить таблицы папки ") + TFolderRules::ToStored(org));
  }
  for (const auto& [i, name] : taken)
    moved = moved && !Fails(TRestoreStep::MoveNew) && QFile::rename(unpacked.Path() + name, org + name);
  if (!moved) {
    undo();
    return refuse(QStringLiteral("Невозможно переместить восстановленные таблицы"));
  }

  // 7. The database must open on what was restored; otherwise the old
  // tables go back.
  if (Fails(TRestoreStep::Reopen) || !reopen()) {
    undo();
    return refuse(QStringLiteral("Восстановленная база данных не открывается"));
  }
  // The done note is written last, and its result is not checked. Because replaced is not kept,
  // its destructor then deletes the old tables.
  TRunLeftovers::WriteNote(replaced.Path(), TRunLeftovers::kDoneFile);
  io.Info(QStringLiteral("Информация была успешно восстановлена из архива"));
  return true;
}

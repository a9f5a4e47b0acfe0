#include "storage/data_box.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "codes/display_forms.h"
#include "codes/doc_kinds.h"
#include "codes/quarters.h"
#include "codes/type_codes.h"
#include "codes/work_modes.h"
#include "platform/dbf/dbf_file_check.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "platform/user_io.h"
#include "storage/data_box_names.h"
#include "storage/folder_rules.h"
#include "storage/auto_correct.h"
#include "storage/db_maintenance.h"
#include "storage/run_leftovers.h"
#include "storage/org_card.h"
#include "storage/run_lock.h"
#include "storage/table_convert.h"
#include "storage/unfinished_packs.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;
using namespace DataBoxNames;

namespace {

QString Stored(const QString& folder) { return TFolderRules::ToStored(folder); }

// The part of a version text at index i; empty past the end.
QString VersionPart(const QStringList& parts, int i) { return i < parts.size() ? parts[i].trimmed() : QString(); }

}  // namespace

TDataBox::TDataBox(TUserIo& io) : io_(io) {
  dbSet_.SetUserIo(&io_);
  for (const TTableDef& def : TSchema::Tables()) {
    tables_.push_back(std::make_unique<TDbTable>(*this, def, def.objectName));
    // A second view comes after its main object, so that a missing file is
    // created from the main object's field list first.
    if (def.objectName == kPersInfo) tables_.push_back(std::make_unique<TDbTable>(*this, def, kLookUp, true));
    if (def.objectName == kOrganiz) tables_.push_back(std::make_unique<TDbTable>(*this, def, kLookOrg, true));
  }
  followers_.pers = Table(kPersInfo);
  followers_.expPack = Table("Dbf_ExpPack");
  for (const char* name : kPersonYearChildren) followers_.personYear.push_back(Table(name));
  followers_.convOrg = Table("Dbf_ConvOrg");
}

TDataBox::~TDataBox() {
  try {
    if (created_) Finish();
    else CloseDatabase(true);
  } catch (...) {
  }
}

// ------------------------------------------------------------ tables

TDbTable* TDataBox::Table(const QString& objectName) {
  // Looked up for every rule and every restriction: comparing names of
  // another length case-insensitively cost a fifth of the completeness
  // update. Case folding keeps the length, so they cannot match.
  for (auto& t : tables_)
    if (t->ObjectName().size() == objectName.size() &&
        t->ObjectName().compare(objectName, Qt::CaseInsensitive) == 0)
      return t.get();
  return nullptr;
}

TDbTable* TDataBox::Table(const char* objectName) {
  const QLatin1StringView name(objectName);
  for (auto& t : tables_)
    if (t->ObjectName().size() == name.size() && t->ObjectName().compare(name, Qt::CaseInsensitive) == 0)
      return t.get();
  return nullptr;
}

TDbTable& TDataBox::Get(const QString& objectName) {
  if (TDbTable* t = Table(objectName)) return *t;
  throw TKvError(QStringLiteral("Неизвестная таблица ") + objectName);
}

QString TDataBox::FolderOf(const TTableDef& def) const {
  switch (def.folder) {
    case TTableFolder::Base: return cfg_.BasePath;
    case TTableFolder::Codes: return cfg_.CodesPath;
    case TTableFolder::Org: break;
  }
  return cfg_.OrgFolder;
}

void TDataBox::Abort(const QString& text) {
  if (!text.isEmpty()) io_.Error(text);
  throw TKvError(text.isEmpty() ? QStringLiteral("Открытие базы данных прервано") : text);
}

// ------------------------------------------------------------ life

TCfgLocation TDataBox::LocationFor(const TDataBoxOptions& options) {
  QString iniPath = options.iniPath;
  if (iniPath.isEmpty() && !options.baseFolder.isEmpty())
    iniPath = TFolderRules::FilePath(TFolderRules::WithSlash(QDir(options.baseFolder).absolutePath()), "KVARIS.INI");
  return TCfgLocation::For(options.programFolder, iniPath);
}

void TDataBox::ApplyBaseOverride(TCfgRec& cfg, const QString& base, const QString& iniPath) {
  if (!base.isEmpty()) {
    const QString dir = TFolderRules::WithSlash(QDir(base).absolutePath());
    const TIniFile ini(iniPath);
    cfg.BasePath = dir;
    if (!ini.ValueExists("Path", "CodesPath")) cfg.CodesPath = dir + "Codes/";
    if (cfg.OrgFolder.isEmpty()) cfg.OrgFolder = dir + "Org1/";
  }
  if (cfg.OrgFolder.isEmpty()) cfg.OrgFolder = cfg.BasePath + "Org1/";
}

TCfgRec TDataBox::ReadSettings(const TDataBoxOptions& options) {
  const TCfgLocation location = LocationFor(options);
  TIniFile ini(location.iniPath);
  TCfgRec cfg;
  cfg.ReadFrom(ini, location, options.programVersion);
  ApplyBaseOverride(cfg, options.baseFolder, location.iniPath);
  return cfg;
}

void TDataBox::LoadSettings(const TDataBoxOptions& options) {
  options_ = options;
  log_.Clear();
  cfg_ = TCfgRec();
  const TCfgLocation location = LocationFor(options);
  // Reading the settings marks this run unfinished in them. Another copy
  // starting now takes that mark for a run that broke off and rebuilds the
  // index files when it is alone on the database: so this copy is present
  // on the database before it leaves the mark.
  if (const QString base = ReadSettings(options).BasePath; QDir(base).exists()) presence_.Join(base);
  cfg_.Read(location, options.programVersion);
  ApplyBaseOverride(cfg_, options.baseFolder, location.iniPath);
  cfg_.KladrUsable = TFolderRules::KladrFilesPresent(cfg_.KladrPath, cfg_.CodesPath);
  if (!cfg_.KladrUsable) cfg_.ToUseKladr = false;
  dbSet_.SetFolder(cfg_.OrgFolder);
}

void TDataBox::InitDatabase(const TDataBoxOptions& options) {
  LoadSettings(options);
  StartOrgFolder();
  for (const QString& f : {cfg_.BasePath, cfg_.OrgFolder, cfg_.CodesPath}) {
    if (QDir(f).exists()) continue;
    if (!QDir().mkpath(f)) Abort(QStringLiteral("Путь '") + Stored(f) + QStringLiteral("' создать невозможно "));
    log_.folderCreated << f;
  }
  try {
    for (auto& t : tables_) {
      if (t->IsSecondView()) continue;
      OpenTable(*t, FolderOf(t->Def()));
      t->Close();
    }
  } catch (const TKvError&) {
    CloseDatabase(true);
    throw;
  }
  cfg_.Write();
}

void TDataBox::Create(const TDataBoxOptions& options) {
  LoadSettings(options);
  StartOrgFolder();

  // Index files that another running copy has open are never pulled away
  // from under it; that copy keeps them in step.
  const bool fresh = !QDir(cfg_.BasePath).exists();
  if (!fresh) presence_.Join(cfg_.BasePath);
  auto drop = [this, fresh] {
    if (fresh || presence_.Alone()) DropIndexFiles();
    else log_.otherCopyRunning = true;
  };
  if (cfg_.ProgramChanged) {
    drop();
  } else if (!cfg_.TerminatedOk) {
    io_.Warning(QStringLiteral("Предыдущий сеанс работы с программой завершен некорректно.\r\n"
                               "Рекомендуется выполнить пунк меню БАЗА ДАННЫХ - АВТОКОРРЕКТИРОВКА"));
    drop();
  }

  const QString failure = QStringLiteral("Ошибка открытия файлов базы данных. Путь ") + Stored(cfg_.BasePath);
  try {
    OpenDatabase(true);
  } catch (const TKvError&) {
    CloseDatabase(true);
    throw TKvError(failure);
  }
  try {
    TDbTable& org = Get(kOrganiz);
    org.First();
    if (org.Eof()) FirstOrganisation();
    else ChooseOrganisation();
  } catch (const TDataBoxCancelled&) {
    throw;
  } catch (const TKvError& e) {
    CloseDatabase(true);
    if (!e.Text().startsWith(QStringLiteral("Ошибка открытия файлов базы данных"))) io_.Error(e.Text());
    throw TKvError(failure);
  }
  ScopeChildren();
  created_ = true;
}

void TDataBox::Finish() {
  if (!created_) return;
  created_ = false;
  try {
    cfg_.Write();
  } catch (const TKvError& e) {
    io_.Error(e.Text());
  }
  CloseDatabase(true);
}

namespace {
// Whatever way the opening ends, this copy goes back to sharing the
// database with the others.
struct TSettleOnExit {
  TDbPresence& presence;
  ~TSettleOnExit() { presence.Settle(); }
};
}  // namespace

void TDataBox::OpenDatabase(bool all) {
  const QString orgFolder = cfg_.OrgFolder;
  if (QDir(cfg_.BasePath).exists()) presence_.Join(cfg_.BasePath);
  TSettleOnExit settle{presence_};
  // 0. What killed runs left half done is finished or removed first, and
  // only while no other copy could be in the middle of such a run.
  if (presence_.Joined() && presence_.Alone()) {
    log_.leftoversRemoved << TRunLeftovers::Clean(cfg_.BasePath, TDbMaintenance(*this).ArchiveFolder());
    presence_.Settle();
  }
  // Converting moves table files aside: never while another copy has them.
  auto requireAlone = [this] {
    if (!presence_.Joined() || presence_.Alone()) return;
    log_.otherCopyRunning = true;
    Abort(QStringLiteral("Структура таблиц базы данных требует обновления, но база данных открыта другой "
                         "копией программы. Закройте другие копии программы и повторите попытку."));
  };
  // 1. Marks and the key counter follow the organisation folder.
  marks_.Load(TFolderRules::FilePath(orgFolder, "Items.sel"));
  dbSet_.SetFolder(orgFolder);

  // 2. The list of organisations must have its own structure.
  if (all && QDir(cfg_.BasePath).exists()) {
    const TTableDef& def = Get(kOrganiz).Def();
    const QString path = TFolderRules::FindFile(cfg_.BasePath, def.fileName);
    if (!path.isEmpty() && TTableConvert::NeedsConversion(path, def)) {
      requireAlone();
      DropIndexFiles();
      if (!TTableConvert::ConvertTable(cfg_.BasePath, def, &io_))
        Abort(QStringLiteral("Невозможно сконвертировать ") + Stored(cfg_.BasePath) + def.fileName);
      log_.tablesConverted << path;
    }
  }

  // 3. The version stamp of the organisation folder.
  if (QDir(orgFolder).exists()) {
    const QString stored = dbSet_.ReadVersion();
    log_.versionBefore = stored;
    const int cmp = CompareVersions(stored, cfg_.ProgramVersion);
    if (cmp < 0) {
      requireAlone();
      DropIndexFiles();
      if (!TTableConvert::ConvertFolder(orgFolder, &io_, &log_.tablesConverted, &log_.yearFoldersMoved)) Abort(QString());
      if (!dbSet_.StampVersion(cfg_.ProgramVersion)) Abort(dbSet_.LastError());
    } else if (cmp > 0) {
      if (!io_.Ask(QStringLiteral("Внимание!!!\r\nВерсия Базы Данных старше версии программы.\r\n"
                                  "Во избежании порчи данных НЕ РЕКОМЕНДУЕТСЯ открывать БД данной версией "
                                  "программы\r\n\r\nОткрыть БД ?"),
                   QStringLiteral("Внимание")))
        Abort(QString());
      if (!dbSet_.StampVersion(cfg_.ProgramVersion)) Abort(dbSet_.LastError());
    }
  }

  // 5. The reporting year within the years of the work mode.
  cfg_.ReportYear = Codes::FitReportYear(cfg_.WorkMode, cfg_.ReportYear);

  // 6. Folders.
  for (const QString& f : {cfg_.BasePath, orgFolder, cfg_.CodesPath}) {
    if (QDir(f).exists()) continue;
    if (!QDir().mkpath(f)) Abort(QStringLiteral("Путь '") + Stored(f) + QStringLiteral("' создать невозможно "));
    log_.folderCreated << f;
  }
  presence_.Join(cfg_.BasePath);
  // A temporary folder that cannot be made, or that is a file or not
  // writable, is named as such; declining to go on says so, not that the
  // tables failed to open.
  if (!cfg_.TempPath.isEmpty()) {
    const QString temp = Stored(cfg_.TempPath);
    QString why;
    if (!QDir(cfg_.TempPath).exists() && !QDir().mkpath(cfg_.TempPath))
      why = QStringLiteral("Путь к временным файлам '") + temp + QStringLiteral("' создать невозможно ");
    else if (!QFileInfo(cfg_.TempPath).isDir() || !TFolderRules::Writable(cfg_.TempPath))
      why = QStringLiteral("Папка временных файлов '") + temp + QStringLiteral("' недоступна для записи ");
    if (!why.isEmpty() && !io_.Ask(why + QStringLiteral("\r\nПродолжить ?")))
      Abort(why.trimmed() + QStringLiteral(". Укажите другую папку временных файлов в настройках (TempPath)."));
  }

  // 7. Every table, created when missing, with its production index. A
  // table whose file holds fewer records than its header counts would show
  // fewer rows without a word: it is repaired only when the user agrees.
  for (auto& t : tables_) {
    if (!all && t->Def().folder != TTableFolder::Org) continue;
    if (!t->IsSecondView()) RepairShortTable(t->Def(), FolderOf(t->Def()));
    OpenTable(*t, FolderOf(t->Def()));
  }

  // 8. The person order.
  OrderPersons();

  // 9. Key counters and the version stamp.
  if (!dbSet_.RefreshCounters()) {
    io_.Error(QStringLiteral("Не удалось обновить данные об уникальных ключах."));
    Abort(QString());
  }
  log_.countersRefreshed = true;
  if (!dbSet_.StampVersion(cfg_.ProgramVersion)) Abort(dbSet_.LastError());
  cfg_.DBVersion = dbSet_.ReadVersion();

  // 9a. Packs a killed forming left unfinished; never while a run of
  // another copy holds the organisation (its pack is unfinished too).
  if (const auto lock = TRunLock::TryTake(orgFolder)) {
    try {
      log_.packsRemoved = UnfinishedPacks::Remove(*this);
    } catch (const TKvError& e) {
      io_.Error(QStringLiteral("Не удалось удалить незавершенные пачки:\r\n") + e.Text());
    }
    if (!log_.packsRemoved.isEmpty())
      io_.Warning(QStringLiteral("Формирование пачек было прервано. Незавершенные пачки удалены, их документы будут "
                                 "сформированы заново:\r\n") +
                  log_.packsRemoved.join(QStringLiteral("\r\n")));
  }
  // 9b. A repaired table may have lost rows that others refer to: the
  // key and link check the user agreed to goes over them.
  if (!log_.tablesRepaired.isEmpty()) {
    TRecoverOptions o;
    o.regroupSZVK = o.checkSZVK = o.convAddr = o.checkPacks = o.checkDocNum = o.checkFull = false;
    TAutoCorrect(*this).Run(o);
  }

  // 10. The address classifier.
  if (cfg_.ToUseKladr && !TFolderRules::KladrFilesPresent(cfg_.KladrPath, cfg_.CodesPath)) {
    if (io_.Ask(QStringLiteral("Не удалось открыть КЛАДР.\r\nОтключить КЛАДР?"))) cfg_.ToUseKladr = false;
  }
}

void TDataBox::RepairShortTable(const TTableDef& def, const QString& folder) {
  const QString path = TFolderRules::FindFile(folder, def.fileName);
  if (path.isEmpty()) return;
  const QString problem = Dbf::TableFileProblem(path, false);
  if (problem.isEmpty()) return;
  if (!io_.Ask(problem + QStringLiteral("\r\nИсправить таблицу (в ней останутся только целые записи) и выполнить "
                                        "автокорректировку БД?")))
    Abort(problem + QStringLiteral("\r\nБаза данных не открыта: исправьте таблицу или восстановите ее из архива."));
  if (presence_.Joined() && !presence_.Alone())
    Abort(problem + QStringLiteral("\r\nИсправление невозможно: база данных открыта другой копией программы."));
  try {
    // An exclusive opening sets the header to the records really there.
    Dbf::TDbfTable t;
    t.Open(path, TOpenMode::Exclusive);
    t.Close();
  } catch (const TKvError& e) {
    Abort(problem + "\r\n" + e.Text());
  }
  log_.tablesRepaired << path;
}

void TDataBox::OpenTable(TDbTable& t, const QString& folder) {
  const TTableDef& def = t.Def();
  if (t.IsOpen()) t.Close();
  QString path = TFolderRules::FindFile(folder, def.fileName);
  const QString name = path.isEmpty() ? def.fileName : QFileInfo(path).fileName();
  if (t.IsSecondView()) {
    t.Open(path.isEmpty() ? folder + def.fileName : path, TOpenMode::Shared, true);
    if (!def.tags.isEmpty() && t.HasTag(def.tags.first().name)) t.SetTag(def.tags.first().name);
    return;
  }
  if (path.isEmpty()) {
    path = folder + def.fileName;
    try {
      TDbfTable::Create(path, def.fields);
    } catch (const TKvError& e) {
      Abort(e.Text());
    }
    log_.tablesCreated << path;
  } else if (TTableConvert::NeedsConversion(path, def)) {
    // A table that lacks a field the program needs (or has it too narrow)
    // is brought to ours; its rows are copied, nothing is narrowed or
    // dropped, and the old file stays beside it under "$". Wider fields and
    // the fields of a newer program are left as they are.
    if (presence_.Joined() && !presence_.Alone())
      Abort(QStringLiteral("Невозможно сконвертировать ") + Stored(folder) + name +
            QStringLiteral(": база данных открыта другой копией программы"));
    if (!TTableConvert::ConvertTable(folder, def, &io_))
      Abort(QStringLiteral("Невозможно сконвертировать ") + Stored(folder) + name);
    log_.tablesConverted << path;
  }

  auto openShared = [&] {
    try {
      t.Open(path, TOpenMode::Shared);
    } catch (const TKvError&) {
      // An index file that cannot be read is only a cache of the table:
      // drop it and try once more before giving up.
      const QString nsx = TFolderRules::FindFile(folder, def.BaseName() + ".nsx");
      if (nsx.isEmpty() || !QFile::remove(nsx)) Abort(QStringLiteral("Невозможно открыть файл ") + name);
      try {
        t.Open(path, TOpenMode::Shared);
      } catch (const TKvError&) {
        Abort(QStringLiteral("Невозможно открыть файл ") + name);
      }
    }
  };
  openShared();

  bool complete = t.HasProductionIndex();
  for (const Dbf::TTagDef& tag : def.tags)
    if (complete && !t.HasTag(tag.name)) complete = false;
  if (!complete) {
    t.Close();
    try {
      t.Open(path, TOpenMode::Exclusive);
      t.CreateTags(def.tags);
      t.Close();
    } catch (const TKvError&) {
      if (t.IsOpen()) t.Close();
      Abort(QStringLiteral("Невозможно открыть файл ") + name);
    }
    log_.indexesBuilt << folder + def.BaseName() + ".nsx";
    openShared();
  }
  try {
    t.SetTag(def.tags.first().name);
  } catch (const TKvError&) {
    Abort(QStringLiteral("Невозможно открыть файл ") + Stored(folder) + def.BaseName() + ".nsx");
  }

  // The data module's row filters.
  const QString& o = def.objectName;
  if (o == "Dbf_OrgUnDue" || o == "Dbf_ExpPack" || o == "Dbf_CLBasis" || o == "Dbf_CLCateg" ||
      o == "Dbf_CLAddIn")
    t.SetFiltered(true);
  else if (t.Filtered())
    t.SetFiltered(true);  // the switch survives a reopening
}

void TDataBox::OrderPersons() {
  TDbTable* pers = Table(kPersInfo);
  if (!pers || !pers->IsOpen()) return;
  filterOn_ = false;
  const QString filterNsx = TFolderRules::FindFile(cfg_.OrgFolder, "Filter.nsx");
  if (TFolderRules::FileExists(cfg_.OrgFolder, "Filter.dat") && !filterNsx.isEmpty()) {
    try {
      pers->OpenIndex(filterNsx);
      pers->SetTag(QStringLiteral("Filter"));
      filterOn_ = true;
    } catch (const TKvError&) {
      try {
        pers->CloseIndex(filterNsx);
      } catch (const TKvError&) {
      }
    }
  }
  if (!filterOn_) pers->SetTag(QStringLiteral("FIO"));
  pers->First();
}

void TDataBox::CloseDatabase(bool all) {
  for (auto& t : tables_) {
    if (!all && t->Def().folder != TTableFolder::Org) continue;
    try {
      if (t->IsOpen()) {
        if (t->State() != Dbf::TEditState::Browse) t->Cancel();
        t->Close();
      }
    } catch (...) {
    }
  }
  CloseLookups();
  dbSet_.CloseKept();
  if (all) presence_.Leave();
  if (!cfg_.OrgFolder.isEmpty() && QDir(cfg_.OrgFolder).exists()) {
    try {
      marks_.Save(TFolderRules::FilePath(cfg_.OrgFolder, "Items.sel"));
    } catch (const TKvError&) {
    }
  }
}

void TDataBox::ReopenDatabase() {
  TDbTable& org = Get(kOrganiz);
  const QString view = org.IsOpen() && org.RecNo() != 0 ? org.GetString("VIEWNAME").trimmed() : cfg_.OrgName;
  try {
    cfg_.Write();
  } catch (const TKvError& e) {
    io_.Error(e.Text());
  }
  const TCfgLocation location{cfg_.ProgramFolder, cfg_.DataFolder, cfg_.IniPath};
  // The folder chosen by the caller stays, whatever the settings file says
  // (it may not have been writable).
  const QString folder = cfg_.OrgFolder;
  cfg_.Read(location, cfg_.ProgramVersion);
  ApplyBaseOverride(cfg_, options_.baseFolder, cfg_.IniPath);
  cfg_.OrgFolder = folder;
  if (!OrgFolderInsideBase(cfg_.OrgFolder)) StartOrgFolder();
  busy_ = true;
  CloseDatabase(false);
  log_.Clear();
  try {
    OpenDatabase(false);
  } catch (const TKvError&) {
    busy_ = false;
    throw TKvError(QStringLiteral("Ошибка открытия файлов базы данных. Путь ") + Stored(cfg_.BasePath));
  }
  if (org.Locate("VIEWNAME", view)) cfg_.OrgName = view;
  busy_ = false;
  ScopeChildren();
  Get(kPersInfo).First();
}

bool TDataBox::SelectOrganisation() {
  TDbTable& org = Get(kOrganiz);
  if (org.RecNo() == 0) return false;
  const QString wdir = org.GetString("WDIR");
  const auto folder = TFolderRules::ResolveWDir(cfg_.BasePath, wdir);
  if (!folder) {
    io_.Error(QStringLiteral("Недопустимая рабочая папка организации: '") + wdir + "'");
    return false;
  }
  const QString view = org.GetString("VIEWNAME").trimmed();
  if (!TFolderRules::SameFolder(*folder, cfg_.OrgFolder)) {
    cfg_.OrgFolder = *folder;
    ReopenDatabase();
  }
  cfg_.OrgName = view;
  return true;
}

void TDataBox::ChooseOrganisation() {
  ReplaceQuotes();
  TDbTable& org = Get(kOrganiz);
  org.SetTag(QStringLiteral("ViewName"));
  for (org.First(); !org.Eof(); org.Next()) {
    const QString wdir = org.GetString("WDIR");
    if (TFolderRules::WDirEndsFolder(cfg_.OrgFolder, wdir) && TFolderRules::ResolveWDir(cfg_.BasePath, wdir)) {
      if (SelectOrganisation()) return;
      break;
    }
  }
  org.First();
  if (!SelectOrganisation()) cfg_.OrgName.clear();
}

bool TDataBox::OrgFolderInsideBase(const QString& folder) const {
  return TFolderRules::Inside(cfg_.BasePath, folder) &&
         TFolderRules::ResolveWDir(cfg_.BasePath, QDir(cfg_.BasePath).relativeFilePath(folder)).has_value();
}

// The organisation folder is always the base folder + the WDIR of an
// organisation. The remembered folder only says which one, by the rule of
// the start-up (WDIR matching the end of its path), so a moved database
// finds its organisation and a settings path leading elsewhere is never
// opened.
void TDataBox::StartOrgFolder() {
  const QString remembered = cfg_.OrgFolder;
  struct TRow {
    QByteArray key;
    QString wdir;
  };
  std::vector<TRow> rows;
  const QString organiz = TFolderRules::FindFile(cfg_.BasePath, "Organiz.dbf");
  if (!organiz.isEmpty()) {
    try {
      TDbfTable t;
      t.Open(organiz, TOpenMode::Shared, true);
      if (t.HasField("WDIR") && t.HasField("VIEWNAME"))
        for (t.First(); !t.Eof(); t.Next()) rows.push_back({t.GetRaw("VIEWNAME"), t.GetString("WDIR")});
    } catch (const TKvError&) {
    }
  }
  // The order of the "ViewName" tag: the stored bytes.
  std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.key < b.key; });
  for (const TRow& r : rows) {
    if (!TFolderRules::WDirEndsFolder(remembered, r.wdir)) continue;
    if (const auto f = TFolderRules::ResolveWDir(cfg_.BasePath, r.wdir)) {
      cfg_.OrgFolder = *f;
      return;
    }
  }
  for (const TRow& r : rows) {
    if (const auto f = TFolderRules::ResolveWDir(cfg_.BasePath, r.wdir)) {
      cfg_.OrgFolder = *f;
      return;
    }
  }
  if (!OrgFolderInsideBase(remembered)) cfg_.OrgFolder = cfg_.BasePath + "Org1/";
}

void TDataBox::FirstOrganisation() {
  TDbTable& org = Get(kOrganiz);
  org.Append();
  const bool keep = options_.firstOrganisation && options_.firstOrganisation(*this, org);
  if (!keep) {
    org.Cancel();
    // Cancelling is an orderly end: the settings are written as at any end.
    try {
      cfg_.Write();
    } catch (const TKvError&) {
    }
    CloseDatabase(true);
    throw TDataBoxCancelled(QStringLiteral("В базе данных нет ни одной организации"));
  }
  if (org.GetString("WDIR").trimmed().isEmpty()) org.SetString("WDIR", NewOrgFolderName());
  org.Post();
  if (!SelectOrganisation()) throw TKvError(QStringLiteral("Недопустимая рабочая папка организации"));
}

void TDataBox::ReplaceQuotes() {
  TDbTable& org = Get(kOrganiz);
  const Dbf::TPosition pos = org.SavePosition();
  for (org.First(); !org.Eof(); org.Next()) {
    bool quoted = false;
    for (const char* f : {"SHORTNAME", "FULLNAME", "VIEWNAME"}) quoted = quoted || org.GetString(f).contains('"');
    if (!quoted) continue;
    org.Edit();
    for (const char* f : {"SHORTNAME", "FULLNAME", "VIEWNAME"}) org.SetString(f, org.GetString(f).replace('"', '\''));
    org.Post();
  }
  org.RestorePosition(pos);
}

// ------------------------------------------------------------ state

void TDataBox::SetReportYear(int year) {
  cfg_.ReportYear = year;
  ScopeChildren();
}

void TDataBox::SetWorkMode(int mode) {
  cfg_.WorkMode = mode;
  ScopeChildren();
}

qint64 TDataBox::CurrentPerson() const {
  const TDbTable* pers = followers_.pers;
  if (!pers || !pers->IsOpen() || pers->RecNo() == 0) return 0;
  return pers->GetInt("UNIQNUM");
}

// ------------------------------------------------------------ folders

void TDataBox::DropIndexFiles() {
  QStringList folders{cfg_.BasePath, cfg_.CodesPath, cfg_.OrgFolder};
  // Only the folders of the organisations, never anything else below a
  // base folder that may have been set wrongly.
  const QString organiz = TFolderRules::FindFile(cfg_.BasePath, "Organiz.dbf");
  if (!organiz.isEmpty()) {
    try {
      TDbfTable t;
      t.Open(organiz, TOpenMode::Shared, true);
      if (t.HasField("WDIR"))
        for (t.First(); !t.Eof(); t.Next())
          if (const auto f = TFolderRules::ResolveWDir(cfg_.BasePath, t.GetString("WDIR"))) folders << *f;
    } catch (const TKvError&) {
    }
  }
  QStringList done;
  for (const QString& f : folders) {
    if (f.isEmpty()) continue;
    // Never outside the base folder: a settings value or WDIR may point
    // anywhere, and other programs keep index files of these names too.
    if (!TFolderRules::SameFolder(f, cfg_.BasePath) && !TFolderRules::Inside(cfg_.BasePath, f)) continue;
    const QString dir = TFolderRules::WithSlash(QDir(f).absolutePath());
    if (done.contains(dir, Qt::CaseInsensitive)) continue;
    done << dir;
    QDir d(dir);
    if (!d.exists()) continue;
    const QStringList files = d.entryList({"*.nsx", "*.idx"}, QDir::Files | QDir::Hidden);
    for (const QString& name : files)
      if (QFile::remove(dir + name)) ++log_.indexFilesDropped;
  }
}

QString TDataBox::NewOrgFolderName() {
  QStringList wdirs;
  const QString organiz = TFolderRules::FindFile(cfg_.BasePath, "Organiz.dbf");
  if (!organiz.isEmpty()) {
    TDbfTable t;
    t.Open(organiz, TOpenMode::Shared, true);
    for (t.First(); !t.Eof(); t.Next()) wdirs << t.GetString("WDIR");
  }
  return TFolderRules::NewOrgFolderName(wdirs);
}

bool TDataBox::FindOrAddOrganisation(const TEmployerRec& employer) {
  // A number that is not one (from a file, say) never becomes an
  // organisation nor looks one up.
  const std::optional<QString> digits = TOrgCard::RegNumDigits(employer.regNum);
  if (!digits)
    throw TKvError(QStringLiteral("Неверный регистрационный номер организации: \"") + employer.regNum.trimmed() +
                   QStringLiteral("\". Номер состоит из 12 цифр (999-999-999999)."));
  const QString num = *digits;
  TDbTable& org = Get(kOrganiz);
  const QString tag = org.Tag();
  org.SetTag(QStringLiteral("REGNUM"));
  const bool found = !num.isEmpty() && org.Seek(num) && org.GetString("REGNUM").trimmed() == num;
  if (found) {
    org.SetTag(tag);
    return SelectOrganisation();
  }
  org.SetTag(tag);
  if (!io_.Ask(QStringLiteral("Организация со страховым номером ") + employer.regNum +
               QStringLiteral(" в справочнике отсутствует. Добавить?")))
    return false;
  const QString display =
      employer.regNum.contains('-') ? Codes::RegNumDisplay(employer.regNum) : Codes::RegNumFromDigits(num);
  org.Append();
  org.SetString("REGNUM", num);
  org.SetString("INN", employer.inn);
  org.SetString("KPP", employer.kpp);
  org.SetString("FULLNAME", employer.fullName);
  org.SetString("SHORTNAME", employer.shortName);
  org.SetString("CODEIP", employer.codeIP);
  org.SetString("CODEJP", employer.codeJP);
  org.SetString("ORGFORM", employer.orgForm);
  org.SetString("VIEWNAME", employer.fullName + " (" + display + ")");
  org.SetString("WDIR", NewOrgFolderName());
  org.Post();
  return SelectOrganisation();
}

int TDataBox::CompareVersions(const QString& a, const QString& b) {
  const QStringList pa = a.trimmed().split('.'), pb = b.trimmed().split('.');
  if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
    return a.trimmed().isEmpty() == b.trimmed().isEmpty() ? 0 : (a.trimmed().isEmpty() ? -1 : 1);
  for (int i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const QString x = VersionPart(pa, i), y = VersionPart(pb, i);
    bool okX = false, okY = false;
    const qint64 nx = x.isEmpty() ? 0 : x.toLongLong(&okX), ny = y.isEmpty() ? 0 : y.toLongLong(&okY);
    if ((okX || x.isEmpty()) && (okY || y.isEmpty())) {
      if (nx != ny) return nx < ny ? -1 : 1;
      continue;
    }
    const int c = QString::compare(x, y, Qt::CaseInsensitive);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  return 0;
}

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
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "platform/user_io.h"
#include "storage/folder_rules.h"
#include "storage/table_convert.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

const QString kPersInfo = QStringLiteral("Dbf_PersInfo");
const QString kOrganiz = QStringLiteral("Dbf_Organiz");
const QString kLookUp = QStringLiteral("Dbf_LookUp");
const QString kLookOrg = QStringLiteral("Dbf_LookOrg");

// Child tables restricted to the person and the reporting year.
const char* const kPersonYearChildren[] = {"Dbf_PersDue", "Dbf_Stage", "Dbf_Dubl", "Dbf_Change", "Dbf_Pays",
                                           "Dbf_AddPays"};

bool Is(const TDbTable& t, const QString& name) { return t.ObjectName().compare(name, Qt::CaseInsensitive) == 0; }
bool Is(const TDbTable& t, const char* name) { return Is(t, QString::fromLatin1(name)); }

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
  for (auto& t : tables_)
    if (t->ObjectName().compare(objectName, Qt::CaseInsensitive) == 0) return t.get();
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
      if (!TTableConvert::ConvertFolder(orgFolder, &io_)) Abort(QString());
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
  if (!cfg_.TempPath.isEmpty() && !QDir(cfg_.TempPath).exists() && !QDir().mkpath(cfg_.TempPath)) {
    if (!io_.Ask(QStringLiteral("Путь к временным файлам '") + Stored(cfg_.TempPath) +
                 QStringLiteral("' создать невозможно \r\nПродолжить ?")))
      Abort(QString());
  }

  // 7. Every table, created when missing, with its production index.
  for (auto& t : tables_) {
    if (!all && t->Def().folder != TTableFolder::Org) continue;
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

  // 10. The address classifier.
  if (cfg_.ToUseKladr && !TFolderRules::KladrFilesPresent(cfg_.KladrPath, cfg_.CodesPath)) {
    if (io_.Ask(QStringLiteral("Не удалось открыть КЛАДР.\r\nОтключить КЛАДР?"))) cfg_.ToUseKladr = false;
  }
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
  const TDbTable* pers = const_cast<TDataBox*>(this)->Table(kPersInfo);
  if (!pers || !pers->IsOpen() || pers->RecNo() == 0) return 0;
  return pers->GetInt("UNIQNUM");
}

// ------------------------------------------------------------ children

void TDataBox::ScopeTo(TDbTable* t, const QString& tag, const QVariant& range) {
  if (!t || !t->IsOpen() || t->State() != Dbf::TEditState::Browse) return;
  if (t->Tag().compare(tag, Qt::CaseInsensitive) != 0) t->SetTag(tag);
  if (t->HasScope() && t->ScopeTop().toString() == range.toString() &&
      t->ScopeBottom().toString() == range.toString())
    return;
  t->SetScope(range);
  t->First();
}

// Called explicitly it always restricts; the bulk state only stops the
// automatic restriction on every move of the person cursor (RowChanged).
void TDataBox::ScopeChildren() {
  const qint64 person = CurrentPerson();
  const QString key = TSchema::PersonYearKey(person, cfg_.ReportYear);
  ScopeTo(Table("Dbf_ExpPack"), QStringLiteral("FindWM"), Codes::WorkModeGroupKey(cfg_.WorkMode) + key);
  for (const char* name : kPersonYearChildren) ScopeTo(Table(QString::fromLatin1(name)), QStringLiteral("UNIQLEV1"), key);
  ScopeTo(Table("Dbf_ConvOrg"), QStringLiteral("UNIQLEV1"), QVariant(person));
}

void TDataBox::RowChanged(TDbTable& t) {
  if (busy_ || bulk_) return;
  auto key = [&t] { return QVariant(t.RecNo() == 0 || (t.Eof() && t.Bof()) ? qint64(0) : t.GetInt("UNIQNUM")); };
  if (Is(t, kPersInfo)) {
    ScopeChildren();
  } else if (Is(t, "Dbf_Stage")) {
    TDbTable* c = Table("Dbf_PrivStg");
    if (c && c->IsOpen()) ScopeTo(c, c->Tag().isEmpty() ? QStringLiteral("UniqLev1") : c->Tag(), key());
  } else if (Is(t, "Dbf_ConvOrg")) {
    ScopeTo(Table("Dbf_ConvStage"), QStringLiteral("UNIQLEV1"), key());
  } else if (Is(t, "Dbf_ConvStage")) {
    ScopeTo(Table("Dbf_ConvPrivStg"), QStringLiteral("UniqLev1"), key());
  }
}

void TDataBox::NewRow(TDbTable& t) {
  auto generate = [this](int kind) {
    qint64 key = 0;
    if (!dbSet_.GenerateKey(kind, key)) throw TKvError(QStringLiteral("Ошибка генерации уникального ключа"));
    return key;
  };
  auto parentKey = [this](const char* parent) -> qint64 {
    TDbTable* p = Table(QString::fromLatin1(parent));
    return p && p->IsOpen() && p->RecNo() != 0 ? p->GetInt("UNIQNUM") : 0;
  };
  const int year = cfg_.ReportYear;
  if (Is(t, kPersInfo)) {
    t.SetNumber("UNIQNUM", double(generate(TDBSet::kPersInfo)));
  } else if (Is(t, "DBF_OrgDue")) {
    t.SetNumber("UNIQNUM", double(generate(TDBSet::kOrgDue)));
    t.SetNumber("INFOYEAR", year);
  } else if (Is(t, "Dbf_PersDue") || Is(t, "Dbf_Dubl") || Is(t, "Dbf_Change") || Is(t, "Dbf_AddPays")) {
    t.SetNumber("UNIQLEV1", double(CurrentPerson()));
    t.SetNumber("InfoYear", year);
  } else if (Is(t, "Dbf_ConvOrg")) {
    t.SetNumber("UNIQLEV1", double(CurrentPerson()));
  } else if (Is(t, "Dbf_ConvStage")) {
    t.SetNumber("UNIQLEV1", double(parentKey("Dbf_ConvOrg")));
  } else if (Is(t, "Dbf_ConvPrivStg")) {
    t.SetNumber("UNIQLEV1", double(parentKey("Dbf_ConvStage")));
  } else if (Is(t, "Dbf_OrgUnDue")) {
    t.SetNumber("UNIQLEV1", double(parentKey("DBF_OrgDue")));
    if (t.GetInt("INFOYEAR") == 0) t.SetNumber("INFOYEAR", year);
  } else if (Is(t, "Dbf_ExpPack")) {
    if (t.GetInt("INFOYEAR") == 0) t.SetNumber("INFOYEAR", year);
  }
}

void TDataBox::DeleteChildren(const QString& childObject, qint64 parentKey) {
  TDbTable* c = Table(childObject);
  if (!c || !c->IsOpen()) return;
  const QString tag = c->Tag();
  const bool scoped = c->HasScope();
  const QVariant top = c->ScopeTop(), bottom = c->ScopeBottom();
  c->SetTag(QStringLiteral("UniqLev1"));
  c->SetScope(QVariant(parentKey));
  for (;;) {
    c->First();
    if (c->Eof() || c->RecNo() == 0) break;
    c->Delete();
  }
  c->SetTag(tag);
  if (scoped) c->SetScope(top, bottom);
  c->First();
}

void TDataBox::BeforeDelete(TDbTable& t) {
  if (bulk_) return;
  if (Is(t, "Dbf_Stage")) DeleteChildren(QStringLiteral("Dbf_PrivStg"), t.GetInt("UNIQNUM"));
  else if (Is(t, "Dbf_ConvOrg")) DeleteChildren(QStringLiteral("Dbf_ConvStage"), t.GetInt("UNIQNUM"));
  else if (Is(t, "Dbf_ConvStage")) DeleteChildren(QStringLiteral("Dbf_ConvPrivStg"), t.GetInt("UNIQNUM"));
}

void TDataBox::DeletePersonCascade() {
  TDbTable& pers = Get(kPersInfo);
  if (pers.RecNo() == 0 || (pers.Eof() && pers.Bof())) return;
  ScopeChildren();
  for (const char* name : {"Dbf_PersDue", "Dbf_Pays", "Dbf_AddPays", "Dbf_Dubl", "Dbf_Change", "Dbf_Stage",
                           "Dbf_ExpPack", "Dbf_ConvOrg"}) {
    TDbTable* t = Table(QString::fromLatin1(name));
    if (!t || !t->IsOpen()) continue;
    for (;;) {
      t->First();
      if (t->Eof() || t->RecNo() == 0) break;
      t->Delete();
    }
  }
  pers.Delete();
}

bool TDataBox::RowFilter(const TDbTable& t, const TDbfTable& row) const {
  const int year = cfg_.ReportYear;
  const QString& o = t.ObjectName();
  if (o == "DBF_OrgDue") return row.GetInt("INFOYEAR") == year;
  if (o == "Dbf_OrgUnDue") {
    const TDbTable* due = const_cast<TDataBox*>(this)->Table("DBF_OrgDue");
    const qint64 key = due && due->IsOpen() && due->RecNo() != 0 ? due->GetInt("UNIQNUM") : 0;
    return row.GetInt("UNIQLEV1") == key && row.GetInt("INFOYEAR") == year;
  }
  if (o == "Dbf_ExpPack") {
    // Compared by group key, as the "FindWM" tag does, so that DSV-1 and
    // DSV-3 rows (whose first three letters are alike) show in their modes.
    const QString mode = Codes::WorkModeGroupKey(cfg_.WorkMode);
    return !mode.isEmpty() && Codes::GroupKey(row.GetString("DOCTYPE")) == mode;
  }
  if (o == "Dbf_AddPays") return QString::number(row.GetInt("PayChargID")) == payChargeKey_;
  if (o == "Dbf_CLBasis" || o == "Dbf_CLCateg" || o == "Dbf_CLAddIn") {
    // Valid on 1 July of the reporting year, both ends strictly; an empty
    // date counts as the earliest one.
    const QDate day(year, 7, 1);
    const QDate begin = row.GetDate("D_BEGIN"), end = row.GetDate("D_END");
    return (begin.isNull() || begin < day) && !end.isNull() && end > day;
  }
  return true;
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
  QString num = employer.regNum.trimmed();
  for (int i = 0; i < 2; ++i) {
    const int dash = num.indexOf('-');
    if (dash >= 0) num.remove(dash, 1);
  }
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

// ------------------------------------------------------------ look-ups

TDbfTable* TDataBox::Lookup(const QString& objectName, const QString& tag) {
  const QString id = objectName + '|' + tag;
  auto it = lookups_.find(id);
  if (it != lookups_.end()) return it->second.get();
  const TTableDef* def = TSchema::FindByObject(objectName);
  if (!def) return nullptr;
  const QString path = TFolderRules::FindFile(FolderOf(*def), def->fileName);
  if (path.isEmpty()) return nullptr;
  auto t = std::make_unique<TDbfTable>();
  try {
    t->Open(path, TOpenMode::Shared, true);
    if (!tag.isEmpty()) t->SetTag(tag);
  } catch (const TKvError&) {
    return nullptr;
  }
  return (lookups_[id] = std::move(t)).get();
}

std::unique_ptr<TDbfTable> TDataBox::OpenSecondView(const QString& objectName) {
  const TTableDef* def = TSchema::FindByObject(objectName);
  if (!def) return nullptr;
  const QString path = TFolderRules::FindFile(FolderOf(*def), def->fileName);
  if (path.isEmpty()) return nullptr;
  auto t = std::make_unique<TDbfTable>();
  try {
    t->Open(path, TOpenMode::Shared, true);
  } catch (const TKvError&) {
    return nullptr;
  }
  return t;
}

void TDataBox::CloseLookups() {
  for (auto& [id, t] : lookups_) {
    try {
      t->Close();
    } catch (...) {
    }
  }
  lookups_.clear();
}

int TDataBox::CountryCode(const QString& name) {
  TDbfTable* t = Lookup("Dbf_CLCntr", "Country");
  if (!t || name.trimmed().isEmpty()) return -1;
  const QString key = Text::Lower(name).leftJustified(50, ' ', true);
  return t->Seek(key) ? int(t->GetInt("CODE")) : -1;
}

QString TDataBox::CountryName(int code) {
  TDbfTable* t = Lookup("Dbf_CLCntr", "Code");
  return t && t->Seek(code) ? t->GetString("COUNTRY") : QString();
}

QString TDataBox::CategoryName(const QString& stCode) {
  TDbfTable* t = Lookup("Dbf_CLCateg", "ST_Code");
  if (!t || stCode.trimmed().isEmpty()) return {};
  return t->Seek(stCode.trimmed().leftJustified(4, ' ', true)) ? t->GetString("Name") : QString();
}

int TDataBox::DocumentNumber(const QString& stCode) {
  TDbfTable* t = Lookup("Dbf_CLDocum", "ST_CODE");
  if (!t || stCode.trimmed().isEmpty()) return -1;
  return t->Seek(Text::Lower(stCode.trimmed()).leftJustified(15, ' ', true)) ? int(t->GetInt("NUM")) : -1;
}

QString TDataBox::RegionName(int region) {
  TDbfTable* t = Lookup("Dbf_CLReg", "Region");
  return t && region > 0 && t->Seek(region) ? t->GetString("NAIM_REG").trimmed() : QString();
}

QString TDataBox::DocumentCode(int number) {
  TDbfTable* t = Lookup("Dbf_CLDocum", "Num");
  return t && t->Seek(number) ? t->GetString("ST_CODE").trimmed() : QString();
}

std::pair<QString, QString> TDataBox::SplitAddressPart(const QString& text) {
  const QString s = text.trimmed();
  const int blank = s.lastIndexOf(' ');
  const QString word = blank < 0 ? s : s.mid(blank + 1);
  TDbfTable* t = Lookup("Dbf_CLSocr", "SCName");
  if (t && !word.isEmpty() && word.size() <= 10 && t->Seek(Text::Lower(word).leftJustified(10, ' ')))
    return {blank < 0 ? QString() : s.left(blank).trimmed(), word};
  return {s, QString()};
}

// ------------------------------------------------------------ display texts

QString TDataBox::FioText(const TDbfTable& person) {
  const QString n1 = person.GetString("NAME1").trimmed(), n2 = person.GetString("NAME2").trimmed();
  return person.GetString("FAM").trimmed() + ' ' + n1.left(1) + '.' + n2.left(1).leftJustified(1, ' ') + '.';
}

bool TDataBox::CompletenessBit(const QString& fullInfSet, int mode, int year) {
  const int pos = (year - Codes::FirstYear(mode)) * 13 + mode;
  if (pos < 0 || pos >= 128) return false;
  const QString hex = fullInfSet.left(32).leftJustified(32, '0');
  bool ok = false;
  const int byte = hex.mid((pos / 8) * 2, 2).toInt(&ok, 16);
  return ok && ((byte >> (pos % 8)) & 1) != 0;
}

QString TDataBox::FlagsText() {
  TDbTable* pers = Table(kPersInfo);
  TDbTable* exp = Table("Dbf_ExpPack");
  if (!pers || !pers->IsOpen() || !exp || !exp->IsOpen() || pers->RecNo() == 0) return {};
  const int mode = cfg_.WorkMode;
  if (mode >= Codes::kWorkModeFirst && mode <= Codes::kWorkModeLast && exp->VisibleCount() > 0)
    return QStringLiteral("ВД");
  return CompletenessBit(pers->GetString("FULLINFSET"), mode, cfg_.ReportYear) ? QString() : QStringLiteral("НД");
}

QString TDataBox::PackColumnText(const QString& column, const TDbfTable& t) {
  const QString c = column.toUpper();
  if (c == "DOCTYPENAME") return Codes::KindName(Codes::KindOfRecordName(t.GetString("DOCTYPE").trimmed()), false);
  if (c == "INFOTYPENAME") return Codes::InfoTypeText(int(t.GetInt("INFOTYPE")));
  if (c == "CORRTYPENAME") return Codes::CorrTypeText(int(t.GetInt("CORRTYPE")));
  if (c == "JOINTYPENAME") {
    const QString corr = Codes::CorrTypeText(int(t.GetInt("CORRTYPE")));
    return Codes::InfoTypeText(int(t.GetInt("INFOTYPE"))) + (corr.isEmpty() ? QString() : "/" + corr);
  }
  if (c == "STATUS") return QString::number(int(t.GetBool("LOADED")) + 2 * int(t.GetBool("SAVED")));
  if (c == "YEARQUART") return Codes::QuarterPeriodText(int(t.GetInt("INFOYEAR")), int(t.GetInt("QUART")));
  if (c == "PAYCHARGEVIEW") {
    TDbfTable* pc = Lookup("Dbf_PayCharges", "UniqNum");
    const qint64 id = t.GetInt("PayChargID");
    return pc && id != 0 && pc->Seek(id) ? QStringLiteral(" № ") + pc->GetString("PayNum") : QString();
  }
  if (c == "PAYCHARGEEXP") {
    TDbfTable* exp = Lookup("Dbf_ExpPack", QString());
    if (!exp) return {};
    return exp->LocateExpr(QStringLiteral("PayChargID = %1").arg(t.GetInt("PayChargID"))) ? QStringLiteral("ВД")
                                                                                           : QString();
  }
  return {};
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

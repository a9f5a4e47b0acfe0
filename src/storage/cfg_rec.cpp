/*
 * Reads and writes the program settings record in its INI file, and says what a change of settings
 * requires. A table of keys maps each section and key to a member of the record through a member
 * pointer, so ReadFrom and WriteTo walk the same list. Fonts, KLADR, the folders of each pack kind
 * and the run state are handled by hand after that walk. ReadFrom starts from SetDefaults and lays
 * over it only the keys present in the file. CheckKladrFiles, FontChangeWarning and NeedsReopen
 * compare the record with a copy taken before an edit.
 */
#include "storage/cfg_rec.h"

#include <QDir>
#include <variant>

#include "platform/error.h"
#include "platform/ini_file.h"
#include "storage/folder_rules.h"

namespace {

// Section names of the INI file; every key in the table and every key handled by hand lives in one
// of these five.
const QString kPath = QStringLiteral("Path");
const QString kOptions = QStringLiteral("Options");
const QString kPacks = QStringLiteral("Packs");
const QString kFonts = QStringLiteral("Fonts");
const QString kKladr = QStringLiteral("KLADR");

// Inclusive bounds for an integer value; the default {INT_MIN, INT_MAX} in TKey accepts any value.
struct TIntRange {
  int min;
  int max;
};

// One key of the file. Folders get their trailing separator; integers
// outside their range read as the default, as garbage does.
struct TKey {
  QString section;
  QString key;
  // The alternative held picks the reader and writer: string, integer or bool. Only
  // FolderOrDefault falls back to the default when the stored text is empty.
  std::variant<QString TCfgRec::*, int TCfgRec::*, bool TCfgRec::*> member;
  enum TKind { Plain, Folder, FolderOrDefault } kind = Plain;
  TIntRange range{INT_MIN, INT_MAX};
  // False for keys that are read but skipped by WriteTo, so their stored text stays as the file
  // has it.
  bool written = true;
};

// Built once, on the first call, and shared by ReadFrom and WriteTo; the order of the entries is
// the order in which keys are read and written.
const std::vector<TKey>& Keys() {
  static const std::vector<TKey> keys = {
      {kPath, "TemplatePath", &TCfgRec::TemplatePath, TKey::FolderOrDefault},
      {kPath, "BasePath", &TCfgRec::BasePath, TKey::FolderOrDefault},
      {kPath, "CodesPath", &TCfgRec::CodesPath, TKey::FolderOrDefault},
      {kPath, "TempPath", &TCfgRec::TempPath, TKey::FolderOrDefault},
      {kPath, "BackupPath", &TCfgRec::BackupPath, TKey::FolderOrDefault},
      {kPath, "LoadPath", &TCfgRec::LoadPath, TKey::Folder},
      {kPath, "UnLoadPath", &TCfgRec::UnLoadPath, TKey::Folder},
      {kOptions, "ReportYear", &TCfgRec::ReportYear, TKey::Plain, {0, 9999}},
      {kOptions, "WorkMode", &TCfgRec::WorkMode, TKey::Plain, {0, 8}},
      {kOptions, "EnterAsTab", &TCfgRec::EnterAsTab},
      {kOptions, "CheckCross", &TCfgRec::CheckCross, TKey::Plain, {0, 2}},
      {kOptions, "NoEditUnLoaded", &TCfgRec::NoEditUnLoaded, TKey::Plain, {0, 2}},
      {kOptions, "ViewSortOrder", &TCfgRec::ViewSortOrder, TKey::Plain, {0, 4}},
      {kOptions, "CheckAddPaySumNotNull", &TCfgRec::CheckAddPaySumNotNull},
      {kOptions, "LookUpSpace", &TCfgRec::LookUpSpace, TKey::Plain, {}, false},
      {kOptions, "UseCheckPSN", &TCfgRec::UseCheckPSN},
      {kOptions, "UseCheckXML", &TCfgRec::UseCheckXML},
      {kOptions, "CheckBeforePrint", &TCfgRec::CheckBeforePrint},
      {kOptions, "CheckHighlight", &TCfgRec::CheckHighlight},
      {kOptions, "CheckPSNFile", &TCfgRec::CheckPSNFile},
      {kOptions, "CheckXMLFile", &TCfgRec::CheckXMLFile},
      {kOptions, "CheckPSNOpt", &TCfgRec::CheckPSNOpt},
      {kOptions, "LastLogName", &TCfgRec::LastLogName},
      {kOptions, "DelReportAfterShow", &TCfgRec::DelReportAfterShow},
      {kOptions, "SZVKStgCalcMethod", &TCfgRec::SZVKStgCalcMethod},
      {kOptions, "OutPutFormat", &TCfgRec::OutPutFormat},
      {kPacks, "ListLimit", &TCfgRec::ListLimit, TKey::Plain, {1, INT_MAX}},
      {kPacks, "DocLimit", &TCfgRec::DocLimit, TKey::Plain, {1, INT_MAX}},
      {kPacks, "MakePrintForms", &TCfgRec::MakePrintForms},
      {kPacks, "PreviewForms", &TCfgRec::PreviewForms},
      {kPacks, "TestMode", &TCfgRec::TestMode, TKey::Plain, {}, false},
      {kPacks, "RoundADV61Sums", &TCfgRec::RoundADV61Sums},
      {kPacks, "RoundADV11Sums", &TCfgRec::RoundADV11Sums},
      {kPacks, "SortOrder", &TCfgRec::SortOrder},
      {kPacks, "ListPos", &TCfgRec::ListPos},
      {kPacks, "IncludeNonFull", &TCfgRec::IncludeNonFull},
      {kPacks, "IncludeUnLoaded", &TCfgRec::IncludeUnLoaded},
      {kPacks, "CheckADV1OnPFNum", &TCfgRec::CheckADV1OnPFNum},
      {kPacks, "CheckStageExist", &TCfgRec::CheckStageExist},
      {kPacks, "SoftReUnLoad", &TCfgRec::SoftReUnLoad},
      {kPacks, "CreateTypedFolders", &TCfgRec::CreateTypedFolders},
      {kPacks, "YearInFileNameMethod", &TCfgRec::YearInFileNameMethod},
      {kPacks, "SpecPackForSTG_INFO3", &TCfgRec::SpecPackForSTG_INFO3},
      {kPacks, "VerifyPacks", &TCfgRec::VerifyPacks},
      {kFonts, "PrintFontDeltaSize", &TCfgRec::PrintFontDeltaSize},
      {kFonts, "MainFontDeltaSize", &TCfgRec::MainFontDeltaSize},
      {kFonts, "EditFontDeltaSize", &TCfgRec::EditFontDeltaSize},
      {kKladr, "SubstByIndex", &TCfgRec::SubstByIndex},
      {kKladr, "AutoSubstIndex", &TCfgRec::AutoSubstIndex},
      {kKladr, "DiffHighlight", &TCfgRec::DiffHighlight},
      {kKladr, "SubstIfEmpty", &TCfgRec::SubstIfEmpty},
      {kKladr, "NoScopes", &TCfgRec::NoScopes},
      {kKladr, "MinSubst", &TCfgRec::MinSubst},
      {kKladr, "DisplayNamesInIndexSubst", &TCfgRec::DisplayNamesInIndexSubst},
  };
  return keys;
}

// A pack kind, the INI key suffix that names its folder, and the default sub-folder name.
struct TKindFolder {
  int kind;
  const char* key;  // nullptr: the default cannot be changed
  const char* folder;
};

// Kinds 10..13 (SZV-1, SZV-3, SZV-4-1, SZV-4-2) share one sub-folder.
const TKindFolder kKindFolders[] = {
    {5, "ANKT", "Анкеты (АДВ-1)"},
    {6, "OBMN", "Заявление об обмене (АДВ-2)"},
    {7, "DUBL", "Заявление о выдаче дубликата (АДВ-3)"},
    {9, "SMRT", "Сведения о смерти (АДВ-8)"},
    {10, "INDS", "Индивидуальные сведения (СЗВ-1,3,4)"},
    {11, "INDS", "Индивидуальные сведения (СЗВ-1,3,4)"},
    {12, "INDS", "Индивидуальные сведения (СЗВ-1,3,4)"},
    {13, "INDS", "Индивидуальные сведения (СЗВ-1,3,4)"},
    {15, "VUPL", "Ведомость уплаты (АДВ-11)"},
    {16, "KONV", "Стаж до регистрации (СЗВ-К)"},
    {39, nullptr, "Заявление об уплате доп. взносов (ДСВ-1)"},
    {40, nullptr, "Реестр дополнительных взносов (ДСВ-3)"},
};

// Linear search; nullptr for a kind not in the table, which the callers turn into an empty folder
// or an empty key.
const TKindFolder* FindKindFolder(int kind) {
  for (const TKindFolder& k : kKindFolders)
    if (k.kind == kind) return &k;
  return nullptr;
}

}  // namespace

// The program folder always gets a trailing separator. Off Windows, a program folder that cannot
// be written sends data to the user data folder instead. An empty iniPath selects KVARIS.INI in
// the data folder.
TCfgLocation TCfgLocation::For(const QString& programFolder, const QString& iniPath) {
  TCfgLocation l;
  l.programFolder = TFolderRules::WithSlash(programFolder);
  l.dataFolder = l.programFolder;
#ifndef Q_OS_WIN
  if (!TFolderRules::Writable(l.programFolder)) l.dataFolder = TFolderRules::UserDataFolder();
#endif
  l.iniPath = iniPath.isEmpty() ? TFolderRules::FilePath(l.dataFolder, QStringLiteral("KVARIS.INI")) : iniPath;
  return l;
}

// Appends '/' to the default name, so kind 16 gives "Стаж до регистрации (СЗВ-К)/"; a kind not in
// the table gives an empty string.
QString TCfgRec::DefaultKindFolder(int kind) {
  const TKindFolder* k = FindKindFolder(kind);
  return k ? QString::fromUtf8(k->folder) + '/' : QString();
}

// Kind 5 gives "FolderANKT". Kinds 39 and 40, and unknown kinds, get an empty key, so their
// folders are never read from or written to the file and stay at the default.
QString TCfgRec::KindFolderKey(int kind) {
  const TKindFolder* k = FindKindFolder(kind);
  return k && k->key ? QStringLiteral("Folder") + QString::fromLatin1(k->key) : QString();
}

void TCfgRec::SetDefaults(const TCfgLocation& location, const QString& programVersion) {
  // The arguments may be this record's own fields (a reopening passes
  // ProgramVersion back in): copy them before the record is cleared.
  const TCfgLocation where = location;
  const QString version = programVersion;
  *this = TCfgRec();
  ProgramFolder = where.programFolder;
  DataFolder = where.dataFolder;
  IniPath = where.iniPath;
  ProgramVersion = version;
  // Template and KLADR folders sit beside the program; Base, Codes and Backup go under the data
  // folder, which can differ from the program folder off Windows.
  TemplatePath = ProgramFolder + "Template/";
  BasePath = DataFolder + "Base/";
  CodesPath = DataFolder + "Base/Codes/";
  TempPath = TFolderRules::WithSlash(QDir::tempPath());
  BackupPath = DataFolder + "Backup/";
  KladrPath = ProgramFolder + "Kladr/";
  // Each kind index gets its default folder; an index without a table entry gets an empty string.
  for (int kind = 0; kind < kKindFolders; ++kind) KindFolders[kind] = DefaultKindFolder(kind);
}

// Copies the arguments first, because ReadFrom may be handed this record's own fields. The file is
// saved right after reading, so the TerminatedOk=false mark and the removal of legacy keys reach
// disk while the program runs.
void TCfgRec::Read(const TCfgLocation& givenLocation, const QString& givenVersion) {
  const TCfgLocation location = givenLocation;
  const QString programVersion = givenVersion;
  TIniFile ini;
  ini.Load(location.iniPath);
  ReadFrom(ini, location, programVersion);
  try {
    ini.Save();
  } catch (const TKvError&) {
    // Reading never fails; the file is written again at the end.
  }
}

void TCfgRec::ReadFrom(TIniFile& ini, const TCfgLocation& givenLocation, const QString& givenVersion) {
  // The caller may pass this record's own members (a reopening does):
  // take copies before the defaults clear them.
  const TCfgLocation location = givenLocation;
  const QString programVersion = givenVersion;
  // What the program learnt while running survives a new reading.
  const QString keptOrgFolder = OrgFolder, keptOrgName = OrgName, keptDBVersion = DBVersion;
  const bool keptKladrUsable = KladrUsable;
  SetDefaults(location, programVersion);
  OrgFolder = keptOrgFolder;
  OrgName = keptOrgName;
  DBVersion = keptDBVersion;
  KladrUsable = keptKladrUsable;
  // Snapshot of the defaults, with the kept fields, used as the fallback for out-of-range
  // integers, empty FolderOrDefault strings and bools.
  const TCfgRec defaults = *this;

  for (const TKey& k : Keys()) {
    // A key absent from the file leaves the default already in place.
    if (!ini.ValueExists(k.section, k.key)) continue;
    if (auto s = std::get_if<QString TCfgRec::*>(&k.member)) {
      QString v = ini.ReadString(k.section, k.key).trimmed();
      if (k.kind != TKey::Plain) v = TFolderRules::WithSlash(v);
      // A BasePath stored blank reads as DataFolder + "Base/".
      if (k.kind == TKey::FolderOrDefault && v.isEmpty()) v = defaults.*(*s);
      this->*(*s) = v;
    } else if (auto i = std::get_if<int TCfgRec::*>(&k.member)) {
      // A parsed value outside the range also becomes the default; for example, WorkMode=9 against
      // the range 0..8 reads as the default.
      const int v = ini.ReadInteger(k.section, k.key, defaults.*(*i));
      this->*(*i) = v < k.range.min || v > k.range.max ? defaults.*(*i) : v;
    } else if (auto b = std::get_if<bool TCfgRec::*>(&k.member)) {
      this->*(*b) = ini.ReadBool(k.section, k.key, defaults.*(*b));
    }
  }

  // The version that last wrote the file; it is compared with the running version at the end of
  // the reading.
  ExeVersion = ini.ReadString(kOptions, "ExeVersion", ExeVersion).trimmed();
  // An absent TerminatedOk reads as false, so a file that WriteTo never finished counts as an
  // unclean end.
  TerminatedOk = ini.ReadBool(kOptions, "TerminatedOk", false);

  // The fallbacks differ. A print font that is blank or absent becomes Tahoma. A main font that is
  // absent reads as Tahoma, but one stored blank becomes MS Sans Serif. The edit font falls back
  // to Arial.
  PrintFontName = ini.ReadString(kFonts, "PrintFontName").trimmed();
  if (PrintFontName.isEmpty()) PrintFontName = QStringLiteral("Tahoma");
  MainFontName = ini.ReadString(kFonts, "MainFontName", QStringLiteral("Tahoma")).trimmed();
  if (MainFontName.isEmpty()) MainFontName = QStringLiteral("MS Sans Serif");
  EditFontName = ini.ReadString(kFonts, "EditFontName").trimmed();
  if (EditFontName.isEmpty()) EditFontName = QStringLiteral("Arial");

  // Only kinds with a key are read; kinds 10 to 13 share FolderINDS, so one stored value sets all
  // four.
  for (int kind = 0; kind < kKindFolders; ++kind) {
    const QString key = KindFolderKey(kind);
    if (!key.isEmpty() && ini.ValueExists(kPacks, key)) KindFolders[kind] = TFolderRules::WithSlash(ini.ReadString(kPacks, key));
  }

  // Two settings had older places; the older place wins while it exists.
  if (ini.ValueExists(kPath, "UseKLADR")) ToUseKladr = ini.ReadBool(kPath, "UseKLADR", false);
  else if (ini.ValueExists(kOptions, "UseKLADR")) ToUseKladr = ini.ReadBool(kOptions, "UseKLADR", false);
  else ToUseKladr = ini.ReadBool(kKladr, "ToUseKladr", false);
  // Path/KladrPath wins over KLADR/KladrPath. When neither exists, the default from SetDefaults is
  // passed through. A result that is empty after WithSlash goes back to the default.
  const QString kladr = ini.ValueExists(kPath, "KladrPath") ? ini.ReadString(kPath, "KladrPath")
                                                            : ini.ReadString(kKladr, "KladrPath", KladrPath);
  KladrPath = TFolderRules::WithSlash(kladr);
  if (KladrPath.isEmpty()) KladrPath = defaults.KladrPath;

  // A run is clean only once it has ended; until then the file says not.
  ini.WriteBool(kOptions, "TerminatedOk", false);
  // The legacy keys leave the file now. The values read from them are held in the record and reach
  // the KLADR section when WriteTo runs.
  ini.DeleteKey(kPath, "KladrPath");
  ini.DeleteKey(kPath, "UseKLADR");
  ini.DeleteKey(kOptions, "UseKLADR");
  ini.DeleteKey(kOptions, "OutPath");

  // Trailing separators are stripped before WithSlash. OrgFolder changes only when the folder
  // exists; otherwise the value kept from before the reading stays.
  QString org = ini.ReadString(kPath, "OrganizPath").trimmed();
  while (org.endsWith('\\') || org.endsWith('/')) org.chop(1);
  OrganizPath = TFolderRules::WithSlash(org);
  if (!org.isEmpty() && QDir(TFolderRules::WithSlash(org)).exists()) OrgFolder = OrganizPath;

  // Case-insensitive. An empty stored version against a non-empty running version counts as
  // changed.
  ProgramChanged = ExeVersion.compare(ProgramVersion, Qt::CaseInsensitive) != 0;
}

// Loads the existing file first, so sections and keys this record does not know survive. Unlike
// Read, a TKvError from Save reaches the caller.
void TCfgRec::Write() const {
  TIniFile ini;
  ini.Load(IniPath);
  WriteTo(ini);
  ini.Save();
}

void TCfgRec::WriteTo(TIniFile& ini) const {
  for (const TKey& k : Keys()) {
    if (!k.written) continue;
    if (auto s = std::get_if<QString TCfgRec::*>(&k.member)) {
      const QString& v = this->*(*s);
      // Folder values pass through ToStored before writing; plain strings are written as they are.
      ini.WriteString(k.section, k.key, k.kind == TKey::Plain ? v : TFolderRules::ToStored(v));
    } else if (auto i = std::get_if<int TCfgRec::*>(&k.member)) {
      ini.WriteInteger(k.section, k.key, this->*(*i));
    } else if (auto b = std::get_if<bool TCfgRec::*>(&k.member)) {
      ini.WriteBool(k.section, k.key, this->*(*b));
    }
  }
  // OrganizPath is written from OrgFolder, the folder in use, not from the text that was read.
  ini.WriteString(kPath, "OrganizPath", TFolderRules::ToStored(OrgFolder));
  // Storing the running version makes ProgramChanged false at the next reading, and TerminatedOk
  // true marks the clean end that ReadFrom resets.
  ini.WriteString(kOptions, "ExeVersion", ProgramVersion);
  ini.WriteBool(kOptions, "TerminatedOk", true);
  ini.WriteString(kFonts, "PrintFontName", PrintFontName);
  ini.WriteString(kFonts, "MainFontName", MainFontName);
  ini.WriteString(kFonts, "EditFontName", EditFontName);
  ini.WriteBool(kKladr, "ToUseKLADR", ToUseKladr);
  ini.WriteString(kKladr, "KladrPath", TFolderRules::ToStored(KladrPath));
  // Keys already written. Because kinds 10 to 13 share FolderINDS, only kind 10's folder is
  // stored, and the next reading gives all four that folder.
  QStringList done;
  for (int kind = 0; kind < kKindFolders; ++kind) {
    const QString key = KindFolderKey(kind);
    if (key.isEmpty() || done.contains(key)) continue;
    done << key;
    // An empty name cannot be kept: the next reading gives the default.
    if (KindFolders[kind].isEmpty()) ini.DeleteKey(kPacks, key);
    else ini.WriteString(kPacks, key, TFolderRules::ToStored(KindFolders[kind]));
  }
}

// Does nothing when KLADR is neither wanted now nor was usable before. If the files are found,
// KladrUsable is set; if not, both flags are cleared and the user message is returned. An empty
// result means there is nothing to tell.
QString TCfgRec::CheckKladrFiles(const TCfgRec& before) {
  if (!ToUseKladr && !before.KladrUsable) return {};
  if (TFolderRules::KladrFilesPresent(KladrPath, CodesPath)) {
    KladrUsable = true;
    return {};
  }
  ToUseKladr = false;
  KladrUsable = false;
  return QStringLiteral("Файлы КЛАДР не обнаружены! Возможность использования КЛАДР будет отключена.");
}

// A blank font name does not count as a change, but any change of a size delta does. The print
// font is not compared.
QString TCfgRec::FontChangeWarning(const TCfgRec& before) const {
  const bool main = (!MainFontName.isEmpty() && MainFontName != before.MainFontName) ||
                    MainFontDeltaSize != before.MainFontDeltaSize;
  const bool edit = (!EditFontName.isEmpty() && EditFontName != before.EditFontName) ||
                    EditFontDeltaSize != before.EditFontDeltaSize;
  if (!main && !edit) return {};
  return QStringLiteral("Изменены шрифты программы. Необходимо перезапустить программу.");
}

// True when a folder the open database depends on has moved, as judged by SameFolder rather than
// by text, or when either KLADR flag has changed.
bool TCfgRec::NeedsReopen(const TCfgRec& before) const {
  return !TFolderRules::SameFolder(BasePath, before.BasePath) ||
         !TFolderRules::SameFolder(CodesPath, before.CodesPath) ||
         !TFolderRules::SameFolder(KladrPath, before.KladrPath) ||
         !TFolderRules::SameFolder(OrgFolder, before.OrgFolder) || ToUseKladr != before.ToUseKladr ||
         KladrUsable != before.KladrUsable;
}

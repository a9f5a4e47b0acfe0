#pragma once
// The settings record: every key of KVARIS.INI with its default, plus what
// the program learns at run time (its folder and version, the current
// organisation, whether the last run ended cleanly).
//
// Folders are kept with "/" and a trailing "/" (see TFolderRules); the file
// holds them with "\".
#include <QString>
#include <array>

class TIniFile;
class TUserIo;

// Where the program and its settings live. On Linux an installed program
// folder is often not writable: then the settings file and the default
// base folder move to the user's data folder.
struct TCfgLocation {
  QString programFolder;  // with trailing "/"
  QString dataFolder;     // programFolder, or the user's data folder
  QString iniPath;        // dataFolder + "KVARIS.INI" unless given

  // programFolder with trailing "/"; iniPath empty for the default one.
  static TCfgLocation For(const QString& programFolder, const QString& iniPath = QString());
};

struct TCfgRec {
  static constexpr int kKindFolders = 41;  // one sub-folder name per document kind

  // [Path]
  QString TemplatePath;
  QString BasePath;
  QString OrganizPath;  // as read; the folder in use is OrgFolder
  QString CodesPath;
  QString TempPath;
  QString BackupPath;
  QString LoadPath;
  QString UnLoadPath;
  // [Options]
  int ReportYear = 0;
  int WorkMode = 0;
  bool EnterAsTab = false;
  int CheckCross = 1;
  int NoEditUnLoaded = 1;
  int ViewSortOrder = 0;
  bool CheckAddPaySumNotNull = true;
  QString ExeVersion = QStringLiteral("0.0.0");
  bool TerminatedOk = false;
  bool LookUpSpace = true;
  bool UseCheckPSN = false;
  bool UseCheckXML = false;
  bool CheckBeforePrint = false;
  bool CheckHighlight = true;
  QString CheckPSNFile;
  QString CheckXMLFile;
  QString CheckPSNOpt = QStringLiteral("U#");
  QString LastLogName;
  bool DelReportAfterShow = false;
  int SZVKStgCalcMethod = 2;
  int OutPutFormat = 1;
  // [Packs]
  int ListLimit = 200;
  int DocLimit = 200;
  bool MakePrintForms = true;
  bool PreviewForms = true;
  bool TestMode = false;
  bool RoundADV61Sums = true;
  bool RoundADV11Sums = true;
  int SortOrder = 1;
  int ListPos = 1;
  bool IncludeNonFull = true;
  bool IncludeUnLoaded = false;
  bool CheckADV1OnPFNum = true;
  bool CheckStageExist = false;
  bool SoftReUnLoad = true;
  bool CreateTypedFolders = false;
  std::array<QString, kKindFolders> KindFolders;  // by document kind; "" = no sub-folder
  int YearInFileNameMethod = 0;
  bool SpecPackForSTG_INFO3 = false;
  // Each pack formed goes through the built-in check; its findings join the protocol.
  bool VerifyPacks = true;
  // [Fonts]
  QString PrintFontName = QStringLiteral("Tahoma");
  int PrintFontDeltaSize = 0;
  QString MainFontName = QStringLiteral("Tahoma");
  int MainFontDeltaSize = 0;
  QString EditFontName = QStringLiteral("Arial");
  int EditFontDeltaSize = 0;
  // [KLADR]
  bool ToUseKladr = false;
  QString KladrPath;
  bool SubstByIndex = true;
  bool AutoSubstIndex = true;
  bool DiffHighlight = true;
  bool SubstIfEmpty = true;
  bool NoScopes = false;
  bool MinSubst = true;
  bool DisplayNamesInIndexSubst = true;

  // Run time.
  QString ProgramFolder;    // with trailing "/"
  QString DataFolder;       // where the settings file and the default base live
  QString IniPath;
  QString ProgramVersion;   // "2.5.8.410"
  bool ProgramChanged = false;  // ExeVersion differed from ProgramVersion
  QString OrgFolder;        // current organisation folder, trailing "/"
  QString OrgName;          // VIEWNAME of the current organisation, trimmed
  QString DBVersion;        // Version of DBSet.dbf
  bool KladrUsable = false; // the address classifier files were found

  // Defaults for a program in location.programFolder.
  void SetDefaults(const TCfgLocation& location, const QString& programVersion);

  // Reads the settings file (a missing file reads as empty). Never fails:
  // a missing or unreadable value takes its default. The file is written
  // back at once with TerminatedOk=0 and without the keys that moved or
  // were dropped; a file that cannot be written is left as it was.
  void Read(const TCfgLocation& location, const QString& programVersion);
  void ReadFrom(TIniFile& ini, const TCfgLocation& location, const QString& programVersion);

  // Writes every key (except the read-only LookUpSpace and TestMode) with
  // OrganizPath = OrgFolder, ExeVersion = ProgramVersion, TerminatedOk = 1.
  // Throws TKvError when the file cannot be written.
  void Write() const;
  void WriteTo(TIniFile& ini) const;

  // The default sub-folder of a document kind for typed pack folders, and
  // the settings key ("FolderANKT") that can change it; empty when the
  // kind has none.
  static QString DefaultKindFolder(int kind);
  static QString KindFolderKey(int kind);

  // What the settings window decides on "ОК", given the record as it was.

  // Checks the address classifier files when it is to be used or was usable
  // before; when they are missing switches its use off, marks it unusable
  // and returns the warning to show. Empty when nothing is to be said.
  QString CheckKladrFiles(const TCfgRec& before);
  // The warning about fonts that change only after a restart; empty when
  // the fonts of the windows and edit fields did not change.
  QString FontChangeWarning(const TCfgRec& before) const;
  // Must the database be reopened to apply this record?
  bool NeedsReopen(const TCfgRec& before) const;
};

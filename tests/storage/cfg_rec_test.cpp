/*
 * Tests TCfgRec, the settings record read from and written to an INI file found through
 * TCfgLocation. The fixture gives each test a fresh temporary program folder, writes raw INI text
 * in ANSI encoding when a test needs set contents, and reads the record through ReadCfg with a
 * program version. The tests cover defaults on first start, the round trip through Write, keys
 * moved from older sections, fallbacks for bad values, and the decisions the settings window takes
 * by comparing two records. Read also writes the file back, marking the run unclean until the next
 * Write.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/ini_file.h"
#include "platform/text.h"
#include "storage/cfg_rec.h"
#include "storage/folder_rules.h"

namespace {

class CfgRecTest : public ::testing::Test {
protected:
  // Removed with its contents when the fixture is destroyed, so no test sees another's INI.
  QTemporaryDir tmp;
  QString prog;
  TCfgLocation loc;

  void SetUp() override {
    prog = tmp.path() + "/prog/";
    QDir().mkpath(prog);
    // The INI path comes from the program folder, and every helper below uses loc.iniPath.
    loc = TCfgLocation::For(prog);
  }

  void WriteIni(const QString& text) {
    QFile f(loc.iniPath);
    // WriteOnly truncates, so each call replaces the file; a failed ASSERT ends only this helper.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text::ToAnsi(text));
  }
  TIniFile Ini() const { return TIniFile(loc.iniPath); }
  // The version is compared with the stored ExeVersion to set ProgramChanged.
  TCfgRec ReadCfg(const QString& version = "2.5.8.410") {
    TCfgRec c;
    c.Read(loc, version);
    return c;
  }
};

}  // namespace

TEST_F(CfgRecTest, FirstStartUsesDefaultsAndWritesEveryKey) {
  // With no INI, paths default under the program folder and ExeVersion becomes "0.0.0", which
  // differs from the running version and so sets ProgramChanged.
  TCfgRec c = ReadCfg();
  EXPECT_EQ(c.BasePath, prog + "Base/");
  EXPECT_EQ(c.CodesPath, prog + "Base/Codes/");
  EXPECT_EQ(c.TemplatePath, prog + "Template/");
  EXPECT_EQ(c.KladrPath, prog + "Kladr/");
  EXPECT_EQ(c.TempPath, TFolderRules::WithSlash(QDir::tempPath()));
  EXPECT_EQ(c.OrgFolder, "");
  EXPECT_EQ(c.CheckPSNOpt, "U#");
  EXPECT_EQ(c.ExeVersion, "0.0.0");
  EXPECT_TRUE(c.ProgramChanged);
  EXPECT_FALSE(c.TerminatedOk);
  // KindFolders holds a folder name for each document kind, and index 18 has none.
  EXPECT_EQ(c.KindFolders[5], "Анкеты (АДВ-1)/");
  EXPECT_EQ(c.KindFolders[12], "Индивидуальные сведения (СЗВ-1,3,4)/");
  EXPECT_EQ(c.KindFolders[18], "");
  EXPECT_EQ(c.MainFontName, "Tahoma");

  c.OrgFolder = c.BasePath + "Org1/";
  c.Write();
  const TIniFile ini = Ini();
  const char* expected[][2] = {
      {"Path", "TemplatePath"},   {"Path", "BasePath"},       {"Path", "OrganizPath"},
      {"Path", "CodesPath"},      {"Path", "TempPath"},       {"Path", "BackupPath"},
      {"Path", "LoadPath"},       {"Path", "UnLoadPath"},     {"Options", "ReportYear"},
      {"Options", "WorkMode"},    {"Options", "CheckCross"},  {"Options", "ExeVersion"},
      {"Options", "TerminatedOk"}, {"Options", "CheckPSNOpt"}, {"Options", "OutPutFormat"},
      {"Packs", "DocLimit"},      {"Packs", "FolderANKT"},    {"Packs", "FolderINDS"},
      {"Packs", "SpecPackForSTG_INFO3"}, {"Fonts", "PrintFontName"}, {"Fonts", "EditFontDeltaSize"},
      {"KLADR", "ToUseKLADR"},    {"KLADR", "KladrPath"},     {"KLADR", "DisplayNamesInIndexSubst"},
  };
  for (const auto& k : expected) EXPECT_TRUE(ini.ValueExists(k[0], k[1])) << k[0] << "/" << k[1];
  // Write must leave LookUpSpace and TestMode out of both Options and Packs.
  for (const auto& k : {"LookUpSpace", "TestMode"}) {
    EXPECT_FALSE(ini.ValueExists("Options", k)) << k;
    EXPECT_FALSE(ini.ValueExists("Packs", k)) << k;
  }
  // Paths are stored through TFolderRules::ToStored, whose form ends in a backslash.
  EXPECT_EQ(ini.ReadString("Path", "BasePath"), TFolderRules::ToStored(prog + "Base/"));
  EXPECT_TRUE(ini.ReadString("Path", "BasePath").endsWith('\\'));
  EXPECT_EQ(ini.ReadString("Options", "ExeVersion"), "2.5.8.410");
  // Write records the running version and a clean end.
  EXPECT_EQ(ini.ReadString("Options", "TerminatedOk"), "1");
  EXPECT_EQ(ini.ReadString("Packs", "MakePrintForms"), "1");
}

TEST_F(CfgRecTest, RoundTrip) {
  // The organisation folder must exist, or Read drops OrgFolder, as a later test shows.
  QDir().mkpath(prog + "Data/Org7");
  TCfgRec a = ReadCfg();
  a.BasePath = prog + "Data/";
  a.CodesPath = prog + "Data/Справочники/";
  a.OrgFolder = prog + "Data/Org7/";
  a.ReportYear = 2007;
  a.WorkMode = 5;
  a.EnterAsTab = true;
  a.CheckCross = 2;
  a.CheckPSNFile = "C:\\Check\\CheckPSN.exe";
  a.DocLimit = 150;
  a.RoundADV11Sums = false;
  a.KindFolders[5] = "Анкеты/";
  // Folders 10 to 13 are emptied, and 12 is checked below.
  a.KindFolders[10] = a.KindFolders[11] = a.KindFolders[12] = a.KindFolders[13] = "";
  a.EditFontName = "Courier New";
  a.ToUseKladr = true;
  a.KladrPath = prog + "КЛАДР/";
  a.DisplayNamesInIndexSubst = false;
  a.Write();

  const TCfgRec b = ReadCfg();
  EXPECT_EQ(b.BasePath, a.BasePath);
  EXPECT_EQ(b.CodesPath, a.CodesPath);
  EXPECT_EQ(b.OrgFolder, a.OrgFolder);
  EXPECT_EQ(b.ReportYear, 2007);
  EXPECT_EQ(b.WorkMode, 5);
  EXPECT_TRUE(b.EnterAsTab);
  EXPECT_EQ(b.CheckCross, 2);
  EXPECT_EQ(b.CheckPSNFile, a.CheckPSNFile);
  EXPECT_EQ(b.DocLimit, 150);
  EXPECT_FALSE(b.RoundADV11Sums);
  EXPECT_EQ(b.KindFolders[5], "Анкеты/");
  // An emptied name is not written, so the default comes back.
  EXPECT_EQ(b.KindFolders[12], "Индивидуальные сведения (СЗВ-1,3,4)/");
  EXPECT_EQ(b.EditFontName, "Courier New");
  EXPECT_TRUE(b.ToUseKladr);
  EXPECT_EQ(b.KladrPath, a.KladrPath);
  EXPECT_FALSE(b.DisplayNamesInIndexSubst);
  EXPECT_TRUE(b.TerminatedOk) << "the write marked a clean end";
  // False because Write stored the running version as ExeVersion.
  EXPECT_FALSE(b.ProgramChanged);
}

TEST_F(CfgRecTest, MovedAndRemovedKeys) {
  // Old layout: KladrPath under Path with blanks around it, UseKLADR and OutPath under Options,
  // and a KLADR section that disagrees with both.
  WriteIni(
      "[Path]\r\nBasePath=C:\\Kvaris\\Base\r\nKladrPath= D:\\Kladr \r\n"
      "[Options]\r\nUseKLADR=1\r\nOutPath=C:\\Out\\\r\nTerminatedOk=1\r\n"
      "[KLADR]\r\nToUseKladr=0\r\nKladrPath=E:\\Other\\\r\n");
  TCfgRec c = ReadCfg();
  // The older places win over the KLADR section: the switch comes from Options and the folder from
  // Path, trimmed, with forward slashes and a trailing slash.
  EXPECT_TRUE(c.ToUseKladr);
  EXPECT_EQ(c.KladrPath, "D:/Kladr/");
  EXPECT_TRUE(c.TerminatedOk) << "the record keeps what the last run left";

  // Read already wrote the file back: a run is unclean until it ends,
  // and the keys of the old places are gone.
  TIniFile after = Ini();
  EXPECT_EQ(after.ReadString("Options", "TerminatedOk"), "0");
  for (const auto& k : {std::pair{"Path", "KladrPath"}, {"Path", "UseKLADR"}, {"Options", "UseKLADR"},
                        {"Options", "OutPath"}})
    EXPECT_FALSE(after.ValueExists(k.first, k.second)) << k.first << "/" << k.second;

  // Write puts both under KLADR, the folder in stored form with backslashes, and a new read
  // returns the same folder.
  c.Write();
  after = Ini();
  EXPECT_EQ(after.ReadString("KLADR", "ToUseKLADR"), "1");
  EXPECT_EQ(after.ReadString("KLADR", "KladrPath"), "D:\\Kladr\\");
  EXPECT_FALSE(after.ValueExists("Path", "KladrPath"));
  EXPECT_EQ(ReadCfg().KladrPath, "D:/Kladr/");
}

TEST_F(CfgRecTest, OlderPlacesOfTheClassifierSwitch) {
  struct {
    const char* ini;
    // Precedence of the switch is Path/UseKLADR, then Options/UseKLADR, then KLADR/ToUseKladr, and
    // no key at all means off; the first two cases show that Path wins whether it is on or off.
    bool expected;
  } cases[] = {
      {"[Path]\r\nUseKLADR=1\r\n[Options]\r\nUseKLADR=0\r\n[KLADR]\r\nToUseKladr=0\r\n", true},
      {"[Path]\r\nUseKLADR=0\r\n[KLADR]\r\nToUseKladr=1\r\n", false},
      {"[Options]\r\nUseKLADR=1\r\n[KLADR]\r\nToUseKladr=0\r\n", true},
      {"[KLADR]\r\nToUseKladr=1\r\n", true},
      {"", false},
  };
  for (const auto& c : cases) {
    // Each case replaces the file, so the cases do not mix.
    WriteIni(QString::fromLatin1(c.ini));
    EXPECT_EQ(ReadCfg().ToUseKladr, c.expected) << c.ini;
  }
}

TEST_F(CfgRecTest, GarbageValuesTakeTheirDefaults) {
  WriteIni(
      "[Path]\r\nBasePath=\r\nCodesPath=   \r\nUnLoadPath=\r\n"
      "[Options]\r\nReportYear=abc\r\nWorkMode=99\r\nEnterAsTab=yes\r\nCheckCross=7\r\nViewSortOrder=-1\r\n"
      "[Packs]\r\nDocLimit=-5\r\nListLimit=0\r\nMakePrintForms=2\r\n"
      "[Fonts]\r\nPrintFontName=\r\nMainFontName=\r\nEditFontName=\r\n");
  const TCfgRec c = ReadCfg();
  // Empty and blank-only paths take their defaults, but an empty UnLoadPath stays empty.
  EXPECT_EQ(c.BasePath, prog + "Base/");
  EXPECT_EQ(c.CodesPath, prog + "Base/Codes/");
  EXPECT_EQ(c.UnLoadPath, "");
  // Unreadable or out-of-range numbers fall back: ReportYear, WorkMode and ViewSortOrder to 0,
  // CheckCross to 1, DocLimit and ListLimit to 200; "yes" does not read as true, while
  // MakePrintForms 2 does.
  EXPECT_EQ(c.ReportYear, 0);
  EXPECT_EQ(c.WorkMode, 0);
  EXPECT_FALSE(c.EnterAsTab);
  EXPECT_EQ(c.CheckCross, 1);
  EXPECT_EQ(c.ViewSortOrder, 0);
  EXPECT_EQ(c.DocLimit, 200);
  EXPECT_EQ(c.ListLimit, 200);
  EXPECT_TRUE(c.MakePrintForms);
  EXPECT_EQ(c.PrintFontName, "Tahoma");
  // An empty MainFontName gives "MS Sans Serif", whereas a first start with no INI gives "Tahoma".
  EXPECT_EQ(c.MainFontName, "MS Sans Serif");
  EXPECT_EQ(c.EditFontName, "Arial");
}

TEST_F(CfgRecTest, OrganisationFolderOnlyWhenItExists) {
  QDir().mkpath(prog + "Base/Org2");
  WriteIni("[Path]\r\nOrganizPath=" + TFolderRules::ToStored(prog + "Base/Org2/") + "\r\n");
  // OrganizPath is taken only when its folder exists; a path to a missing folder leaves OrgFolder
  // empty.
  EXPECT_EQ(ReadCfg().OrgFolder, prog + "Base/Org2/");
  WriteIni("[Path]\r\nOrganizPath=" + TFolderRules::ToStored(prog + "Base/Gone/") + "\r\n");
  EXPECT_EQ(ReadCfg().OrgFolder, "");
}

TEST_F(CfgRecTest, ProgramChangedAndCleanEnd) {
  WriteIni("[Options]\r\nExeVersion=2.5.8.410\r\nTerminatedOk=0\r\n");
  TCfgRec c = ReadCfg("2.5.8.410");
  // Same version means not changed, and TerminatedOk keeps the stored 0.
  EXPECT_FALSE(c.ProgramChanged);
  EXPECT_FALSE(c.TerminatedOk);
  c = ReadCfg("2.5.9.100");
  EXPECT_TRUE(c.ProgramChanged);
  WriteIni("[Options]\r\nExeVersion=2.5.8.410B\r\n");
  EXPECT_FALSE(ReadCfg("2.5.8.410b").ProgramChanged) << "versions compare without regard to case";
}

TEST_F(CfgRecTest, SettingsWindowDecisions) {
  // Each case changes a copy of the same record and asks both decisions against the original.
  const TCfgRec before = ReadCfg();
  struct {
    const char* what;
    void (*change)(TCfgRec&);
    bool reopen;
    bool fontWarning;
  } cases[] = {
      {"nothing", [](TCfgRec&) {}, false, false},
      {"fonts only", [](TCfgRec& c) { c.MainFontName = "Arial"; }, false, true},
      {"font size", [](TCfgRec& c) { c.EditFontDeltaSize = 2; }, false, true},
      {"print font", [](TCfgRec& c) { c.PrintFontName = "Arial"; }, false, false},
      {"codes folder", [](TCfgRec& c) { c.CodesPath += "X/"; }, true, false},
      {"base folder", [](TCfgRec& c) { c.BasePath += "X/"; }, true, false},
      {"base folder case", [](TCfgRec& c) { c.BasePath = c.BasePath.toUpper(); }, false, false},
      {"kladr folder", [](TCfgRec& c) { c.KladrPath += "X/"; }, true, false},
      {"organisation", [](TCfgRec& c) { c.OrgFolder = "/x/Org2/"; }, true, false},
      {"kladr switch", [](TCfgRec& c) { c.ToUseKladr = true; }, true, false},
      {"unload folder", [](TCfgRec& c) { c.UnLoadPath = "/x/"; }, false, false},
  };
  for (const auto& c : cases) {
    TCfgRec after = before;
    c.change(after);
    // A reopen follows changes to the codes, base or classifier folder, the organisation or the
    // classifier switch; a base folder that differs only in case, the unload folder and the fonts
    // need none.
    EXPECT_EQ(after.NeedsReopen(before), c.reopen) << c.what;
    // The warning comes for the main font and the edit font size, but not for the print font.
    EXPECT_EQ(!after.FontChangeWarning(before).isEmpty(), c.fontWarning) << c.what;
  }
}

TEST_F(CfgRecTest, ClassifierFilesChecked) {
  TCfgRec before = ReadCfg();
  TCfgRec after = before;
  // With the switch off in both records, nothing is checked and no message comes back.
  EXPECT_EQ(after.CheckKladrFiles(before), "") << "not in use, nothing to check";

  after.ToUseKladr = true;
  // Switching on without the files returns this message and turns both the switch and KladrUsable
  // off again.
  EXPECT_EQ(after.CheckKladrFiles(before),
            "Файлы КЛАДР не обнаружены! Возможность использования КЛАДР будет отключена.");
  EXPECT_FALSE(after.ToUseKladr);
  EXPECT_FALSE(after.KladrUsable);

  QDir().mkpath(after.KladrPath);
  // Three empty files are created; being present is enough for the check.
  for (const char* f : {"KLADR.DBF", "STREET.DBF", "SOCRBASE.DBF"}) {
    QFile file(after.KladrPath + f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  after.ToUseKladr = true;
  EXPECT_EQ(after.CheckKladrFiles(before), "");
  EXPECT_TRUE(after.ToUseKladr);
  EXPECT_TRUE(after.KladrUsable);
  // The switch is now on against the off state before, so a reopen is needed.
  EXPECT_TRUE(after.NeedsReopen(before));
}

TEST(CfgLocation, ReadOnlyProgramFolderMovesSettingsToUserData) {
  // A folder that cannot be written moves the data folder, and the INI with it, to the user data
  // folder.
  const TCfgLocation ro = TCfgLocation::For("/proc");
  EXPECT_EQ(ro.programFolder, "/proc/");
  EXPECT_EQ(ro.dataFolder, TFolderRules::UserDataFolder());
  EXPECT_TRUE(ro.iniPath.startsWith(ro.dataFolder));
  TCfgRec c;
  c.SetDefaults(ro, "1.0");
  EXPECT_EQ(c.BasePath, ro.dataFolder + "Base/");
  // Only the data moves; templates stay in the program folder.
  EXPECT_EQ(c.TemplatePath, "/proc/Template/") << "shipped files stay with the program";

  QTemporaryDir tmp;
  const TCfgLocation rw = TCfgLocation::For(tmp.path());
  // A writable folder holds the data itself: For adds the trailing slash and names the INI
  // KVARIS.INI there.
  EXPECT_EQ(rw.dataFolder, tmp.path() + "/");
  EXPECT_EQ(rw.iniPath, tmp.path() + "/KVARIS.INI");
  // A given INI path is used as it stands.
  EXPECT_EQ(TCfgLocation::For(tmp.path(), "/x/my.ini").iniPath, "/x/my.ini");
}

// Reopening the database (another organisation, a changed setting) keeps
// what the program knows of itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "platform/ini_file.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "support/temp_database.h"

namespace {

void AddOrg(TDataBox& box, const QString& view, const QString& wdir, const QString& regNum) {
  TDbTable& org = box.Get("Dbf_Organiz");
  org.Append();
  org.SetString("VIEWNAME", view);
  org.SetString("SHORTNAME", view);
  org.SetString("WDIR", wdir);
  org.SetString("REGNUM", regNum);
  org.Post();
}

bool Select(TDataBox& box, const QString& wdir) {
  return box.Get("Dbf_Organiz").Locate("WDIR", wdir) && box.SelectOrganisation();
}

}  // namespace

// After each reopening the database of the same version opens without the
// "newer database" question, keeps its stamp, and the settings keep the
// program version, so the next start drops nothing.
TEST(DataBoxReopen, ProgramVersionSurvivesEveryReopening) {
  const QString version = QStringLiteral("2.5.8.410");
  TTempDatabase db(1, version);
  AddOrg(db.Box(), "Вторая", "Org2\\", "087001000002");
  struct {
    const char* what;
    std::function<bool(TDataBox&)> step;
    const char* folder;
  } cases[] = {
      {"another organisation", [](TDataBox& b) { return Select(b, "Org2\\"); }, "Org2/"},
      {"back to the first", [](TDataBox& b) { return Select(b, "Org1\\"); }, "Org1/"},
      {"a settings change", [](TDataBox& b) { b.ReopenDatabase(); return true; }, "Org1/"},
      {"a loaded pack's employer",
       [](TDataBox& b) { return b.FindOrAddOrganisation({"087-001-000002", "", "", "", "", "", "", ""}); }, "Org2/"},
      {"and back again", [](TDataBox& b) { return Select(b, "Org1\\"); }, "Org1/"},
  };
  for (const auto& c : cases) {
    db.Io().messages.clear();
    ASSERT_TRUE(c.step(db.Box())) << c.what;
    EXPECT_EQ(db.Box().OrgFolder(), db.BaseFolder() + c.folder) << c.what;
    EXPECT_TRUE(db.Io().Texts("ask").isEmpty()) << c.what << ": " << db.Io().Texts("ask").join('|').toStdString();
    EXPECT_EQ(db.Box().Cfg().ProgramVersion, version) << c.what;
    EXPECT_EQ(db.Box().DBSet().ReadVersion(), version) << c.what;
    EXPECT_EQ(TIniFile(db.ProgramFolder() + "KVARIS.INI").ReadString("Options", "ExeVersion"), version) << c.what;
  }
  db.Close();
  db.Open();
  EXPECT_EQ(db.Box().OpenLog().indexFilesDropped, 0);
  EXPECT_TRUE(db.Box().OpenLog().tablesConverted.isEmpty());
}

TEST(CfgRecReading, ReadingAgainIntoTheSameRecordKeepsTheProgram) {
  QTemporaryDir dir;
  const TCfgLocation location = TCfgLocation::For(dir.path());
  TCfgRec cfg;
  cfg.Read(location, QStringLiteral("2.5.8.410"));
  cfg.Write();
  // The reopening passes the record's own members.
  cfg.Read(TCfgLocation{cfg.ProgramFolder, cfg.DataFolder, cfg.IniPath}, cfg.ProgramVersion);
  EXPECT_EQ(cfg.ProgramVersion, "2.5.8.410");
  EXPECT_EQ(cfg.ProgramFolder, TFolderRules::WithSlash(dir.path()));
  EXPECT_FALSE(cfg.ProgramChanged);
}

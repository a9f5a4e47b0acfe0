// Folders named by the settings file are never trusted: the organisation
// folder is always the base folder + an organisation's WDIR, chosen by the
// start-up's rule, and index files are dropped only inside the base folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "platform/ini_file.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "support/temp_database.h"

namespace {

// Creates the file and its folders, with content, so a file that was left in place can be told
// from one written anew.
void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("another program's file");
}

// Copies every file, hidden ones included, into the same relative place under to. to must end with
// a separator.
void CopyTree(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString target = to + QDir(from).relativeFilePath(file);
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
  }
}

// Lists table files in both letter cases.
QStringList TablesIn(const QString& folder) {
  return QDir(folder).entryList({"*.dbf", "*.DBF"}, QDir::Files);
}

void AddOrg(TDataBox& box, const QString& view, const QString& wdir) {
  TDbTable& org = box.Get("Dbf_Organiz");
  org.Append();
  org.SetString("VIEWNAME", view);
  org.SetString("SHORTNAME", view);
  org.SetString("WDIR", wdir);
  org.Post();
}

// Keeps the working folder of the test program as it was.
struct TCurrentFolder {
  // The test changes the working folder so that a relative setting resolves; the destructor
  // restores it at the end of the test.
  QString saved = QDir::currentPath();
  ~TCurrentFolder() { QDir::setCurrent(saved); }
};

}  // namespace

TEST(DataBoxSettingsPaths, HostileOrganisationPathIsNeverUsed) {
  TTempDatabase db(2);
  db.Close();
  // A folder beside the program folder, outside the database.
  const QString outside = QDir::cleanPath(db.ProgramFolder() + "../outside") + "/";
  Touch(outside + "foreign.idx");
  Touch(outside + "foreign.nsx");
  TCurrentFolder keep;
  QDir::setCurrent(db.ProgramFolder());
  const struct {
    const char* what;
    QString value;
  } cases[] = {
      {"a folder outside the database", QString(outside).replace('/', '\\')},
      {"a relative path leading out", "..\\outside\\"},
      {"the codes folder", QString(db.CodesFolder()).replace('/', '\\')},
      {"the base folder itself", QString(db.BaseFolder()).replace('/', '\\')},
      {"a path through the base folder and out", QString(db.BaseFolder() + "Org1/../../../outside/").replace('/', '\\')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      TIniFile ini(db.ProgramFolder() + "KVARIS.INI");
      ini.WriteString("Path", "OrganizPath", c.value);
      ini.WriteBool("Options", "TerminatedOk", false);  // so that index files are dropped
      ini.Save();
    }
    db.Io().messages.clear();
    ASSERT_NO_THROW(db.Open()) << db.Io().Texts().join('\n').toStdString();
    // Whatever OrganizPath names, the organisation in use is the one in Org1 under the base
    // folder.
    EXPECT_EQ(db.Box().OrgFolder(), db.OrgFolder());
    EXPECT_EQ(db.Box().OrgName(), "ООО 'Тест' (087-001-012345)");
    EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 2u);
    // No tables were created outside, and none of the organisation's tables in the codes folder.
    // The foreign index files outside were not dropped.
    EXPECT_TRUE(TablesIn(outside).isEmpty()) << TablesIn(outside).join(' ').toStdString();
    EXPECT_TRUE(TablesIn(db.CodesFolder()).filter("PersInf", Qt::CaseInsensitive).isEmpty());
    EXPECT_TRUE(QFile::exists(outside + "foreign.idx"));
    EXPECT_TRUE(QFile::exists(outside + "foreign.nsx"));
    db.Close();
    // On Close the setting is rewritten to the folder that was really used.
    EXPECT_EQ(TIniFile(db.ProgramFolder() + "KVARIS.INI").ReadString("Path", "OrganizPath"),
              QString(db.OrgFolder()).replace('/', '\\'));
  }
}

// A database copied to another base folder, with the settings still naming
// the old place: the organisation whose WDIR ends that path is chosen, in
// the new base folder, and the old copy is not touched.
TEST(DataBoxSettingsPaths, MovedDatabaseFindsItsOrganisationByWDirEnding) {
  TTempDatabase db(2);
  AddOrg(db.Box(), "Вторая", "Org2\\");  // before "ООО …" in name order
  ASSERT_TRUE(db.Box().Get("Dbf_Organiz").Locate("WDIR", "Org2\\"));
  ASSERT_TRUE(db.Box().SelectOrganisation());
  db.AddPersons(1);
  ASSERT_TRUE(db.Box().Get("Dbf_Organiz").Locate("WDIR", "Org1\\"));
  ASSERT_TRUE(db.Box().SelectOrganisation());
  db.Close();

  const QString moved = QDir::cleanPath(db.ProgramFolder() + "../Moved/Base") + "/";
  CopyTree(db.BaseFolder(), moved);
  // The lock file copied from the old base is not taken along to the moved base.
  QFile::remove(moved + "KVARIS.LCK");
  {
    TIniFile ini(db.ProgramFolder() + "KVARIS.INI");
    ini.WriteString("Path", "BasePath", QString(moved).replace('/', '\\'));
    ini.WriteString("Path", "CodesPath", QString(moved + "Codes/").replace('/', '\\'));
    EXPECT_EQ(ini.ReadString("Path", "OrganizPath"), QString(db.OrgFolder()).replace('/', '\\'));
    ini.Save();
  }
  // A byte snapshot of the old copy's person table, compared after the new copy has added a
  // person.
  const QByteArray oldPersons = [&] {
    QFile f(db.OrgFolder() + "PersInf.dbf");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  db.Open();
  EXPECT_EQ(db.Box().OrgFolder(), moved + "Org1/");
  EXPECT_EQ(db.Box().OrgName(), "ООО 'Тест' (087-001-012345)");
  EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 2u);
  db.AddPersons(1);
  db.Close();
  QFile f(db.OrgFolder() + "PersInf.dbf");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The person added in the moved database must not reach the old base.
  EXPECT_EQ(f.readAll(), oldPersons) << "the old copy was written to";
}

// The match ignores case, accepts either separator and an optional trailing one, and compares
// endings only, so XOrg2 matches Org2. A blank WDIR never matches, and a WDIR longer than the
// folder does not match.
TEST(FolderRulesWDir, EndingOfTheRememberedFolder) {
  const struct {
    const char* folder;
    const char* wdir;
    bool match;
  } cases[] = {
      {"C:\\Old\\Base\\Org2\\", "Org2\\", true},
      {"/home/u/Base/org2/", "ORG2\\", true},
      {"/home/u/Base/Org2", "Org2", true},
      {"/home/u/Base/Org2/", "Org1\\", false},
      {"/home/u/Base/Org12/", "Org2\\", false},
      {"/home/u/Base/XOrg2/", "Org2\\", true},  // the rule compares endings only
      {"/home/u/Base/Org2/", "  ", false},
      {"Org2\\", "Base\\Org2\\", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TFolderRules::WDirEndsFolder(QString::fromUtf8(c.folder), QString::fromUtf8(c.wdir)), c.match)
        << c.folder << " / " << c.wdir;
}

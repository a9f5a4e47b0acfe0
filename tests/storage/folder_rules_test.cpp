/*
 * Tests the static folder rules of TFolderRules through tables of cases: numbering a new
 * organisation folder, resolving a stored working folder so it stays inside the base folder,
 * converting between slash forms, comparing folders and finding files without regard to case,
 * checking that the KLADR files are present, and checking that a folder is writable. Files are
 * made in a QTemporaryDir, so nothing is left behind after a test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "storage/folder_rules.h"

namespace {
// Opening a file for writing creates it empty. An ASSERT inside a void helper returns only from
// the helper, so the calling test still runs on.
void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}
}  // namespace

// The expected name is "Org" plus one more than the largest number found after the first three
// characters of any entry. For example, {"Org1\\", "Org3\\", "Tmp\\"} gives the largest number 3,
// so the name is Org4.
TEST(FolderRules, NewOrgFolderName) {
  struct {
    QStringList wdirs;
    const char* expected;
  } cases[] = {
      {{}, "Org1\\"},
      {{"Org1\\", "Org3\\", "Tmp\\"}, "Org4\\"},
      {{"Tmp\\", "Old\\"}, "Org1\\"},
      {{"Org 12 \\"}, "Org13\\"},         // blanks around the number are trimmed
      {{"Abc7\\", "Org2\\"}, "Org8\\"},   // any three leading characters
      {{"Org-5\\"}, "Org1\\"},            // never below one
      {{"Org1x\\", "Org2\\"}, "Org3\\"},  // not a number: counts as none
      {{"Org"}, "Org1\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TFolderRules::NewOrgFolderName(c.wdirs), QString::fromLatin1(c.expected)) << c.wdirs.join(',').toStdString();
}

// An entry is refused when it is blank, absolute, starts with a drive letter, or climbs out of the
// base folder. It is also refused when it resolves to the base folder itself, as ".\\" and
// "Org1\\.." do. "Sub\\..\\Org2\\" is accepted because it cleans down to Org2.
TEST(FolderRules, StoredWDirNeverLeavesTheBaseFolder) {
  QTemporaryDir tmp;
  const QString base = tmp.path() + "/Base/";
  struct {
    const char* wdir;
    const char* expected;  // relative to the base folder; nullptr = refused
  } cases[] = {
      {"Org1\\", "Org1/"},
      {"Org1", "Org1/"},
      {" Org2\\ ", "Org2/"},
      {"Sub\\..\\Org2\\", "Org2/"},
      {"", nullptr},
      {"   ", nullptr},
      {"\\etc\\", nullptr},
      {"/etc/", nullptr},
      {"C:\\Org1\\", nullptr},
      {"..\\Other\\", nullptr},
      {"Org1\\..\\..\\x\\", nullptr},
      {".\\", nullptr},
      {"Org1\\..", nullptr},
  };
  for (const auto& c : cases) {
    const auto r = TFolderRules::ResolveWDir(base, QString::fromLatin1(c.wdir));
    if (!c.expected) {
      EXPECT_FALSE(r.has_value()) << c.wdir << " -> " << r.value_or("").toStdString();
    } else {
      ASSERT_TRUE(r.has_value()) << c.wdir;
      // The result is the absolute base path plus a forward-slash form with a trailing slash. So
      // "Org1" with no slash still comes back as ".../Org1/".
      EXPECT_EQ(*r, QDir(base).absolutePath() + "/" + c.expected) << c.wdir;
    }
  }
}

// WithSlash trims blanks, turns backslashes into '/' and adds a trailing slash, and a blank path
// gives "". ToStored goes back to backslashes, and the round trip keeps Cyrillic letters and
// brackets. SameFolder ignores letter case, Cyrillic included, and a trailing slash.
TEST(FolderRules, FolderForms) {
  EXPECT_EQ(TFolderRules::WithSlash(" C:\\Kvaris\\Base "), "C:/Kvaris/Base/");
  EXPECT_EQ(TFolderRules::WithSlash("/srv/base/"), "/srv/base/");
  EXPECT_EQ(TFolderRules::WithSlash("  "), "");
  EXPECT_EQ(TFolderRules::ToStored("/srv/base/"), "\\srv\\base\\");
  EXPECT_EQ(TFolderRules::WithSlash(TFolderRules::ToStored("/srv/Анкеты (АДВ-1)/")), "/srv/Анкеты (АДВ-1)/");
  EXPECT_TRUE(TFolderRules::SameFolder("/srv/Base", "/SRV/base/"));
  EXPECT_TRUE(TFolderRules::SameFolder("/srv/База", "/srv/БАЗА/"));
  EXPECT_FALSE(TFolderRules::SameFolder("/srv/Base/Org1", "/srv/Base/Org2"));
}

// FindFile returns the name as it is spelled on disk, or "" if no file matches. FilePath falls
// back to the requested spelling when no file exists.
TEST(FolderRules, FilesAreFoundWithoutRegardToCase) {
  QTemporaryDir tmp;
  const QString dir = tmp.path() + "/";
  Touch(dir + "PERSINF.DBF");
  EXPECT_EQ(TFolderRules::FindFile(dir, "PersInf.dbf"), dir + "PERSINF.DBF");
  EXPECT_EQ(TFolderRules::FilePath(dir, "PersInf.dbf"), dir + "PERSINF.DBF");
  EXPECT_EQ(TFolderRules::FindFile(dir, "Stage.dbf"), "");
  EXPECT_EQ(TFolderRules::FilePath(dir, "Stage.dbf"), dir + "Stage.dbf");
}

// KladrFilesPresent is true only when KLADR.DBF and Street.dbf are in the KLADR folder and
// SOCRBASE.DBF is in the codes folder, each found in any case. An empty KLADR folder path gives
// false.
TEST(FolderRules, KladrFiles) {
  QTemporaryDir tmp;
  const QString kladr = tmp.path() + "/Kladr/", codes = tmp.path() + "/Codes/";
  QDir().mkpath(kladr);
  QDir().mkpath(codes);
  EXPECT_FALSE(TFolderRules::KladrFilesPresent(kladr, codes));
  Touch(kladr + "KLADR.DBF");
  Touch(kladr + "Street.dbf");
  EXPECT_FALSE(TFolderRules::KladrFilesPresent(kladr, codes)) << "socrbase.dbf is missing";
  Touch(codes + "SOCRBASE.DBF");
  EXPECT_TRUE(TFolderRules::KladrFilesPresent(kladr, codes));
  EXPECT_FALSE(TFolderRules::KladrFilesPresent("", codes));
}

// A folder that does not exist yet still counts as writable.
TEST(FolderRules, Writable) {
  QTemporaryDir tmp;
  EXPECT_TRUE(TFolderRules::Writable(tmp.path()));
  EXPECT_TRUE(TFolderRules::Writable(tmp.path() + "/not/yet/there"));
  // Not even root may create files here.
  EXPECT_FALSE(TFolderRules::Writable("/proc/"));
}

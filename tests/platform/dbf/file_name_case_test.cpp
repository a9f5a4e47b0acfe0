// Files of another program are found whatever the case of their names:
// "PERSINF.DBF" for "PersInf.dbf", "Пачки.DBF" for "пачки.dbf".
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

#include "dbf_fixture.h"
#include "platform/dbf/file_handle.h"

using DbfTest::TScratch;
using DbfTest::WriteAll;

TEST(FileNameCase, AFileIsFoundByItsNameInAnyCase) {
  TScratch s;
  for (const char* name : {"PERSINF.DBF", "DbSet.dbf", "Пачки.DBF", ".hidden.NSX"})
    WriteAll(s.Path(QString::fromUtf8(name)), "x");
  ASSERT_TRUE(QDir(s.Root()).mkdir(QStringLiteral("STAGE.DBF")));
  ASSERT_TRUE(QDir(s.Root()).mkdir(QStringLiteral("folder")));
  ASSERT_EQ(::symlink("PERSINF.DBF", QFile::encodeName(s.Path(QStringLiteral("LINK.DBF"))).constData()), 0);
  ASSERT_EQ(::symlink("folder", QFile::encodeName(s.Path(QStringLiteral("DIRLINK.DBF"))).constData()), 0);
  ASSERT_EQ(::symlink("nowhere", QFile::encodeName(s.Path(QStringLiteral("BROKEN.DBF"))).constData()), 0);

  struct TCase {
    const char* asked;
    const char* found;  // nullptr: the path asked comes back
  };
  const TCase cases[] = {
      {"PERSINF.DBF", "PERSINF.DBF"},  // exact
      {"PersInf.dbf", "PERSINF.DBF"},
      {"DBSET.DBF", "DbSet.dbf"},
      {"пачки.dbf", "Пачки.DBF"},  // not ASCII
      {"ПАЧКИ.dbf", "Пачки.DBF"},
      {".Hidden.nsx", ".hidden.NSX"},
      {"link.dbf", "LINK.DBF"},      // a link to a file is a file
      {"broken.dbf", "BROKEN.DBF"},  // a dangling link is listed too
      {"stage.dbf", nullptr},        // a folder is never a file
      {"dirlink.dbf", nullptr},      // nor a link to one
      {"PersInf.nsx", nullptr},
      {"PersInf.dbf.bak", nullptr},
      {"PersIn.dbf", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.asked);
    const QString asked = s.Path(QString::fromUtf8(c.asked));
    const QString want = c.found ? s.Path(QString::fromUtf8(c.found)) : asked;
    EXPECT_EQ(Dbf::FindFileNoCase(asked), want);
  }
}

TEST(FileNameCase, OfTwoSpellingsOneThatExistsIsFound) {
  TScratch s;
  WriteAll(s.Path(QStringLiteral("ORG.DBF")), "a");
  WriteAll(s.Path(QStringLiteral("org.DBF")), "b");
  const QString got = Dbf::FindFileNoCase(s.Path(QStringLiteral("Org.dbf")));
  EXPECT_TRUE(got == s.Path(QStringLiteral("ORG.DBF")) || got == s.Path(QStringLiteral("org.DBF"))) << got.toStdString();
}

TEST(FileNameCase, AMissingFolderGivesThePathBack) {
  TScratch s;
  const QString asked = s.Path(QStringLiteral("no/such/Table.dbf"));
  EXPECT_EQ(Dbf::FindFileNoCase(asked), asked);
}

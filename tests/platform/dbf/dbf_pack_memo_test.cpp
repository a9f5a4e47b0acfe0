// Packing a table gives back the memo blocks of the records it removes,
// and a pack killed between the memo file and the table file is put right
// by the next opening.
#include <QFileInfo>

#include "dbf_fixture.h"

using namespace DbfTest;
using Dbf::TDbfTable;
using Dbf::TFieldDef;
using Dbf::TOpenMode;

namespace {

// A table of five records, each with a memo of 4 000 bytes of its own.
void MakeMemoTable(const QString& path) {
  TDbfTable::Create(path, {TFieldDef::N("NUM", 5), TFieldDef::M("NOTE")});
  TDbfTable t;
  t.Open(path, TOpenMode::Exclusive);
  for (int i = 1; i <= 5; ++i) {
    t.Append();
    t.SetNumber("NUM", i);
    t.SetRaw("NOTE", QByteArray(4000, char('a' + i)));
    t.Post();
  }
}

}  // namespace

TEST(DbfPackMemo, PackGivesBackTheMemoBlocksOfRemovedRecords) {
  TScratch s;
  const QString path = s.Path("T.DBF");
  MakeMemoTable(path);
  const qint64 full = QFileInfo(s.Path("T.DBT")).size();
  {
    TDbfTable t;
    t.Open(path, TOpenMode::Exclusive);
    for (quint32 rec : {1u, 2u, 4u, 5u}) {
      ASSERT_TRUE(t.GoTo(rec));
      t.Delete();
    }
    t.Pack();
    ASSERT_EQ(t.VisibleCount(), 1u);
    t.First();
    EXPECT_EQ(t.GetRaw("NOTE"), QByteArray(4000, 'd'));
    // A memo written after the pack goes on from the new end.
    t.Append();
    t.SetNumber("NUM", 6);
    t.SetRaw("NOTE", QByteArray("six"));
    t.Post();
  }
  const qint64 packed = QFileInfo(s.Path("T.DBT")).size();
  EXPECT_LT(packed, full / 3) << full << " -> " << packed;
  EXPECT_FALSE(QFileInfo::exists(s.Path("T.DBT.pack~")));
  EXPECT_FALSE(QFileInfo::exists(s.Path("T.DBF.memo~")));
  TDbfTable t;
  t.Open(path, TOpenMode::Shared, true);
  QList<QByteArray> notes;
  for (t.First(); !t.Eof(); t.Next()) notes << t.GetRaw("NOTE");
  EXPECT_EQ(notes, (QList<QByteArray>{QByteArray(4000, 'd'), QByteArray("six")}));
}

TEST(DbfPackMemo, APackKilledBetweenItsFilesIsPutRightAtTheNextOpening) {
  struct {
    const char* what;
    bool tableReplaced;
  } cases[] = {{"killed after the memo, before the table", false}, {"killed after both, before the clean-up", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TScratch s;
    const QString path = s.Path("T.DBF");
    MakeMemoTable(path);
    const QByteArray table = ReadAll(path), memo = ReadAll(s.Path("T.DBT"));
    // What the killed pack left: the old memo under its second name, a new
    // memo under the memo's name, and (unless the table had taken its new
    // file) the new table file beside the old one.
    ASSERT_TRUE(QFile::copy(s.Path("T.DBT"), path + ".memo~"));
    WriteAll(s.Path("T.DBT"), QByteArray(512, '\0'));
    if (!c.tableReplaced) WriteAll(path + ".pack~", "new table");
    {
      TDbfTable t;
      t.Open(path, TOpenMode::Shared);
      if (!c.tableReplaced) {
        t.GoTo(2);
        EXPECT_EQ(t.GetRaw("NOTE"), QByteArray(4000, 'c'));
      }
    }
    EXPECT_FALSE(QFileInfo::exists(path + ".memo~"));
    EXPECT_FALSE(QFileInfo::exists(path + ".pack~"));
    EXPECT_EQ(ReadAll(path), table);
    if (!c.tableReplaced) EXPECT_EQ(ReadAll(s.Path("T.DBT")), memo);
    else EXPECT_EQ(ReadAll(s.Path("T.DBT")), QByteArray(512, '\0'));
  }
}

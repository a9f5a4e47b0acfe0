// Undoing a run's table writes as a whole: the table, memo and index files
// come back byte for byte, on a full disk too, and cursors opened before,
// during or after read the rows and keys as they were.
#include "dbf_fixture.h"
#include "platform/dbf/file_undo.h"
#include "platform/write_fault.h"

using namespace Dbf;
using namespace DbfTest;

namespace {

void AddPerson(TDbfTable& t, int uniq, const QString& fam, const QString& note) {
  t.Append();
  t.SetNumber("UNIQNUM", uniq);
  t.SetString("FAM", fam);
  t.SetMemo("NOTE", note);
  t.Post();
}

struct TFilesNow {
  QByteArray dbf, dbt, nsx;
  bool operator==(const TFilesNow&) const = default;
};

TFilesNow Read(const TScratch& dir) {
  return {ReadAll(dir.Path("P.dbf")), ReadAll(dir.Path("P.dbt")), ReadAll(dir.Path("P.nsx"))};
}

// What a cursor shows: every row in key order with its memo.
QStringList Rows(TDbfTable& t) {
  QStringList rows;
  t.SetTag("UNIQNUM");
  for (t.First(); !t.Eof() && t.RecNo() != 0; t.Next())
    rows << t.GetString("UNIQNUM") + " " + t.GetString("FAM") + " " + t.GetMemo("NOTE");
  return rows;
}

// The writes of a run: new rows (many, so that the index writes a new
// snapshot), an edit with a longer memo, a delete.
void RunWrites(TDbfTable& t) {
  for (int i = 10; i < 400; ++i) AddPerson(t, i, QStringLiteral("НОВЫЙ%1").arg(i), QStringLiteral("новая %1").arg(i));
  t.SetTag("UNIQNUM");
  ASSERT_TRUE(t.Seek(2));
  t.Edit();
  t.SetString("FAM", QStringLiteral("ИЗМЕНЕН"));
  t.SetMemo("NOTE", QString(2000, QChar(u'я')));
  t.Post();
  ASSERT_TRUE(t.Seek(3));
  t.Delete();
}

struct TUndoCase {
  const char* name;
  qint64 fullAfter;  // -1: room enough
};

class DbfFileUndo : public testing::TestWithParam<TUndoCase> {};

TEST_P(DbfFileUndo, RollbackGivesBackEveryFileAndEveryCursorSeesIt) {
  TScratch dir;
  MakePeople(dir);
  TDbfTable writer, reader;
  writer.Open(dir.Path("P.dbf"));
  for (int i = 1; i <= 5; ++i) AddPerson(writer, i, QStringLiteral("ИВАНОВ%1").arg(i), QStringLiteral("заметка %1").arg(i));
  reader.Open(dir.Path("P.dbf"));
  const QStringList shown = Rows(reader);
  const TFilesNow before = Read(dir);
  {
    TFileUndo undo;
    std::unique_ptr<TWriteFaultScope> full;
    if (GetParam().fullAfter >= 0) full = std::make_unique<TWriteFaultScope>(GetParam().fullAfter);
    try {
      RunWrites(writer);
    } catch (const TKvError& e) {
      EXPECT_GE(GetParam().fullAfter, 0) << e.Text().toStdString();
      writer.Cancel();
    }
    // The reader looked during the run.
    EXPECT_GE(Rows(reader).size(), 4);
    EXPECT_EQ(undo.Rollback(), QStringList());
  }
  EXPECT_EQ(Read(dir), before);
  EXPECT_EQ(Rows(writer), shown);
  EXPECT_EQ(Rows(reader), shown);
  TDbfTable later;
  later.Open(dir.Path("P.dbf"));
  EXPECT_EQ(Rows(later), shown);
  // And the table goes on: a new row is seen by every cursor.
  AddPerson(writer, 7, QStringLiteral("ПОСЛЕ"), QStringLiteral("после"));
  for (TDbfTable* t : {&writer, &reader, &later}) {
    t->SetTag("UNIQNUM");
    ASSERT_TRUE(t->Seek(7));
    EXPECT_EQ(t->GetString("FAM"), QStringLiteral("ПОСЛЕ"));
    EXPECT_FALSE(t->Seek(10));
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, DbfFileUndo,
                         testing::Values(TUndoCase{"Whole", -1}, TUndoCase{"DiskFullEarly", 300},
                                         TUndoCase{"DiskFullLate", 20000}),
                         [](const auto& info) { return std::string(info.param.name); });

// An inner undo goes back to its own start; the outer one to its own.
TEST(DbfFileUndoNesting, InnerGoesBackToItsStartOuterToItsOwn) {
  TScratch dir;
  MakePeople(dir);
  TDbfTable t;
  t.Open(dir.Path("P.dbf"));
  AddPerson(t, 1, QStringLiteral("ПЕРВЫЙ"), QStringLiteral("1"));
  const TFilesNow start = Read(dir);
  TFileUndo outer;
  AddPerson(t, 2, QStringLiteral("ВТОРОЙ"), QStringLiteral("2"));
  const TFilesNow middle = Read(dir);
  {
    TFileUndo inner;
    AddPerson(t, 3, QStringLiteral("ТРЕТИЙ"), QStringLiteral("3"));
  }  // not committed: undone
  EXPECT_EQ(Read(dir), middle);
  EXPECT_EQ(Rows(t), (QStringList{"1 ПЕРВЫЙ 1", "2 ВТОРОЙ 2"}));
  {
    TFileUndo inner;
    AddPerson(t, 4, QStringLiteral("ЧЕТВЕРТЫЙ"), QStringLiteral("4"));
    inner.Commit();
  }
  EXPECT_EQ(Rows(t), (QStringList{"1 ПЕРВЫЙ 1", "2 ВТОРОЙ 2", "4 ЧЕТВЕРТЫЙ 4"}));
  outer.Rollback();
  EXPECT_EQ(Read(dir), start);
  EXPECT_EQ(Rows(t), (QStringList{"1 ПЕРВЫЙ 1"}));
  EXPECT_FALSE(TFileUndo::Capturing());
}

}  // namespace

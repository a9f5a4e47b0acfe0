// Batches of posts: other cursors see nothing of a batch until it ends and
// all of it afterwards, however it ends; batches of two processes never
// mix their rows.
#include <memory>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "dbf_fixture.h"

using namespace Dbf;
using namespace DbfTest;

namespace {

void AddPerson(TDbfTable& t, int uniq, const QString& fam, const QString& note = QString()) {
  t.Append();
  t.SetNumber("UNIQNUM", uniq);
  t.SetString("FAM", fam);
  if (!note.isEmpty()) t.SetMemo("NOTE", note);
  t.Post();
}

enum class TEnd { EndBatch, Close, Destroy };

struct TEndCase {
  const char* name;
  TEnd end;
};

class DbfBatchEnds : public testing::TestWithParam<TEndCase> {};

// A batch appends rows (one with a memo); a second cursor sees the table
// as before until the batch ends, then every row. An edit in between
// writes the rows gathered so far with it.
TEST_P(DbfBatchEnds, OthersSeeTheBatchsRowsOnlyOnceItEnds) {
  TScratch dir;
  const QString path = MakePeople(dir);
  {
    TDbfTable t;
    t.Open(path);
    AddPerson(t, 1, "Яковлев");
    AddPerson(t, 2, "Борисов");
  }
  auto a = std::make_unique<TDbfTable>();
  a->Open(path);
  TDbfTable b;
  b.Open(path);
  b.SetTag("FAM");

  a->BeginBatch();
  EXPECT_TRUE(a->InBatch());
  AddPerson(*a, 3, "Андреев", "заметка");
  AddPerson(*a, 4, "Викторов");
  // The batch's own cursor sees its rows at once.
  a->SetTag("FAM");
  EXPECT_EQ(Column(*a, "FAM"), QStringList({"Андреев", "Борисов", "Викторов", "Яковлев"}));
  // Another cursor: the table as it was, and no whole-file lock for it.
  EXPECT_EQ(b.RecordCount(), 2u);
  EXPECT_EQ(Column(b, "FAM"), QStringList({"Борисов", "Яковлев"}));
  EXPECT_FALSE(b.LockFile(0));
  EXPECT_EQ(Le32(ReadAll(path), 4), 2u) << "the header counts no row of an open batch";

  // An edit goes to the file at once, and the rows gathered before it too.
  a->SetTag("UNIQNUM");
  ASSERT_TRUE(a->Seek(2));
  a->Edit();
  a->SetString("FAM", "Гусев");
  a->Post();
  EXPECT_EQ(Column(b, "FAM"), QStringList({"Андреев", "Викторов", "Гусев", "Яковлев"}));
  EXPECT_EQ(Le32(ReadAll(path), 4), 4u);
  EXPECT_TRUE(b.LockFile(0));
  b.UnlockFile();

  // The batch goes on with the next append.
  AddPerson(*a, 5, "Дмитриев");
  EXPECT_EQ(b.RecordCount(), 4u);
  EXPECT_FALSE(b.LockFile(0));

  switch (GetParam().end) {
    case TEnd::EndBatch: a->EndBatch(); break;
    case TEnd::Close: a->Close(); break;
    case TEnd::Destroy: a.reset(); break;
  }
  if (a) {
    EXPECT_FALSE(a->InBatch());
  }

  const QStringList all = {"Андреев", "Викторов", "Гусев", "Дмитриев", "Яковлев"};
  EXPECT_EQ(b.RecordCount(), 5u);
  EXPECT_EQ(Column(b, "FAM"), all);
  b.SetTag("UNIQNUM");
  ASSERT_TRUE(b.Seek(3));
  EXPECT_EQ(b.GetMemo("NOTE"), "заметка");
  EXPECT_EQ(Le32(ReadAll(path), 4), 5u);
  EXPECT_TRUE(b.LockFile(0));
  b.UnlockFile();

  // A cursor opened afterwards takes the index file as it is.
  TDbfTable c;
  c.Open(path);
  c.SetTag("FAM");
  EXPECT_EQ(Column(c, "FAM"), all);
}

INSTANTIATE_TEST_SUITE_P(Ends, DbfBatchEnds,
                         testing::Values(TEndCase{"EndBatch", TEnd::EndBatch}, TEndCase{"Close", TEnd::Close},
                                         TEndCase{"Destroy", TEnd::Destroy}),
                         [](const testing::TestParamInfo<TEndCase>& i) { return std::string(i.param.name); });

TEST(DbfBatch, ABatchWithoutPostsTakesNoLock) {
  TScratch dir;
  const QString path = MakePeople(dir);
  TDbfTable a, b;
  a.Open(path);
  b.Open(path);
  a.BeginBatch();
  a.First();
  EXPECT_TRUE(b.LockFile(0));
  b.UnlockFile();
  a.EndBatch();
  EXPECT_FALSE(a.InBatch());
}

QString Surname(int n) { return QStringLiteral("Фамилия%1").arg(n, 6, 10, QLatin1Char('0')); }

// A batch large enough to be written in parts ends with the very records,
// byte for byte, that posts one by one write; its own cursor reads every
// row meanwhile, in file order and by key, and nobody else counts them.
TEST(DbfBatch, ABatchWritesTheRecordsThatPostsOneByOneWrite) {
  TScratch one, batched;
  const QString plainPath = MakePeople(one), batchPath = MakePeople(batched);
  constexpr int kRows = 30000;  // more than a megabyte of records
  {
    TDbfTable t;
    t.Open(plainPath);
    for (int n = 1; n <= kRows; ++n) AddPerson(t, n, Surname(n));
  }
  TDbfTable a, other;
  a.Open(batchPath);
  other.Open(batchPath);
  a.BeginBatch();
  for (int n = 1; n <= kRows; ++n) AddPerson(a, n, Surname(n));
  EXPECT_EQ(other.RecordCount(), 0u);
  EXPECT_EQ(Le32(ReadAll(batchPath), 4), 0u);
  int seen = 0;
  for (a.First(); !a.Eof(); a.Next()) {
    ++seen;
    ASSERT_EQ(a.RecNo(), quint32(seen));
    ASSERT_EQ(a.GetString("FAM"), Surname(seen));
  }
  EXPECT_EQ(seen, kRows);
  a.SetTag("UNIQNUM");
  for (int n : {1, 2, kRows / 2, kRows - 1, kRows}) {
    ASSERT_TRUE(a.Seek(n)) << n;
    EXPECT_EQ(a.GetString("FAM"), Surname(n));
    EXPECT_EQ(a.RecNo(), quint32(n));
  }
  a.SetTag(QString());
  a.EndBatch();

  const QByteArray plain = ReadAll(plainPath), batch = ReadAll(batchPath);
  const int header = Le16(plain, 8);
  EXPECT_EQ(Le32(batch, 4), quint32(kRows));
  EXPECT_EQ(batch.size(), plain.size());
  EXPECT_TRUE(batch.mid(header) == plain.mid(header)) << "the records and the end mark";
  other.SetTag("FAM");
  EXPECT_EQ(other.VisibleCount(), quint32(kRows));
  other.SetTag("UNIQNUM");
  ASSERT_TRUE(other.Seek(kRows / 3));
  EXPECT_EQ(other.GetString("FAM"), Surname(kRows / 3));
}

// A process that dies inside a batch leaves a table that opens whole:
// every row counted is one that was posted, and the keys match the rows.
TEST(DbfBatch, AProcessDyingInABatchLeavesAWholeTable) {
  TScratch dir;
  const QString path = MakePeople(dir);
  {
    TDbfTable t;
    t.Open(path);
    AddPerson(t, 1, Surname(1));
    AddPerson(t, 2, Surname(2));
  }
  const pid_t child = Spawn([&] {
    TDbfTable t;
    t.Open(path);
    t.BeginBatch();
    for (int n = 3; n <= 52; ++n) AddPerson(t, n, Surname(n));
    _exit(0);  // no end of the batch, no close
    return 1;
  });
  ASSERT_EQ(Wait(child), 0);
  {
    TDbfTable t;
    t.Open(path);
    EXPECT_EQ(t.RecordCount(), 2u);
    t.SetTag("FAM");
    EXPECT_EQ(Column(t, "FAM"), QStringList({Surname(1), Surname(2)}));
  }
  TDbfTable t;
  t.Open(path, TOpenMode::Exclusive);  // repairs what the header does not count
  const quint32 count = t.RecordCount();
  EXPECT_GE(count, 2u);
  EXPECT_LE(count, 52u);
  t.SetTag("UNIQNUM");
  EXPECT_EQ(t.VisibleCount(), count);
  for (quint32 n = 1; n <= count; ++n) {
    ASSERT_TRUE(t.Seek(int(n))) << n;
    EXPECT_EQ(t.GetString("FAM"), Surname(int(n)));
  }
}

// Two processes append in batches at the same time: every row lands once,
// the header counts them all and the keys match the rows.
TEST(DbfBatch, TwoProcessesAppendingInBatchesLoseNothing) {
  TScratch dir;
  const QString path = MakePeople(dir);
  constexpr int kBatches = 15, kPerBatch = 20;
  auto writer = [&](int id) {
    return [&, id] {
      TDbfTable t;
      t.Open(path);
      t.SetTag("UNIQNUM");
      for (int b = 0; b < kBatches; ++b) {
        t.BeginBatch();
        for (int i = 0; i < kPerBatch; ++i) {
          const int n = b * kPerBatch + i;
          AddPerson(t, id * 100000 + n, QStringLiteral("Процесс%1-%2").arg(id).arg(n, 4, 10, QLatin1Char('0')));
          if (!t.Seek(id * 100000 + n / 2)) return 10;
        }
        t.EndBatch();
        // Between batches the other process's finished batches show up.
        if (t.VisibleCount() < quint32((b + 1) * kPerBatch)) return 11;
      }
      return 0;
    };
  };
  const pid_t p1 = Spawn(writer(1));
  const pid_t p2 = Spawn(writer(2));
  EXPECT_EQ(Wait(p1), 0);
  EXPECT_EQ(Wait(p2), 0);

  constexpr int kAll = 2 * kBatches * kPerBatch;
  TDbfTable t;
  t.Open(path);
  EXPECT_EQ(t.RecordCount(), quint32(kAll));
  const QByteArray bytes = ReadAll(path);
  EXPECT_EQ(Le32(bytes, 4), quint32(kAll));
  EXPECT_EQ(bytes.size(), Le16(bytes, 8) + kAll * Le16(bytes, 10) + 1);
  t.SetTag("UNIQNUM");
  EXPECT_EQ(t.VisibleCount(), quint32(kAll));
  for (int id : {1, 2})
    for (int n = 0; n < kBatches * kPerBatch; ++n) {
      ASSERT_TRUE(t.Seek(id * 100000 + n)) << id << " " << n;
      ASSERT_EQ(t.GetString("FAM"), QStringLiteral("Процесс%1-%2").arg(id).arg(n, 4, 10, QLatin1Char('0')));
    }
}

}  // namespace

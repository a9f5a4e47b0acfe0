// Several cursors on one table, in one process and in several: they see
// each other's posted writes, share the whole-file lock, refuse exclusive
// opens while others read, and survive a writer killed mid-append.
#include <QDate>
#include <QThread>

#include <random>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "dbf_fixture.h"

using namespace Dbf;
using namespace DbfTest;

namespace {

void AddPerson(TDbfTable& t, int uniq, const QString& fam) {
  t.Append();
  t.SetNumber("UNIQNUM", uniq);
  t.SetString("FAM", fam);
  t.Post();
}

}  // namespace

TEST(DbfSharing, CursorsSeeEachOthersPostsAtTheirNextMove) {
  TScratch dir;
  const QString path = MakePeople(dir);
  TDbfTable a, b;
  a.Open(path);
  b.Open(path);
  b.SetTag("FAM");
  b.First();
  EXPECT_TRUE(b.Eof());

  AddPerson(a, 1, QStringLiteral("Петров"));
  AddPerson(a, 2, QStringLiteral("Иванов"));
  b.First();
  EXPECT_EQ(b.GetString("FAM"), QStringLiteral("Иванов")) << "appends show at the next move";
  EXPECT_EQ(b.RecordCount(), 2u);
  EXPECT_TRUE(b.Seek(QStringLiteral("Петров")));

  // An edit moves the key for the other cursor too.
  a.SetTag("UNIQNUM");
  ASSERT_TRUE(a.Seek(1));
  a.Edit();
  a.SetString("FAM", QStringLiteral("Абрамов"));
  a.SetMemo("NOTE", QStringLiteral("изменён"));
  a.Post();
  EXPECT_FALSE(b.Seek(QStringLiteral("Петров")));
  ASSERT_TRUE(b.Seek(QStringLiteral("Абрамов")));
  EXPECT_EQ(b.GetMemo("NOTE"), QStringLiteral("изменён"));

  // A record the other cursor stands on changes under it: Refresh shows it.
  a.Edit();
  a.SetString("FAM", QStringLiteral("Аббасов"));
  a.Post();
  b.Refresh();
  EXPECT_EQ(b.GetString("FAM"), QStringLiteral("Аббасов"));

  // A delete hides the record at the other cursor's next move.
  a.Delete();
  b.First();
  EXPECT_EQ(b.GetString("FAM"), QStringLiteral("Иванов"));
  EXPECT_EQ(b.VisibleCount(), 1u);

  // Both append: no record is lost, the header stays true.
  AddPerson(b, 3, QStringLiteral("Сидоров"));
  AddPerson(a, 4, QStringLiteral("Орлов"));
  EXPECT_EQ(a.RecordCount(), 4u);
  EXPECT_EQ(b.RecordCount(), 4u);
  b.First();
  EXPECT_EQ(Column(b, "FAM"), (QStringList{QStringLiteral("Иванов"), QStringLiteral("Орлов"), QStringLiteral("Сидоров")}));

  // A third cursor opened now reads the index file the others kept.
  TDbfTable c;
  c.Open(path);
  c.SetTag("FAM");
  EXPECT_EQ(Column(c, "UNIQNUM"), (QStringList{"2", "4", "3"}));

  // Keys added by hand in one cursor reach another that has the file open.
  const QString filter = dir.Path("Filter.nsx");
  a.CreateIndex(filter, {TTagDef::Hand("Filter", 30)});
  b.OpenIndex(filter);
  b.SetTag("Filter");
  EXPECT_EQ(b.VisibleCount(), 0u);
  a.SetTag("UNIQNUM");
  ASSERT_TRUE(a.Seek(3));
  a.AddKey("Filter", QStringLiteral("Сидоров"));
  EXPECT_EQ(Column(b, "UNIQNUM"), (QStringList{"3"}));
}

// The rows of one key are read together when the cursor comes to the
// first of them; what another cursor writes meanwhile still shows at the
// next move.
TEST(DbfSharing, RowsReadTogetherStillShowAnotherCursorsWrites) {
  TScratch dir;
  const QString path = MakePeople(dir);
  TDbfTable a, b;
  a.Open(path);
  b.Open(path);
  for (const auto& [key, fam] : std::vector<std::pair<int, const char*>>{
           {1, "Первый"}, {1, "Второй"}, {1, "Третий"}, {2, "Другой"}, {1, "Пятый"}})
    AddPerson(a, key, QString::fromUtf8(fam));
  b.SetTag("UNIQNUM");
  b.SetScope(1);
  b.First();
  ASSERT_EQ(b.GetString("FAM"), QStringLiteral("Первый"));

  ASSERT_TRUE(a.GoTo(2));
  a.Edit();
  a.SetString("FAM", QStringLiteral("Изменён"));
  a.Post();
  ASSERT_TRUE(a.GoTo(3));
  a.Delete();
  AddPerson(a, 1, QStringLiteral("Шестой"));

  QStringList seen;
  for (; !b.Eof(); b.Next()) seen << b.GetString("FAM");
  EXPECT_EQ(seen, (QStringList{QStringLiteral("Первый"), QStringLiteral("Изменён"), QStringLiteral("Пятый"),
                               QStringLiteral("Шестой")}));

  // Going back to a row read before: the edit shows there too.
  ASSERT_TRUE(a.GoTo(1));
  a.Edit();
  a.SetString("FAM", QStringLiteral("Снова"));
  a.Post();
  b.First();
  EXPECT_EQ(b.GetString("FAM"), QStringLiteral("Снова"));
}

TEST(DbfSharing, ExclusiveOpensRefuseOthers) {
  TScratch dir;
  const QString path = MakePeople(dir);
  {
    TDbfTable shared;
    shared.Open(path);
    TDbfTable excl;
    EXPECT_THROW(excl.Open(path, TOpenMode::Exclusive), TKvError);
    EXPECT_FALSE(excl.IsOpen());
  }
  TDbfTable excl;
  excl.Open(path, TOpenMode::Exclusive);
  EXPECT_TRUE(excl.IsExclusive());
  TDbfTable other;
  EXPECT_THROW(other.Open(path), TKvError);
  EXPECT_THROW(other.Open(path, TOpenMode::Exclusive), TKvError);
  excl.Close();
  other.Open(path);
  EXPECT_TRUE(other.IsOpen());

  // Another process holds it open: exclusive fails here too.
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  other.Close();
  const pid_t pid = Spawn([&] {
    TDbfTable t;
    t.Open(path);
    char c = 'o';
    if (write(fromChild[1], &c, 1) != 1) return 3;
    if (read(toChild[0], &c, 1) != 1) return 4;  // hold it until told
    return 0;
  });
  char c = 0;
  ASSERT_EQ(read(fromChild[0], &c, 1), 1);
  TDbfTable here;
  EXPECT_THROW(here.Open(path, TOpenMode::Exclusive), TKvError);
  c = 'x';
  ASSERT_EQ(write(toChild[1], &c, 1), 1);
  EXPECT_EQ(Wait(pid), 0);
  here.Open(path, TOpenMode::Exclusive);
  EXPECT_TRUE(here.IsExclusive());
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
}

TEST(DbfSharing, TheWholeFileLockHoldsOffOtherWriters) {
  TScratch dir;
  const QString path = MakePeople(dir);
  TDbfTable a, b;
  a.Open(path);
  b.Open(path);
  AddPerson(a, 1, "A");
  ASSERT_TRUE(a.LockFile());
  EXPECT_TRUE(a.IsFileLocked());
  EXPECT_FALSE(b.LockFile(0));
  // The holder goes on writing, several times, under its lock.
  a.Edit();
  a.SetNumber("UNIQNUM", 2);
  a.Post();
  AddPerson(a, 3, "C");
  // The other cursor can read but not write.
  b.First();
  EXPECT_EQ(b.GetInt("UNIQNUM"), 2);
  b.Edit();
  b.SetNumber("UNIQNUM", 9);
  EXPECT_THROW(b.Post(), TKvError);
  EXPECT_EQ(b.State(), TEditState::Edit) << "a failed post keeps the edit";
  a.UnlockFile();
  b.Post();
  EXPECT_TRUE(b.LockFile(0));
  EXPECT_FALSE(a.LockFile(0));
  b.UnlockFile();
  a.First();
  EXPECT_EQ(a.GetInt("UNIQNUM"), 9);
}

TEST(DbfSharing, TwoProcessesAppendingAndSeekingLoseNothing) {
  TScratch dir;
  const QString path = MakePeople(dir);
  constexpr int kEach = 300;
  auto writer = [&](int id) {
    return [&, id] {
      TDbfTable t;
      t.Open(path);
      t.SetTag("UNIQNUM");
      for (int i = 0; i < kEach; ++i) {
        const int uniq = id * 100000 + i;
        AddPerson(t, uniq, QStringLiteral("Процесс%1-%2").arg(id).arg(i, 4, 10, QLatin1Char('0')));
        // Our own keys are always found; the other process's keys show up
        // as it writes them.
        if (!t.Seek(id * 100000 + i / 2)) return 10;
        if (i % 50 == 0 && t.VisibleCount() < quint32(i + 1)) return 11;
      }
      return 0;
    };
  };
  const pid_t p1 = Spawn(writer(1));
  const pid_t p2 = Spawn(writer(2));
  EXPECT_EQ(Wait(p1), 0);
  EXPECT_EQ(Wait(p2), 0);

  TDbfTable t;
  t.Open(path);
  EXPECT_EQ(t.RecordCount(), quint32(2 * kEach));
  const QByteArray b = ReadAll(path);
  EXPECT_EQ(Le32(b, 4), quint32(2 * kEach));
  EXPECT_EQ(b.size(), Le16(b, 8) + 2 * kEach * Le16(b, 10) + 1);
  t.SetTag("UNIQNUM");
  EXPECT_EQ(t.VisibleCount(), quint32(2 * kEach));
  for (int id : {1, 2})
    for (int i = 0; i < kEach; ++i) ASSERT_TRUE(t.Seek(id * 100000 + i)) << id << " " << i;
  t.SetTag("FAM");
  QStringList fams = Column(t, "FAM");
  QStringList sorted = fams;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(fams, sorted);
  EXPECT_EQ(fams.size(), 2 * kEach);
}

TEST(DbfSharing, AWriterKilledMidAppendLeavesATableThatOpens) {
  TScratch dir;
  const QString path = MakePeople(dir);
  const pid_t pid = Spawn([&] {
    TDbfTable t;
    t.Open(path);
    for (int i = 1;; ++i) {
      t.Append();
      t.SetNumber("UNIQNUM", i);
      t.SetString("FAM", QStringLiteral("Ф%1").arg(i));
      t.SetMemo("NOTE", QString(600 + i % 700, QChar(u'Ж')));
      t.Post();
    }
    return 0;
  });
  // Let it write for a while, then kill it wherever it is.
  {
    TDbfTable watch;
    watch.Open(path, TOpenMode::Shared, true);
    while (watch.RecordCount() < 300) QThread::msleep(2);
  }
  kill(pid, SIGKILL);
  Wait(pid);

  TDbfTable t;
  t.Open(path);
  const quint32 n = t.RecordCount();
  ASSERT_GE(n, 300u);
  t.SetTag("UNIQNUM");
  EXPECT_EQ(t.VisibleCount(), n) << "the index matches the data";
  QList<quint32> recs = RecNos(t);
  EXPECT_EQ(quint32(recs.size()), n);
  t.SetTag("");
  for (t.First(); !t.Eof(); t.Next()) {
    ASSERT_EQ(t.GetInt("UNIQNUM"), qint64(t.RecNo()));
    ASSERT_EQ(t.GetMemo("NOTE").size(), 600 + int(t.RecNo()) % 700) << t.RecNo();
  }
  t.Close();
  t.Open(path, TOpenMode::Exclusive);
  const quint32 m = t.RecordCount();
  EXPECT_GE(m, n) << "no posted record is lost";
  EXPECT_LE(m, n + 1);
  t.Close();
  const QByteArray b = ReadAll(path);
  EXPECT_EQ(Le32(b, 4), m);
  EXPECT_EQ(b.size(), Le16(b, 8) + int(m) * Le16(b, 10) + 1);
  t.Open(path);
  t.SetTag("UNIQNUM");
  EXPECT_EQ(t.VisibleCount(), m);
}

TEST(DbfSharing, ReadOnlyViewsAndWritersOfOneProcess) {
  TScratch dir;
  const QString path = MakePeople(dir);
  // A view that only reads is opened first; a writer opened after it must
  // still get its keys into the file.
  TDbfTable view;
  view.Open(path, TOpenMode::Shared, true);
  view.SetTag("FAM");
  {
    TDbfTable writer;
    writer.Open(path);
    AddPerson(writer, 1, QStringLiteral("Орлов"));
    AddPerson(writer, 2, QStringLiteral("Белов"));
    EXPECT_EQ(Column(view, "FAM"), (QStringList{QStringLiteral("Белов"), QStringLiteral("Орлов")}));
    EXPECT_THROW(view.Edit(), TKvError) << "the view is read-only";
  }
  view.Close();
  // Nothing of this process is open now: the keys come from the file.
  const QByteArray nsx = ReadAll(dir.Path("P.nsx"));
  TDbfTable again;
  again.Open(path);
  again.SetTag("FAM");
  EXPECT_EQ(Column(again, "UNIQNUM"), (QStringList{"2", "1"}));
  EXPECT_EQ(ReadAll(dir.Path("P.nsx")), nsx) << "the index matched the table: nothing was rebuilt";
}

TEST(DbfSharing, KeysKeptByThreeWritingProcessesMatchARebuild) {
  TScratch dir;
  const QString path = dir.Path("P.dbf");
  TDbfTable::Create(path, {TFieldDef::N("UNIQNUM", 10), TFieldDef::C("FAM", 20), TFieldDef::M("NOTE")});
  {
    TDbfTable t;
    t.Open(path);
    TTagDef cond = MakeTag("U", "UNIQNUM");
    cond.forExpr = "UNIQNUM > 50";
    TTagDef uniq = MakeTag("FU", "LEFT(FAM,2)");
    uniq.unique = true;
    t.CreateTags({MakeTag("FAM", "FAM"), cond, uniq});
  }
  auto worker = [&](int id) {
    return [&, id] {
      std::mt19937 r(id * 7 + 1);
      TDbfTable t;
      t.Open(path);
      t.SetTag("FAM");
      for (int i = 0; i < 400; ++i) {
        const int op = int(r() % 10);
        if (op < 5 || t.RecordCount() < 5) {
          t.Append();
          t.SetNumber("UNIQNUM", r() % 200);
          t.SetString("FAM", QStringLiteral("F%1").arg(r() % 1000));
          if (r() % 4 == 0) t.SetMemo("NOTE", QString(int(r() % 900), QLatin1Char('x')));
          t.Post();
        } else if (op < 8) {
          t.GoTo(1 + r() % t.RecordCount());
          t.Edit();
          t.SetString("FAM", QStringLiteral("E%1").arg(r() % 1000));
          t.SetNumber("UNIQNUM", r() % 200);
          t.Post();
        } else if (op < 9) {
          t.GoTo(1 + r() % t.RecordCount());
          if (!t.IsDeleted()) t.Delete();
        } else {
          t.Seek(QStringLiteral("F%1").arg(r() % 1000), true);
          t.Next();
          t.Prior();
        }
      }
      return 0;
    };
  };
  const pid_t pids[] = {Spawn(worker(0)), Spawn(worker(1)), Spawn(worker(2))};
  for (pid_t p : pids) EXPECT_EQ(Wait(p), 0);

  auto orders = [](TDbfTable& t) {
    QList<QList<quint32>> out;
    t.SetShowDeleted(true);
    for (const char* tag : {"FAM", "U", "FU"}) {
      t.SetTag(tag);
      out << RecNos(t);
    }
    return out;
  };
  TDbfTable t;
  t.Open(path);
  const auto kept = orders(t);
  t.Close();
  t.Open(path, TOpenMode::Exclusive);
  t.Reindex();
  const auto rebuilt = orders(t);
  ASSERT_EQ(kept.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kept[i], rebuilt[i]) << "tag " << i;
  EXPECT_GT(kept[0].size(), 500);
}

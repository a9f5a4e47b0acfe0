// A full disk in the middle of a table post: the post fails with a
// Russian message naming the file, and the table is as it was: never a
// partial or uncounted record past the header's count (a foreign reader,
// or the next exclusive open, would take it for a row), never an edit
// half made.
#include <QDir>
#include <QFile>

#include "dbf_fixture.h"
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

qint64 EndOfRecords(const QByteArray& dbf) {
  return qint64(Le16(dbf, 8)) + qint64(Le32(dbf, 4)) * Le16(dbf, 10);
}

struct TWriteCase {
  const char* name;
  bool edit;  // an edit of the first row, else an append
};

class DbfFullDisk : public testing::TestWithParam<TWriteCase> {};

// The disk fills in each write of one post.
TEST_P(DbfFullDisk, FillingInAnyWriteLeavesTheTableAsBefore) {
  TScratch dir;
  const QString path = MakePeople(dir);
  {
    TDbfTable t;
    t.Open(path);
    for (int i = 1; i <= 3; ++i) AddPerson(t, i, QStringLiteral("ИВАНОВ%1").arg(i), QStringLiteral("заметка %1").arg(i));
  }
  const QByteArray start = ReadAll(path);
  auto write = [&](TDbfTable& t) {
    if (GetParam().edit) {
      t.SetTag(QString());
      ASSERT_TRUE(t.GoTo(1));
      t.Edit();
      t.SetString("FAM", QStringLiteral("ПЕТРОВ"));
      t.SetMemo("NOTE", QString(700, QChar(u'ж')));
      t.Post();
    } else {
      AddPerson(t, 4, QStringLiteral("ПЕТРОВ"), QString(700, QChar(u'ж')));
    }
  };
  qint64 total = 0;
  std::vector<qint64> writes;
  {
    const QString copy = dir.Path("count.dbf");
    for (const char* ext : {".dbf", ".dbt", ".nsx"})
      ASSERT_TRUE(QFile::copy(dir.Path(QStringLiteral("P") + ext), dir.Path(QStringLiteral("count") + ext)));
    TDbfTable t;
    t.Open(copy);
    TWriteFault::Count();
    write(t);
    total = TWriteFault::Written();
    writes = TWriteFault::CountedWrites();
    TWriteFault::Off();
  }
  ASSERT_GT(total, 0);
  // The disk fills at the first, second, middle and last byte of each
  // write that takes new space.
  std::vector<qint64> points;
  qint64 at = 0;
  for (qint64 w : writes) {
    for (qint64 k : {qint64(0), qint64(1), w / 2, w - 1})
      if (k < w && (points.empty() || points.back() < at + k)) points.push_back(at + k);
    at += w;
  }
  ASSERT_EQ(at, total);
  int refused = 0;
  for (qint64 n : points) {
    SCOPED_TRACE(n);
    for (const char* ext : {".dbf", ".dbt", ".nsx"}) {
      QFile::remove(dir.Path(QStringLiteral("F") + ext));
      ASSERT_TRUE(QFile::copy(dir.Path(QStringLiteral("P") + ext), dir.Path(QStringLiteral("F") + ext)));
    }
    const QString f = dir.Path("F.dbf");
    {
      TDbfTable t;
      t.Open(f);
      TWriteFaultScope full(n);
      try {
        write(t);
      } catch (const TKvError& e) {
        ++refused;
        EXPECT_TRUE(e.Text().contains(QStringLiteral("Недостаточно места на диске"))) << e.Text().toStdString();
        EXPECT_FALSE(e.Text().contains(QStringLiteral("space"), Qt::CaseInsensitive));
        EXPECT_FALSE(e.Text().contains(QLatin1Char('\\')));
        EXPECT_TRUE(e.Text().contains(QDir::toNativeSeparators(dir.Root()))) << e.Text().toStdString();
        t.Cancel();
      }
    }
    // As a foreign reader sees the file: the rows as before, nothing past
    // them but the end marker (only the header's change counter moved).
    const QByteArray after = ReadAll(f);
    EXPECT_EQ(Le32(after, 4), 3u);
    EXPECT_EQ(after.size(), EndOfRecords(after) + 1);
    EXPECT_EQ(after.mid(32), start.mid(32));
    // An exclusive open (which adopts whole rows past the count) agrees,
    // and the keys find the rows as they were.
    TDbfTable x;
    x.Open(f, TOpenMode::Exclusive);
    EXPECT_EQ(x.RecordCount(), 3u);
    x.SetTag("UNIQNUM");
    EXPECT_FALSE(x.Seek(4));
    ASSERT_TRUE(x.Seek(1));
    EXPECT_EQ(x.GetString("FAM"), QStringLiteral("ИВАНОВ1"));
    EXPECT_EQ(x.GetMemo("NOTE"), QStringLiteral("заметка 1"));
    x.SetTag("FAM");
    EXPECT_FALSE(x.Seek(QStringLiteral("ПЕТРОВ")));
  }
  // Every point of the sweep fails: a failure is never swallowed.
  EXPECT_EQ(refused, int(points.size()));
}

INSTANTIATE_TEST_SUITE_P(Writes, DbfFullDisk, testing::Values(TWriteCase{"Append", false}, TWriteCase{"Edit", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Once full, the disk stays full for whatever would grow a file, while
// bytes rewritten in place still go through; off, nothing is counted.
TEST(WriteFault, FullDiskRefusesGrowthButNotRewrites) {
  TScratch dir;
  QFile f(dir.Path("x.bin"));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  {
    TWriteFaultScope full(5);
    EXPECT_EQ(TWriteFault::Write(f, QByteArray("abcdefgh")), 5);
    EXPECT_TRUE(TWriteFault::Full());
    EXPECT_EQ(TWriteFault::Write(f, QByteArray("zz")), -1);
    ASSERT_TRUE(f.seek(1));
    EXPECT_EQ(TWriteFault::Write(f, QByteArray("XY")), 2);
    ASSERT_TRUE(f.seek(4));
    EXPECT_EQ(TWriteFault::Write(f, QByteArray("QR")), 1);  // one byte inside, one past the end
  }
  f.flush();
  EXPECT_EQ(ReadAll(dir.Path("x.bin")), QByteArray("aXYdQ"));
  EXPECT_FALSE(TWriteFault::On());
  ASSERT_TRUE(f.seek(5));
  EXPECT_EQ(TWriteFault::Write(f, QByteArray("more")), 4);
}

}  // namespace

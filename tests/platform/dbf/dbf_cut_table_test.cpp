// A table file shorter than its header says (cut by a crash or a copy):
// shared writers add nothing after the gap, the exclusive open repairs, and
// another DBF reader reads the result.
#include <QProcess>
#include <QStandardPaths>

#include "dbf_fixture.h"

using namespace DbfTest;
using Dbf::TDbfTable;
using Dbf::TFieldDef;
using Dbf::TOpenMode;

namespace {

void MakeTable(const QString& path, int rows) {
  TDbfTable::Create(path, {TFieldDef::N("NUM", 5), TFieldDef::C("NAME", 10)});
  TDbfTable t;
  t.Open(path, TOpenMode::Exclusive);
  for (int i = 1; i <= rows; ++i) {
    t.Append();
    t.SetNumber("NUM", i);
    t.SetString("NAME", QStringLiteral("ROW%1").arg(i));
    t.Post();
  }
}

// The rows as python's dbfread reads them ("NUM NAME" per line), or the
// reason it failed; empty when it is not installed.
QString ReadWithDbfread(const QString& path, bool* ran) {
  *ran = QFile::exists("/usr/bin/python3") &&
         QProcess::execute("/usr/bin/python3", {"-c", "import dbfread"}) == 0;
  if (!*ran) return {};
  QProcess p;
  p.start("/usr/bin/python3",
          {"-c",
           "import sys, dbfread\n"
           "t = dbfread.DBF(sys.argv[1], encoding='cp866', raw=False)\n"
           "for r in t: print(int(r['NUM']), r['NAME'])\n",
           path});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()) +
         (p.exitCode() == 0 ? QString() : "FAILED: " + QString::fromUtf8(p.readAllStandardError()));
}

}  // namespace

TEST(DbfCutTable, SharedAppendRefusesToWritePastTheGapAndTheRepairHeals) {
  TScratch s;
  const QString path = s.Path("cut.dbf");
  MakeTable(path, 5);
  // Cut after the third record: the header still counts five.
  QByteArray bytes = ReadAll(path);
  const int headerLength = Le16(bytes, 8), recordLength = Le16(bytes, 10);
  bytes.truncate(headerLength + 3 * recordLength);
  WriteAll(path, bytes);

  {
    TDbfTable t;
    t.Open(path, TOpenMode::Shared);
    EXPECT_EQ(t.VisibleCount(), 3u) << "the whole records show";
    t.Append();
    t.SetNumber("NUM", 6);
    t.SetString("NAME", "NEW");
    try {
      t.Post();
      ADD_FAILURE() << "a record was written after the gap";
    } catch (const TKvError& e) {
      EXPECT_TRUE(e.Text().contains("повреждена")) << e.Text().toStdString();
    }
    t.Cancel();
  }
  EXPECT_EQ(ReadAll(path), bytes) << "the shared writer changed the file";

  // The exclusive open repairs the header; appends then follow on.
  {
    TDbfTable t;
    t.Open(path, TOpenMode::Exclusive);
    EXPECT_EQ(t.RecordCount(), 3u);
  }
  {
    TDbfTable t;
    t.Open(path, TOpenMode::Shared);
    t.Append();
    t.SetNumber("NUM", 6);
    t.SetString("NAME", "NEW");
    t.Post();
    EXPECT_EQ(t.RecordCount(), 4u);
  }
  const QByteArray healed = ReadAll(path);
  EXPECT_EQ(Le32(healed, 4), 4u);
  EXPECT_EQ(healed.size(), headerLength + 4 * recordLength + 1);
  EXPECT_EQ(healed.back(), char(0x1A));

  bool ran = false;
  const QString read = ReadWithDbfread(path, &ran);
  if (!ran) GTEST_SKIP() << "python3-dbfread is not installed (scripts/setup.sh installs it)";
  EXPECT_EQ(read, "1 ROW1\n2 ROW2\n3 ROW3\n6 NEW\n");
}

TEST(DbfNumbers, LargeSumsKeepTheirLastDigit) {
  TScratch s;
  const QString path = s.Path("sums.dbf");
  TDbfTable::Create(path, {TFieldDef::N("SUMMA", 15, 2)});
  TDbfTable t;
  t.Open(path, TOpenMode::Exclusive);
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {123456789012.25, "123456789012.25"}, {999999999999.99, "999999999999.99"}, {2.675, "2.68"},
      {-2.675, "-2.68"},                    {1.005, "1.01"},                      {0.125, "0.13"},
      {100000000000.01, "100000000000.01"},
  };
  for (const auto& c : cases) {
    t.Append();
    t.SetNumber("SUMMA", c.value);
    t.Post();
    EXPECT_EQ(t.GetString("SUMMA"), c.text) << c.text;
  }
}

// kvaris-cli table info / table dump over tables made here.
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/dbf/dbf_table.h"
#include "platform/text.h"
#include "support/cli_runner.h"

using namespace Dbf;

namespace {

// Builds Persons.dbf with one field of each type: numeric, character, date, numeric with two
// decimals, logical and memo. It writes three records; the second has no date, sum or memo, and
// the third has a negative sum and no logical value. It then makes two tags and marks record 3
// deleted.
QString MakeTable(const QTemporaryDir& dir) {
  const QString path = dir.filePath("Persons.dbf");
  TDbfTable::Create(path, {TFieldDef::N("UNIQNUM", 10), TFieldDef::C("FAM", 20), TFieldDef::D("BORN"),
                           TFieldDef::N("SUMMA", 8, 2), TFieldDef::L("OK"), TFieldDef::M("NOTE")});
  TDbfTable t;
  t.Open(path);
  const QList<QVariantList> rows = {
      {1, QStringLiteral("Петров"), QDate(1980, 5, 6), 12.5, true, QStringLiteral("заметка")},
      {2, QStringLiteral("Иванов"), QVariant(), QVariant(), false, QVariant()},
      {3, QStringLiteral("Сидоров"), QDate(1990, 1, 1), -1, QVariant(), QVariant()},
  };
  for (const QVariantList& r : rows) {
    t.Append();
    // Values are set by field position, in the order the fields were created.
    for (int i = 0; i < r.size(); ++i) t.SetFieldValue(i, r[i]);
    t.Post();
  }
  TTagDef fam;
  fam.name = "FAM";
  fam.keyExpr = "FAM";
  TTagDef year;
  year.name = "Rich";
  year.keyExpr = "UNIQNUM";
  // "Rich" is a unique tag that holds only records with a positive SUMMA.
  year.forExpr = "SUMMA > 0";
  year.unique = true;
  t.CreateTags({fam, year});
  // Record 3 (Сидоров) is marked deleted after the tags are built. It still counts in "Записей: 3"
  // and is dumped with a "*" mark.
  t.GoTo(3);
  t.Delete();
  return path;
}

}  // namespace

TEST(TableCli, InfoShowsStructureCountAndTags) {
  QTemporaryDir dir;
  const QString path = MakeTable(dir);
  TCliResult r = RunCli({"table", "info", path});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // "NOTE M 10" is the width info reports for the memo field. The header line names the file type
  // and the language driver byte as they are written.
  for (const char* want : {"Записей: 3", "FAM        C  20", "SUMMA      N   8 2", "NOTE       M  10", "Rich",
                           "FOR SUMMA > 0", "UNIQUE", "dBASE III с memo (0x83)", "драйвер языка 0x65"})
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(want))) << want << "\n" << r.out.toStdString();

  r = RunCli({"--json", "table", "info", path});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(o["records"].toInt(), 3);
  EXPECT_EQ(o["fields"].toArray().size(), 6);
  // fields[3] is SUMMA and tags[1] is Rich, so the JSON lists fields and tags in the order they
  // were created.
  EXPECT_EQ(o["fields"].toArray()[3].toObject()["decimals"].toInt(), 2);
  EXPECT_EQ(o["tags"].toArray()[1].toObject()["for"].toString(), "SUMMA > 0");
  EXPECT_TRUE(o["tags"].toArray()[1].toObject()["unique"].toBool());
}

TEST(TableCli, DumpPrintsRecordsInOrderWithDeletedMarks) {
  QTemporaryDir dir;
  const QString path = MakeTable(dir);
  TCliResult r = RunCli({"table", "dump", path});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  // One header line plus all three records, the deleted one included.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "#\t*\tUNIQNUM\tFAM\tBORN\tSUMMA\tOK\tNOTE");
  // The columns are the record number, the deletion mark, then the fields. Dates print as
  // dd.MM.yyyy, numbers with their two decimals, and logicals as T.
  EXPECT_EQ(lines[1], QStringLiteral("1\t\t1\tПетров\t06.05.1980\t12.50\tT\tзаметка"));
  // An empty logical and an empty memo both print as empty columns.
  EXPECT_EQ(lines[3], QStringLiteral("3\t*\t3\tСидоров\t01.01.1990\t-1.00\t\t"));

  // The tag is asked for as "fam" and is found although it was named "FAM". Ordered by surname
  // (Иванов, Петров, Сидоров), record 2 comes first and the deleted record last.
  r = RunCli({"table", "dump", path, "--tag", "fam", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray recs = QJsonDocument::fromJson(r.out.toUtf8()).object()["records"].toArray();
  ASSERT_EQ(recs.size(), 3);
  EXPECT_EQ(recs[0].toObject()["recno"].toInt(), 2);
  EXPECT_EQ(recs[2].toObject()["deleted"].toBool(), true);
  const QJsonObject first = recs[0].toObject()["fields"].toObject();
  EXPECT_EQ(first["FAM"].toString(), QStringLiteral("Иванов"));
  EXPECT_TRUE(first["BORN"].isNull());
  // toBool(true) falls back to true, so this check fails if OK is missing instead of false.
  EXPECT_EQ(first["OK"].toBool(true), false);
  EXPECT_EQ(recs[1].toObject()["fields"].toObject()["SUMMA"].toDouble(), 12.5);

  // Without translation the cp866 bytes read as Windows text.
  r = RunCli({"table", "dump", path, "--no-oem"});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.contains(Text::FromAnsi(Text::ToOem(QStringLiteral("Петров")))));

  // Looking never changes the file.
  EXPECT_EQ(RunCli({"table", "dump", path}).out, RunCli({"table", "dump", path}).out);
}

TEST(TableCli, Errors) {
  QTemporaryDir dir;
  const QString path = MakeTable(dir);
  struct {
    QStringList args;
    int exitCode;
    const char* err;
  } cases[] = {
      {{"table", "dump", dir.filePath("none.dbf")}, 1, "не найден"},
      {{"table", "dump", path, "--tag", "NOSUCH"}, 1, "Тег NOSUCH не найден"},
      {{"table", "dump", path, "--oem", "--no-oem"}, 2, "несовместимы"},
      {{"table", "info"}, 2, "Не хватает аргументов"},
      {{"table", "info", dir.filePath("Persons.dbt")}, 1, "не является таблицей DBF"},
  };
  for (const auto& c : cases) {
    const TCliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
  }
}

// The memo line appears only for tables with a memo field, and tells
// whether the memo file is there.
TEST(TableCli, InfoTellsOfTheMemoFileOnlyWhenThereIsAMemoField) {
  // Fields come in both orders around the memo field. A single one-character field is the smallest
  // table.
  struct {
    const char* what;
    TFieldList fields;
    bool dropDbt;
    const char* memoLine;  // nullptr: no memo line
  } cases[] = {
      {"no memo field", {TFieldDef::C("FAM", 20), TFieldDef::N("SUMMA", 8, 2)}, false, nullptr},
      {"one character field", {TFieldDef::C("A", 1)}, false, nullptr},
      {"memo file present", {TFieldDef::C("FAM", 20), TFieldDef::M("NOTE")}, false, "Memo-файл: есть"},
      {"memo file gone", {TFieldDef::M("NOTE"), TFieldDef::C("FAM", 20)}, true, "Memo-файл: не найден"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("T.dbf");
    TDbfTable::Create(path, c.fields);
    if (c.dropDbt) {
      // QFile::remove fails if Create wrote no T.dbt, so this also checks that a memo field makes
      // a memo file.
      ASSERT_TRUE(QFile::remove(dir.filePath("T.dbt")));
    }
    const TCliResult r = RunCli({"table", "info", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    if (c.memoLine) {
      EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.memoLine))) << r.out.toStdString();
    } else {
      EXPECT_FALSE(r.out.contains(QStringLiteral("Memo-файл"))) << r.out.toStdString();
    }
    // info prints every field's name, with or without a memo line.
    for (const TFieldDef& f : c.fields) EXPECT_TRUE(r.out.contains(f.name)) << f.name.toStdString();
  }
}

// kvaris-cli statement rows (the paid and beginning-debt lists of the
// statement window) and earnings (monthly earnings of SZV-1/SZV-3) over a
// database made by kvaris-cli itself; what is stored is read back with
// python's dbfread and through the document that carries it.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "support/cli_runner.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

class RowsCli : public TCliBaseTest {
protected:
  // Only the test base is opened, and each test adds the persons and rows it needs.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenTestBase()); }
  // The live rows of a table, the fields named, as dbfread reads them.
  QStringList Dbf(const QString& table, const QString& fields) {
    // Reads the table file with python's dbfread instead of the program's own DBF code. cp866
    // decodes the Cyrillic, each live row becomes its named fields, trimmed and joined by spaces,
    // and the rows are sorted so the result does not depend on the order in the file.
    QProcess p;
    p.start("/usr/bin/python3", {"-c",
                                 "import sys, dbfread\n"
                                 "for r in dbfread.DBF(sys.argv[1], encoding='cp866'):\n"
                                 "    print(' '.join(str(r[f]).strip() for f in sys.argv[2].split(',')))\n",
                                 Table(table), fields});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // SkipEmptyParts drops the empty piece after the last newline.
    QStringList rows = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The sort is lexical: "12 300.0 0.0" comes before "2 1000.5 20.0", which is the order the
    // earnings expectations are written in.
    rows.sort();
    return rows;
  }
};

TEST_F(RowsCli, StatementListsAreEditedAsTheWindowEditsThem) {
  // Each step gives its expected exit code, an optional stderr line, and the sizes of the paid and
  // debt lists afterwards. On refused steps the sizes stay as they were.
  const struct {
    const char* name;
    QStringList args;
    int exitCode;
    const char* message;  // a line of stderr
    int paid, debt;       // rows of the two lists afterwards
  } steps[] = {
      {"a paid row of the statement year", {"add", "--list", "paid", "--set", "INSPART=100.50"}, 0, nullptr, 1, 0},
      {"a paid row of an earlier year", {"add", "--list", "paid", "--set", "YEAR=2002", "--set", "ACCPART=7"}, 0, nullptr, 2, 0},
      {"a debt row", {"add", "--list", "debt", "--set", "YEAR=2003", "--set", "INSPART=40"}, 0, nullptr, 2, 1},
      {"all amounts 0 are not kept", {"add", "--list", "paid", "--set", "YEAR=2003"}, 1,
       "Ошибка: Все суммы равны 0: запись не сохранена", 2, 1},
      {"a year outside individual information", {"add", "--list", "paid", "--set", "YEAR=2001", "--set", "INSPART=1"}, 1,
       "Ошибка: Год должен быть от 2002", 2, 1},
      {"one field of a row changes, the others stay", {"edit", "1", "--list", "paid", "--set", "INSPART=8"}, 0, nullptr, 2, 1},
      {"the third paid row of 2004 fills 2002-2004", {"add", "--list", "paid", "--set", "YEAR=2003", "--set", "ADDTARIF=3"},
       0, nullptr, 3, 1},
      {"no fourth paid row", {"add", "--list", "paid", "--set", "INSPART=1"}, 1,
       "Ошибка: В списке уже есть запись за каждый год", 3, 1},
      {"deleting declined", {"--no", "delete", "1", "--list", "debt"}, 1, nullptr, 3, 1},
      {"deleting", {"--yes", "delete", "1", "--list", "debt"}, 0, nullptr, 3, 0},
      {"a row that is not there", {"edit", "9", "--list", "paid", "--set", "INSPART=1"}, 2, "Нет записи с номером 9", 3, 0},
      {"a field that is not edited", {"add", "--list", "paid", "--set", "DUETYPE=x"}, 2, "Поле не редактируется: DUETYPE", 3, 0},
      {"a list that is not edited", {"add", "--list", "end", "--set", "INSPART=1"}, 2, nullptr, 3, 0},
  };
  for (const auto& s : steps) {
    QStringList args = s.args;
    QStringList global;
    // Moves a leading --yes or --no in front of "statement rows" as a global option. The rest of
    // the step follows, and every step gets --year 2004.
    while (!args.isEmpty() && args.first().startsWith("--") && (args.first() == "--yes" || args.first() == "--no"))
      global << args.takeFirst();
    const TCliResult r = Run(global + QStringList{"statement", "rows"} + args + QStringList{"--year", "2004"});
    // Code 1 marks refusals by the window's rules and a declined delete. Code 2 marks a missing
    // row, a field that is not edited and an unknown list.
    EXPECT_EQ(r.exitCode, s.exitCode) << s.name << "\n" << r.err.toStdString();
    if (s.message) {
      EXPECT_TRUE(r.err.contains(U(s.message))) << s.name << "\n" << r.err.toStdString();
    }
    // Each step is checked through the window's view of the statement, not through the command's
    // own output.
    const QJsonObject shown = Json(Run({"--json", "statement", "show", "--year", "2004"}));
    EXPECT_EQ(shown["paid"].toArray().size(), s.paid) << s.name;
    EXPECT_EQ(shown["begDebt"].toArray().size(), s.debt) << s.name;
  }
  const QJsonObject shown = Json(Run({"--json", "statement", "show", "--year", "2004"}));
  const QJsonArray paid = shown["paid"].toArray();
  ASSERT_EQ(paid.size(), 3);
  EXPECT_EQ(paid[0].toObject()["year"].toInt(), 2002);
  // "edit 1" changed the 2002 row, which is first by year but was added second. So row numbers
  // follow year order, and editing INSPART left ACCPART 7 in place.
  EXPECT_EQ(paid[0].toObject()["insPart"].toString(), "8.00") << "the first row in year order was edited";
  EXPECT_EQ(paid[0].toObject()["accPart"].toString(), "7.00");
  EXPECT_EQ(paid[2].toObject()["insPart"].toString(), "100.50");
  // The stored rows, as another program reads them.
  EXPECT_EQ(Dbf("OrgUnDue.dbf", "DUETYPE,YEAR,INSPART,ACCPART,ADDTARIF").filter(U("УПЛЧ")),
            (QStringList{U("УПЛЧ 2002 8.0 7.0 0.0"), U("УПЛЧ 2003 0.0 0.0 3.0"), U("УПЛЧ 2004 100.5 0.0 0.0")}));
  // The deleted debt row is no longer among the live rows dbfread returns.
  EXPECT_TRUE(Dbf("OrgUnDue.dbf", "DUETYPE").filter(U("ЗНЧЛ")).isEmpty());
}

TEST_F(RowsCli, MonthlyEarningsAreStoredAndCarriedBySzv3) {
  // The earnings belong to this mode-4 person of 2001.
  TCliResult r = Run({"person", "add", "--mode", "4", "--year", "2001", "--set", U("FAM=ИВАНОВ"), "--set",
                      U("NAME1=ИВАН"), "--set", "PFNUM=11223344595"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const struct {
    QStringList args;
    int exitCode;
    const char* message;
    QStringList stored;  // MONTHNO SUM SUMDIS afterwards
  } steps[] = {
      {{"--month", "2", "--sum", "1000,50", "--sumdis", "20"}, 0, nullptr, {"2 1000.5 20.0"}},
      {{"--month", "12", "--sum", "300"}, 0, nullptr, {"12 300.0 0.0", "2 1000.5 20.0"}},
      {{"--month", "2", "--sumdis", "0"}, 0, nullptr, {"12 300.0 0.0", "2 1000.5 0.0"}},
      {{"--month", "13", "--sum", "1"}, 1, "Ошибка: Номер месяца должен быть от 1 до 12", {"12 300.0 0.0", "2 1000.5 0.0"}},
      {{"--month", "3", "--sum", "-5"}, 1, "Ошибка: Суммы не могут быть отрицательными", {"12 300.0 0.0", "2 1000.5 0.0"}},
      {{"--month", "3", "--sum", "abc"}, 2, nullptr, {"12 300.0 0.0", "2 1000.5 0.0"}},
      {{"--month", "12", "--sum", "0"}, 0, nullptr, {"2 1000.5 0.0"}},
  };
  for (const auto& s : steps) {
    r = Run(QStringList{"earnings", "set", "11223344595", "--year", "2001"} + s.args);
    EXPECT_EQ(r.exitCode, s.exitCode) << s.args.join(' ').toStdString() << "\n" << r.err.toStdString();
    if (s.message) {
      EXPECT_TRUE(r.err.contains(U(s.message))) << r.err.toStdString();
    }
    // Pays.dbf is read back after every step, so a refused step must leave the stored rows
    // unchanged.
    EXPECT_EQ(Dbf("Pays.dbf", "MonthNo,Sum,SumDis"), s.stored) << s.args.join(' ').toStdString();
  }
  r = Run({"--json", "earnings", "list", "11223344595", "--year", "2001"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray months = Json(r)["earnings"].toArray();
  ASSERT_EQ(months.size(), 1);
  // The list prints sums with two decimals, while dbfread reads the stored value as 1000.5.
  EXPECT_EQ(months[0].toObject()["sum"].toString(), "1000.50");
  // The first quarter's SZV-3 carries February's earnings.
  r = Run({"doc", "show", "--person", "11223344595", "--mode", "4", "--year", "2001", "--quarter", "1", "--records"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("1000.50")) << r.out.toStdString();
}

}  // namespace

// kvaris-cli stage mass and dues mass over a database made by kvaris-cli
// itself, the list filtered to two of three persons; the tables are read
// back with python's dbfread.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "support/cli_runner.h"

namespace {
// Builds a QString from a UTF-8 literal, for the Cyrillic values and messages.
QString U(const char* s) { return QString::fromUtf8(s); }

// Adds three persons for year 2005, then sets the list to the first and the third. Every mass
// operation below must touch only those two.
class MassCli : public TCliBaseTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenTestBase());
    const char* people[][2] = {{"АНДРЕЕВ", "11223344595"}, {"БОРИСОВ", "12345678964"}, {"ВАСИЛЬЕВ", "10020030030"}};
    for (const auto& p : people) {
      const TCliResult r = Run({"person", "add", "--mode", "5", "--year", "2005", "--set", U("FAM=") + U(p[0]),
                                "--set", U("NAME1=ИВАН"), "--set", U("PFNUM=") + p[1]});
      ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // The list: the first and the third person.
    const TCliResult f = Run({"person", "filter", "set", "--selected", "11223344595,10020030030"});
    ASSERT_EQ(f.exitCode, 0) << f.err.toStdString();
  }
  // Puts --json first and --year 2005 last, so every mass run works on the year the persons were
  // added for.
  TCliResult Mass(const QStringList& args) { return Run(QStringList{"--json"} + args + QStringList{"--year", "2005"}); }
  // The surname owning each live row of a table ("SURNAME field=value"),
  // as dbfread reads PersInf.dbf and the table.
  QStringList Rows(const QString& table, const QString& field) {
    // Runs python3 with dbfread to map each UNIQNUM of PersInf.dbf to its stripped surname. For
    // each row of the given table it prints "SURNAME field=value", using the owner from UNIQLEV1,
    // or '?' if no person has that key. The lines come back sorted. dbfread skips deleted records
    // by default, so only live rows are listed. The run waits at most 60 seconds.
    QProcess p;
    p.start("/usr/bin/python3",
            {"-c",
             "import sys, dbfread\n"
             "names = {int(r['UNIQNUM']): r['FAM'].strip() for r in dbfread.DBF(sys.argv[1], encoding='cp866')}\n"
             "rows = []\n"
             "for r in dbfread.DBF(sys.argv[2], encoding='cp866'):\n"
             "    rows.append('%s %s=%s' % (names.get(int(r['UNIQLEV1']), '?'), sys.argv[3], str(r[sys.argv[3]]).strip()))\n"
             "print('\\n'.join(sorted(rows)))\n",
             Table("PersInf.dbf"), Table(table), field});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
};

// Periods are added, then changed, then deleted, and after each step the table is read back
// through dbfread.
TEST_F(MassCli, PeriodsAreAddedChangedAndDeletedForTheListedPersonsOnly) {
  TCliResult r = Mass({"--yes", "stage", "mass", "--how", "add", "--set", "PER_BEGIN=01.07.2005", "--set",
                       "PER_END=31.12.2005", "--set", U("TER_COND=РКС")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // persons and listed both count the two selected persons, not all three.
  EXPECT_EQ(Json(r)["persons"].toInt(), 2);
  EXPECT_EQ(Json(r)["listed"].toInt(), 2);
  EXPECT_TRUE(r.err.contains(U("Операция успешно завершена"))) << r.err.toStdString();
  EXPECT_EQ(Rows("Stage.dbf", "TER_COND"), (QStringList{U("АНДРЕЕВ TER_COND=РКС"), U("ВАСИЛЬЕВ TER_COND=РКС")}));

  // Each listed person has the single period from the add step, so --only-if-single changes both.
  r = Mass({"--yes", "stage", "mass", "--how", "change", "--only-if-single", "--set", "TER_COND=МКС"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(Rows("Stage.dbf", "TER_COND"), (QStringList{U("АНДРЕЕВ TER_COND=МКС"), U("ВАСИЛЬЕВ TER_COND=МКС")}));

  r = Mass({"--yes", "stage", "mass", "--how", "delete"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The third person never had a period, so deleting the listed persons' periods leaves no live
  // rows.
  EXPECT_TRUE(Rows("Stage.dbf", "TER_COND").isEmpty());
}

TEST_F(MassCli, ContributionsAreSetForTheListedPersonsOnly) {
  // ACCUMPART is given with a decimal comma, and dbfread reads it back as 10.5.
  const TCliResult r = Mass({"--yes", "dues", "mass", "--set", "ACCUMPART=10,50", "--set", U("DOPCODE=АВИА")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(Json(r)["persons"].toInt(), 2);
  // The warning about replacing the contributions is still written to stderr when --yes answers
  // it.
  EXPECT_TRUE(r.err.contains(U("Данные о страховых взносах всех выбранных сотрудников будут заменены")));
  const QStringList rows = Rows("PersDue.dbf", "ACCUMPART");
  EXPECT_TRUE(rows.contains(U("АНДРЕЕВ ACCUMPART=10.5"))) << rows.join('|').toStdString();
  EXPECT_TRUE(rows.contains(U("ВАСИЛЬЕВ ACCUMPART=10.5"))) << rows.join('|').toStdString();
  EXPECT_FALSE(rows.contains(U("БОРИСОВ ACCUMPART=10.5"))) << "outside the list";
  // Two rows must contain "DOPCODE=1" after DOPCODE was set to "АВИА".
  EXPECT_EQ(Rows("PersDue.dbf", "DOPCODE").filter("DOPCODE=1").size(), 2);
}

// A seed run first gives each listed person one period. Every case must then leave the PER_BEGIN
// rows exactly as they were. Refusals give code 1: the --no answer, and a date outside the 2005
// reporting period. Usage errors give code 2: an unknown --how, a field that cannot be changed,
// --only-if-single with delete, and dues mass without --set.
TEST_F(MassCli, RefusalsAndUsageErrorsChangeNothing) {
  const struct {
    QStringList args;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"--no", "stage", "mass", "--how", "delete"}, 1, nullptr},
      {{"--yes", "stage", "mass", "--how", "move"}, 2, nullptr},
      {{"--yes", "stage", "mass", "--how", "add", "--set", U("ORGAN=ЗАВОД")}, 2, "Поле не корректируется: ORGAN"},
      {{"--yes", "stage", "mass", "--how", "add", "--set", "PER_BEGIN=01.01.2009"}, 1,
       "Ошибка: Дата начала не должна выходить за рамки отч. периода !"},
      {{"--yes", "stage", "mass", "--how", "delete", "--only-if-single"}, 2, nullptr},
      {{"--yes", "dues", "mass"}, 2, "Не заданы значения полей (--set)"},
  };
  const TCliResult seed = Mass({"--yes", "stage", "mass", "--how", "add", "--set", "PER_BEGIN=01.07.2005"});
  ASSERT_EQ(seed.exitCode, 0) << seed.err.toStdString();
  const QStringList before = Rows("Stage.dbf", "PER_BEGIN");
  ASSERT_EQ(before.size(), 2);
  for (const auto& c : cases) {
    const TCliResult r = Mass(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
    // A null message means only the exit code and the unchanged table are checked.
    if (c.message) {
      EXPECT_TRUE(r.err.contains(U(c.message))) << r.err.toStdString();
    }
    EXPECT_EQ(Rows("Stage.dbf", "PER_BEGIN"), before) << c.args.join(' ').toStdString();
  }
}

}  // namespace

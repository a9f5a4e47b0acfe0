// kvaris-cli stage and dues over a database made by kvaris-cli itself: the
// entry window's rules and messages, the person's save, and person show.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/cli_runner.h"

namespace {
// U reads a narrow literal as UTF-8, so Cyrillic values and messages compare with the CLI's
// output.
QString U(const char* s) { return QString::fromUtf8(s); }

// Each test starts with one mode 5 person for 2005. Stage wraps a stage command with --yes, so any
// question is answered, and with --year 2005. Show reads "person show 1" as JSON and gives back
// its object for the stage, stageTotals and dues arrays.
class StageCli : public TCliBaseTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenTestBase());
    const TCliResult r = Run({"person", "add", "--mode", "5", "--year", "2005", "--set", U("FAM=ИВАНОВ"), "--set",
                              U("NAME1=ИВАН"), "--set", "PFNUM=11223344595"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }

  TCliResult Stage(const QStringList& args) {
    return Run(QStringList{"--yes", "stage"} + args + QStringList{"--year", "2005"});
  }
  QJsonObject Show() {
    const TCliResult r = Run({"--json", "person", "show", "1", "--year", "2005"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
  }
};

TEST_F(StageCli, StepsOfTheTabAgreeWithTheWindow) {
  struct TStep {
    const char* name;
    QStringList args;
    int exitCode;
    const char* message;  // a line of stderr
    int rows;             // periods listed afterwards
  };
  // The steps run in order, and each one acts on the rows left by the steps before it. "rows" is
  // the length of the card's stage array after the step. For example, the delete of northern
  // period 2 takes the count from 3 to 1, because its additional line goes with it.
  const TStep steps[] = {
      {"a main period on the proposed year, cut at June", {"add", "1", "--set", "PER_END=30.06.2005"}, 0, nullptr, 1},
      {"the rest of the year is proposed", {"add", "1", "--set", U("TER_COND=РКС"), "--set", "REGKOEF=1,5"}, 0, nullptr, 2},
      {"an additional line under a period without preference",
       {"add", "1", "--additional", "1", "--set", "SPEC_COND=27-3"}, 1,
       "Ошибка: Дополнительная запись может быть введена \rтолько при наличии льготы в основном стаже!", 2},
      {"an additional line under the northern period", {"add", "1", "--additional", "2", "--set", "SPEC_COND=27-3"}, 0,
       nullptr, 3},
      {"the same code as the main period", {"add", "1", "--additional", "2", "--set", U("TER_COND=РКС")}, 1,
       "Ошибка:  Совпадение тер. условий в осн. и доп. записи !", 3},
      {"an end before the begin", {"edit", "1", "1", "--set", "PER_END=31.12.2004"}, 1,
       "Ошибка:  Неправильно введен период !", 3},
      {"a rate out of range", {"edit", "1", "1", "--set", U("WRK_RSN=28-СМ"), "--set", "WRK_INFO3=2,5"}, 1,
       "Ошибка:  Ставка должна быть числом от 0,1 до 2,00", 3},
      {"an overlap is warned of and saved", {"edit", "1", "1", "--set", "PER_END=01.07.2005"}, 0,
       "Предупреждение: Пересечение периодов стажа", 3},
      {"the northern period goes with its line", {"delete", "1", "2"}, 0, nullptr, 1},
      {"a row that does not exist", {"delete", "1", "5"}, 2, nullptr, 1},
  };
  for (const TStep& s : steps) {
    const TCliResult r = Stage(s.args);
    EXPECT_EQ(r.exitCode, s.exitCode) << s.name << ": " << r.err.toStdString();
    if (s.message) {
      // The console shows a line break of a message as a space.
      QString expected = U(s.message);
      // Either the message as written, or the same text with '\r' turned into a space, is
      // accepted.
      EXPECT_TRUE(r.err.contains(expected) || r.err.contains(expected.replace('\r', ' ')))
          << s.name << ": " << r.err.toStdString();
    }
    EXPECT_EQ(Show()["stage"].toArray().size(), s.rows) << s.name;
  }
  // Only the first period is left, with its end moved to 01.07.2005 by the overlap step.
  if (steps[0].exitCode == 0) {
    const QJsonArray rows = Show()["stage"].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["PER_BEGIN"].toString(), "01.01.2005");
    EXPECT_EQ(rows[0].toObject()["PER_END"].toString(), "01.07.2005");
  }
}

TEST_F(StageCli, TotalsOfPersonShow) {
  // 01.01–30.06.2005 under РКС gives 6 months. The period from 01.09.2005 with no end runs to 31
  // December, 4 months more.
  ASSERT_EQ(Stage({"add", "1", "--set", "PER_END=30.06.2005", "--set", U("TER_COND=РКС"), "--set", "REGKOEF=1,2"}).exitCode, 0);
  ASSERT_EQ(Stage({"add", "1", "--set", "PER_BEGIN=01.09.2005"}).exitCode, 0);
  const QJsonArray totals = Show()["stageTotals"].toArray();
  ASSERT_EQ(totals.size(), 2);
  // Two periods with a gap: six months, then four months to 31 December.
  EXPECT_EQ(totals[0].toObject(), (QJsonObject{{"kind", "total"}, {"years", 0}, {"months", 10}, {"days", 0}}));
  // The per-code total counts only the periods under that code, so РКС shows 6 of the 10 months.
  EXPECT_EQ(totals[1].toObject(),
            (QJsonObject{{"kind", "TER_COND"}, {"code", U("РКС")}, {"years", 0}, {"months", 6}, {"days", 0}}));
}

TEST_F(StageCli, ContributionsKeepKopecksAndTheirRules) {
  struct TStep {
    const char* name;
    QStringList sets;
    int exitCode;
    const char* insur;
    const char* prevIns;
    const char* message;
  };
  // The steps run in order against the one dues row of person 1. A refused step must leave the
  // sums exactly as the step before saved them.
  const TStep steps[] = {
      {"sums with kopecks", {"INSURPART=1000.57", "PrevIns=10.01", "CATCODE=НР"}, 0, "1000.57", "10.01", nullptr},
      {"months out of range", {"M_WORKDIS=13"}, 1, "1000.57", "10.01",
       "Ошибка: Месяцев по временной нетрудоспособности: допустимо от 0 до 12"},
      {"incapacity without periods", {"M_WORKDIS=1"}, 1, "1000.57", "10.01", nullptr},
      {"clearing the sums clears the earlier amounts", {"INSURPART=0"}, 0, "0.00", "0.00", nullptr},
  };
  for (const TStep& s : steps) {
    QStringList args{"dues", "set", "1", "--year", "2005"};
    for (const QString& set : s.sets) args << "--set" << set;
    const TCliResult r = Run(args);
    EXPECT_EQ(r.exitCode, s.exitCode) << s.name << ": " << r.err.toStdString();
    if (s.message) {
      EXPECT_TRUE(r.err.contains(U(s.message))) << s.name << ": " << r.err.toStdString();
    }
    const QJsonArray dues = Show()["dues"].toArray();
    ASSERT_EQ(dues.size(), 1) << s.name;
    EXPECT_EQ(dues[0].toObject()["INSURPART"].toString(), s.insur) << s.name;
    EXPECT_EQ(dues[0].toObject()["PrevIns"].toString(), s.prevIns) << s.name;
  }
}

}  // namespace

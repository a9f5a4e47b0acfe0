// The auto-correction of work before registration: impossible years,
// normalised employer names and professions, and periods of one employer
// gathered under one employer row.
#include "dues/pre_registration_fix.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QMap>

#include "platform/dbf/dbf_table.h"
#include "support/temp_database.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

TEST(PreRegistrationFix, YearsOutsideTheCenturyComeBack) {
  const struct {
    int in, out;
  } cases[] = {
      {20520201, 19520201},  // typed as 52 and read as 2052
      {20110101, 19110101},  // first year after the limit
      {20101231, 20101231},  // the limit stays
      {18990101, 18990101},  // the lower limit stays
      {18500315, 19500315},  // before it
      {19991231, 19991231},
      {0, 0},  // no date
  };
  for (const auto& c : cases) EXPECT_EQ(TPreRegistrationFix::FixYear(c.in), c.out) << c.in;
}

TEST(PreRegistrationFix, GroupKeyIgnoresCaseBlanksAndQuotes) {
  EXPECT_EQ(TPreRegistrationFix::GroupKey("ООО \"Ромашка\"", "РАБОТА"),
            TPreRegistrationFix::GroupKey("ооо   'РОМАШКА' ", "работа "));
  EXPECT_NE(TPreRegistrationFix::GroupKey("РОМАШКА", "РАБОТА"), TPreRegistrationFix::GroupKey("РОМАШКА", "УЧЕБА"));
}

// One person's employers and periods written straight into the tables.
class PreRegistrationFixTest : public ::testing::Test {
protected:
  void SetUp() override { person = db.AddPersons(1)[0]; }

  void Employer(qint64 key, const QString& organ, const QString& act = QStringLiteral("РАБОТА")) {
    TDbfTable t;
    t.Open(db.OrgFolder() + "ConvOrg.dbf");
    t.Append();
    t.SetNumber("UNIQNUM", double(key));
    t.SetNumber("UNIQLEV1", double(person));
    t.SetString("ORGAN", organ);
    t.SetString("ACTCODE", act);
    t.Post();
  }
  void Period(qint64 key, qint64 employer, QDate begin, QDate end, const QString& craft = QString()) {
    TDbfTable t;
    t.Open(db.OrgFolder() + "convstg.dbf");
    t.Append();
    t.SetNumber("UNIQNUM", double(key));
    t.SetNumber("UNIQLEV1", double(employer));
    t.SetDate("PER_BEGIN", begin);
    t.SetDate("PER_END", end);
    t.SetString("CRAFT", craft);
    t.Post();
  }
  // Employer text of each period: "key:ORGAN/ACTCODE".
  QMap<qint64, QString> Groups() {
    QMap<qint64, QString> employers, out;
    TDbfTable org, stg;
    org.Open(db.OrgFolder() + "ConvOrg.dbf", TOpenMode::Shared, true);
    for (org.First(); !org.Eof(); org.Next())
      employers.insert(org.GetInt("UNIQNUM"),
                       QStringLiteral("%1:%2/%3").arg(org.GetInt("UNIQNUM")).arg(org.GetString("ORGAN").trimmed(),
                                                                                 org.GetString("ACTCODE").trimmed()));
    stg.Open(db.OrgFolder() + "convstg.dbf", TOpenMode::Shared, true);
    for (stg.First(); !stg.Eof(); stg.Next()) out.insert(stg.GetInt("UNIQNUM"), employers.value(stg.GetInt("UNIQLEV1")));
    return out;
  }
  int Employers() {
    TDbfTable org;
    org.Open(db.OrgFolder() + "ConvOrg.dbf", TOpenMode::Shared, true);
    int n = 0;
    for (org.First(); !org.Eof(); org.Next()) ++n;
    return n;
  }

  TTempDatabase db;
  qint64 person = 0;
};

TEST_F(PreRegistrationFixTest, OneEmployerWrittenTwoWaysEndsInOneGroupWithItsYearsMended) {
  Employer(20, "ооо  ромашка");
  Employer(21, "ООО РОМАШКА");
  Employer(22, "ШАХТА", "РАБОТА");
  Period(30, 20, QDate(2052, 2, 1), QDate(1955, 3, 31), "инженер");
  Period(31, 21, QDate(1960, 1, 1), QDate(1965, 12, 31));
  Period(32, 22, QDate(1970, 1, 1), QDate(1975, 12, 31));

  ASSERT_TRUE(TPreRegistrationFix(db.Box()).Person(person, true, true))
      << db.Io().Texts("error").join('\n').toStdString();
  const QMap<qint64, QString> g = Groups();
  ASSERT_EQ(g.size(), 3);
  EXPECT_EQ(g[30], g[31]);
  EXPECT_TRUE(g[30].endsWith(":ООО РОМАШКА/РАБОТА")) << g[30].toStdString();
  EXPECT_EQ(g[32], "22:ШАХТА/РАБОТА");
  EXPECT_EQ(Employers(), 2);  // the emptied employer row is gone

  TDbfTable t;
  t.Open(db.OrgFolder() + "convstg.dbf", TOpenMode::Shared, true);
  ASSERT_TRUE(t.Locate("UNIQNUM", 30));
  EXPECT_EQ(t.GetDate("PER_BEGIN"), QDate(1952, 2, 1));
  EXPECT_EQ(t.GetDate("PER_END"), QDate(1955, 3, 31));
  EXPECT_EQ(t.GetString("CRAFT").trimmed(), "ИНЖЕНЕР");

  // A second run finds nothing to do.
  EXPECT_FALSE(TPreRegistrationFix(db.Box()).Person(person, true, true));
  EXPECT_EQ(Groups(), g);
}

TEST_F(PreRegistrationFixTest, OptionsDoOnlyTheirOwnPart) {
  Employer(20, "Ромашка");
  Employer(21, "РОМАШКА");
  Employer(22, "РОМАШКА", "УЧЕБА");  // another activity stays apart
  Period(30, 20, QDate(1960, 1, 1), QDate(2062, 12, 31));
  Period(31, 21, QDate(1970, 1, 1), QDate(1975, 12, 31));
  Period(32, 22, QDate(1976, 1, 1), QDate(1977, 12, 31));

  // Regrouping alone joins the first two and leaves the year alone.
  ASSERT_TRUE(TPreRegistrationFix(db.Box()).Person(person, true, false));
  QMap<qint64, QString> g = Groups();
  EXPECT_EQ(g[30], g[31]);
  EXPECT_NE(g[31], g[32]);
  {
    TDbfTable t;
    t.Open(db.OrgFolder() + "convstg.dbf", TOpenMode::Shared, true);
    ASSERT_TRUE(t.Locate("UNIQNUM", 30));
    EXPECT_EQ(t.GetDate("PER_END"), QDate(2062, 12, 31));
  }
  // Correction alone mends the year and the name (the employer row follows
  // the mended name).
  ASSERT_TRUE(TPreRegistrationFix(db.Box()).Person(person, false, true));
  TDbfTable t;
  t.Open(db.OrgFolder() + "convstg.dbf", TOpenMode::Shared, true);
  ASSERT_TRUE(t.Locate("UNIQNUM", 30));
  EXPECT_EQ(t.GetDate("PER_END"), QDate(1962, 12, 31));
  EXPECT_FALSE(TPreRegistrationFix(db.Box()).Person(person, true, true));
}

TEST_F(PreRegistrationFixTest, APersonWithoutSuchWorkIsLeftAlone) {
  EXPECT_FALSE(TPreRegistrationFix(db.Box()).Person(person, true, true));
  EXPECT_EQ(Employers(), 0);
}

}  // namespace

// The auto-correction with every step plugged in: a wrong completeness
// mark is recomputed and its person marked, work before registration is
// repaired, and a second run finds nothing left to do.
#include "workspace/auto_correct_run.h"

#include <gtest/gtest.h>

#include <QDate>

#include "codes/clock.h"
#include "platform/dbf/dbf_table.h"
#include "support/temp_database.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

TEST(AutoCorrectRun, EveryOptionRunsAndASecondRunChangesNothing) {
  TClockPin pin(QDate(2010, 6, 15));
  TTempDatabase db(3);
  const QString org = db.OrgFolder();
  {
    // A mark claiming every year complete, and a pre-registration period
    // dated a century late.
    TDbfTable p;
    p.Open(org + "PersInf.dbf");
    ASSERT_TRUE(p.Locate("UNIQNUM", 2));
    p.Edit();
    p.SetString("FULLINFSET", QString(32, 'F'));
    p.Post();
    TDbfTable o;
    o.Open(org + "ConvOrg.dbf");
    o.Append();
    o.SetNumber("UNIQNUM", 40);
    o.SetNumber("UNIQLEV1", 3);
    o.SetString("ORGAN", "завод");
    o.Post();
    TDbfTable s;
    s.Open(org + "convstg.dbf");
    s.Append();
    s.SetNumber("UNIQNUM", 41);
    s.SetNumber("UNIQLEV1", 40);
    s.SetDate("PER_BEGIN", QDate(2052, 2, 1));
    s.SetDate("PER_END", QDate(1960, 1, 31));
    s.Post();
  }
  TRecoverReport report;
  ASSERT_TRUE(Workspace::RunAutoCorrect(db.Box(), TRecoverOptions(), &report))
      << db.Io().Texts("error").join('\n').toStdString();
  EXPECT_TRUE(report.notDone.isEmpty());
  EXPECT_GE(report.completenessChanged, 1);
  EXPECT_EQ(report.preRegistrationCorrected, 1);
  QSet<qint64> marked;
  for (const auto& m : db.Box().Marks().Items()) marked.insert(m.uniqNum);
  EXPECT_TRUE(marked.contains(2));
  EXPECT_TRUE(marked.contains(3));
  {
    TDbfTable p;
    p.Open(org + "PersInf.dbf", TOpenMode::Shared, true);
    ASSERT_TRUE(p.Locate("UNIQNUM", 2));
    EXPECT_NE(p.GetString("FULLINFSET"), QString(32, 'F'));
    TDbfTable s;
    s.Open(org + "convstg.dbf", TOpenMode::Shared, true);
    ASSERT_TRUE(s.Locate("UNIQNUM", 41));
    EXPECT_EQ(s.GetDate("PER_BEGIN"), QDate(1952, 2, 1));
  }
  // The work mode and year are as they were.
  EXPECT_EQ(db.Box().ReportYear(), db.Box().Cfg().ReportYear);

  TRecoverReport again;
  ASSERT_TRUE(Workspace::RunAutoCorrect(db.Box(), TRecoverOptions(), &again));
  EXPECT_EQ(again.completenessChanged, 0);
  EXPECT_EQ(again.preRegistrationCorrected, 0);
  EXPECT_EQ(again.addressesCorrected, 0);
  EXPECT_EQ(again.personsMarked, 0);
}

}  // namespace

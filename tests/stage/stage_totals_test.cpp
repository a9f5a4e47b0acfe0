/*
 * Checks the stage totals that StageCalc::Compute builds from work periods under its two methods:
 * 1, which counts by runs, and 2, which counts by rows. Each test writes its periods as short TP
 * literals. Rows turns them into TStageRow records, giving main rows consecutive keys and tying
 * each type-1 row to the main row before it. The expected totals read as years, months and days,
 * two digits each, so one whole year is 10000 and six months is 600.
 */
#include "stage/stage_totals.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One period in literal form; the defaults make it work at one organisation, so most cases give
// only their dates.
struct TP {
  int begin, end;
  QString organ = "ЗАВОД";
  QString act = "РАБОТА";
  QString basis = "";
  int calc = 0;  // packed calculated length
  QString ter = "", spec = "", wrk = "";
  int wrkMonthsDays = 0;  // months*100 + days of service
  int type = 0;
};

std::vector<TStageRow> Rows(const std::vector<TP>& ps) {
  std::vector<TStageRow> rows;
  qint64 key = 1;
  for (const TP& p : ps) {
    TStageRow r;
    // Main rows take keys 1, 2, 3 and so on; a type-1 row gets no key and points through mainKey
    // at the last key handed out, which is the main row before it, or 0 if it comes first.
    r.uniqNum = p.type == 1 ? 0 : key++;
    r.mainKey = p.type == 1 ? key - 1 : 0;
    r.stageType = p.type;
    r.perBegin = p.begin;
    r.perEnd = p.end;
    r.organ = p.organ;
    r.actCode = p.act;
    r.stgRsn = p.basis;
    // For example, 10210 splits into stgInfo0 1, stgInfo1 2 and stgInfo2 10.
    r.stgInfo0 = p.calc / 10000;
    r.stgInfo1 = p.calc / 100 % 100;
    r.stgInfo2 = p.calc % 100;
    r.terCond = p.ter;
    r.specCond = p.spec;
    r.wrkRsn = p.wrk;
    // For example, 305 becomes wrkInfo1 3 and wrkInfo2 5.
    r.wrkInfo1 = p.wrkMonthsDays / 100;
    r.wrkInfo2 = p.wrkMonthsDays % 100;
    rows.push_back(r);
  }
  return rows;
}

struct TCase {
  const char* name;
  std::vector<TP> periods;
  int runs;  // total in the run-based variant
  int rows;  // total in the row-based variant
};

TEST(StageTotals, TotalOfBothVariants) {
  const TCase cases[] = {
      {"one whole year", {{19950101, 19951231}}, 10000, 10000},
      {"a last run to 30 June", {{19950101, 19950630}}, 529, 600},
      {"a run to 30 June closed by a gap", {{19950101, 19950630}, {19950901, 19950930}}, 629, 700},
      {"two halves of one organisation are one run", {{19950101, 19950630}, {19950701, 19951231}}, 10000, 10000},
      {"a season counts whole calendar years", {{19950501, 19960930, "ЗАВОД", "РАБОТА", "СЕЗОН"}}, 20000, 20000},
      {"a sentence counts its calculated length",
       {{19950101, 19991231, "ИТК", "РАБОТА", "УИК104", 10210}}, 10209, 10210},
      {"a single day", {{19950315, 19950315}, {19950601, 19950630}}, 100, 101},
      {"study is no work: no day more", {{19950101, 19950630, "ВУЗ", "УЧЕБА"}, {19950901, 19950930}}, 628, 629},
      // Days shared by two periods count once.
      {"a period inside another", {{19950101, 19951231}, {19950301, 19950430}}, 10000, 10000},
      {"overlapping periods of two organisations",
       {{19950101, 19950630, "А"}, {19950401, 19951231, "Б"}}, 10000, 10000},
      {"the same period twice", {{19950101, 19951231, "А"}, {19950101, 19951231, "Б"}}, 10000, 10000},
      // A day-31 end carries into the next month already.
      {"to 31 May closed by a gap", {{19950101, 19950531}, {19950901, 19950930}}, 529, 600},
  };
  // Both methods run on the same rows, and the streamed name says which case failed; the methods
  // part, for example, at a run ending 30 June, which gives 529 by runs and 600 by rows.
  for (const TCase& c : cases) {
    const auto rows = Rows(c.periods);
    EXPECT_EQ(StageCalc::Compute(rows, {1}).total, c.runs) << c.name << " (runs)";
    EXPECT_EQ(StageCalc::Compute(rows, {2}).total, c.rows) << c.name << " (rows)";
  }
}

// Codes keep the order they first appear in and get the same totals under both methods; the type-1
// row adds 27-2 for its main row's dates, and ИТС totals its months and days rather than July to
// December.
TEST(StageTotals, CodesInOrderOfFirstAppearance) {
  const auto rows = Rows({
      {19950101, 19950630, "ЗАВОД", "РАБОТА", "", 0, "РКС", "27-1"},
      {19950101, 19950630, "ЗАВОД", "РАБОТА", "", 0, "", "27-2", "", 0, 1},
      {19950701, 19951231, "ЗАВОД", "РАБОТА", "", 0, "РКС", "", "ИТС", 305},
      {19960101, 19960630, "ШАХТА", "РАБОТА", "", 0, "МКС", "27-1"},
  });
  for (int method : {1, 2}) {
    const TStageTotals t = StageCalc::Compute(rows, {method});
    ASSERT_EQ(t.ter.size(), 2u) << method;
    EXPECT_EQ(t.ter[0].code, "РКС");
    EXPECT_EQ(t.ter[0].total, 10000) << method;  // two halves of one organisation
    EXPECT_EQ(t.ter[1].code, "МКС");
    EXPECT_EQ(t.ter[1].total, 600) << method;
    ASSERT_EQ(t.spec.size(), 2u) << method;
    EXPECT_EQ(t.spec[0].code, "27-1");
    EXPECT_EQ(t.spec[0].total, 10000) << method;  // two half years with a gap
    EXPECT_EQ(t.spec[1].code, "27-2");
    EXPECT_EQ(t.spec[1].total, 600) << method;
    ASSERT_EQ(t.wrk.size(), 1u) << method;
    EXPECT_EQ(t.wrk[0].code, "ИТС");
    EXPECT_EQ(t.wrk[0].total, 305) << method;  // its months and days, not its dates
  }
}

// The deleted second year and the row dated 0 to 0 add nothing; no rows at all give a default
// TStageTotals.
TEST(StageTotals, DeletedAndUndatedRowsCountNothing) {
  auto rows = Rows({{19950101, 19951231}, {19960101, 19961231}, {0, 0}});
  rows[1].deleted = true;
  EXPECT_EQ(StageCalc::Compute(rows, {1}).total, 10000);
  EXPECT_EQ(StageCalc::Compute({}, {1}), TStageTotals{});
}

// The option's second member makes periods with empty organisation and activity count as work: on,
// it gives the 700 of the work case above; off, it gives 628.
TEST(StageTotals, PeriodsWithoutActivityCountAsWorkWhenAsked) {
  auto rows = Rows({{20050101, 20050630, "", ""}, {20050901, 20050930, "", ""}});
  EXPECT_EQ(StageCalc::Compute(rows, {2, false}).total, 628);
  EXPECT_EQ(StageCalc::Compute(rows, {2, true}).total, 700);
}

}  // namespace

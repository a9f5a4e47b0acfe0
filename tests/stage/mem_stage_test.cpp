/*
 * Exercises TMemStage, the in-memory list of one person's stage rows: main periods, and additional
 * lines with stageType 1 that name their period through mainKey. The static FreeInterval and
 * Overlaps work on plain row vectors. Edits go through a pending row opened by BeginEdit,
 * BeginAppend or BeginAppendAdditional and closed by Post or Cancel. Load and Post keep each
 * period's lines right after it, and MarkDeleted flags a period together with its lines.
 */
#include "stage/mem_stage.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

constexpr int kYear = 2005;

// A main period in the test year; mains are told apart by uniqNum, which Extra's mainKey and the
// overlap results refer to.
TStageRow Main(qint64 key, int begin, int end) {
  TStageRow r;
  r.uniqNum = key;
  r.uniqLev1 = 7;
  r.infoYear = kYear;
  r.perBegin = begin;
  r.perEnd = end;
  return r;
}

TStageRow Extra(qint64 mainKey, int begin, int end, const QString& spec) {
  // uniqNum 0: a line is tied to its period only through mainKey, and the tests give it the same
  // dates as that period.
  TStageRow r = Main(0, begin, end);
  r.stageType = 1;
  r.mainKey = mainKey;
  r.specCond = spec;
  return r;
}

TEST(MemStage, FreeIntervalOfTheYear) {
  struct TCase {
    const char* name;
    std::vector<std::pair<int, int>> periods;
    std::optional<TFreeInterval> expected;
  };
  // FreeInterval returns the earliest uncovered stretch of the year, clipped to 1 January and 31
  // December, or nullopt when the rows cover every day. Periods reaching into neighbouring years
  // count only for their days in kYear, and nested periods add nothing.
  const TCase cases[] = {
      {"empty year", {}, TFreeInterval{20050101, 20051231}},
      {"first half taken", {{20050101, 20050630}}, TFreeInterval{20050701, 20051231}},
      {"gap in March, none at the end", {{20050101, 20050228}, {20050401, 20051231}}, TFreeInterval{20050301, 20050331}},
      {"whole year", {{20050101, 20051231}}, std::nullopt},
      {"two halves", {{20050101, 20050630}, {20050701, 20051231}}, std::nullopt},
      {"a gap at the start wins over an inner one",
       {{20050301, 20050531}, {20050701, 20051231}}, TFreeInterval{20050101, 20050228}},
      {"January free", {{20050201, 20051231}}, TFreeInterval{20050101, 20050131}},
      {"from the year before", {{20041215, 20050131}}, TFreeInterval{20050201, 20051231}},
      {"into the next year", {{20050601, 20060131}}, TFreeInterval{20050101, 20050531}},
      {"covering more than the year", {{20041201, 20060131}}, std::nullopt},
      {"a period inside another", {{20050101, 20050630}, {20050201, 20050301}}, TFreeInterval{20050701, 20051231}},
      {"end gap after a gap in the middle", {{20050101, 20050131}, {20050301, 20050331}}, TFreeInterval{20050401, 20051231}},
  };
  for (const TCase& c : cases) {
    std::vector<TStageRow> rows;
    qint64 key = 1;
    // Keys run 1, 2, … in table order.
    for (const auto& [b, e] : c.periods) rows.push_back(Main(key++, b, e));
    EXPECT_EQ(TMemStage::FreeInterval(rows, kYear), c.expected) << c.name;
  }
}

TEST(MemStage, FreeIntervalSkipsDeletedRows) {
  std::vector<TStageRow> rows = {Main(1, 20050101, 20051231)};
  rows[0].deleted = true;
  EXPECT_EQ(TMemStage::FreeInterval(rows, kYear), (TFreeInterval{20050101, 20051231}));
}

TEST(MemStage, OverlapsOfMainPeriods) {
  struct TCase {
    const char* name;
    std::vector<TStageRow> rows;
    std::vector<std::pair<qint64, qint64>> pairs;  // keys of earlier, later
  };
  TStageRow gone = Main(3, 20050301, 20050401);
  gone.deleted = true;
  // Ends are inclusive, so sharing the seam day counts as an overlap. A long period is paired with
  // every later one it covers, not only the next, while deleted rows and additional lines are
  // ignored.
  const TCase cases[] = {
      {"neighbours", {Main(1, 20050101, 20050630), Main(2, 20050701, 20051231)}, {}},
      {"the same day at the seam", {Main(1, 20050101, 20050630), Main(2, 20050630, 20051231)}, {{1, 2}}},
      {"one inside another", {Main(1, 20050101, 20051231), Main(2, 20050301, 20050331)}, {{1, 2}}},
      {"past a shorter neighbour",
       {Main(1, 20050101, 20051231), Main(2, 20050201, 20050228), Main(3, 20050601, 20050630)},
       {{1, 2}, {1, 3}}},
      {"a deleted period does not count", {Main(1, 20050101, 20050630), gone}, {}},
      {"an additional line shares its period's days",
       {Main(1, 20050101, 20050630), Extra(1, 20050101, 20050630, "27-1")}, {}},
  };
  for (const TCase& c : cases) {
    std::vector<std::pair<qint64, qint64>> got;
    for (const TStageOverlap& o : TMemStage::Overlaps(c.rows))
      got.push_back({c.rows[size_t(o.earlier)].uniqNum, c.rows[size_t(o.later)].uniqNum});
    EXPECT_EQ(got, c.pairs) << c.name;
  }
}

TEST(MemStage, CancelLeavesTheRowsAsTheyWere) {
  TMemStage mem;
  mem.Load({Main(1, 20050101, 20050630), Extra(1, 20050101, 20050630, "27-1"), Main(2, 20050701, 20051231)});
  // auto drops any reference, so before is a copy that the edits below cannot change.
  const auto before = mem.Rows();

  mem.BeginEdit(0);
  mem.PendingRow().perBegin = 20050801;
  mem.PendingRow().perEnd = 20050901;
  mem.Cancel();
  EXPECT_EQ(mem.Rows(), before);

  mem.BeginAppend(Main(3, 20050101, 20050101));
  mem.Cancel();
  EXPECT_EQ(mem.Rows(), before);

  ASSERT_TRUE(mem.BeginAppendAdditional(2));
  mem.Cancel();
  EXPECT_EQ(mem.Rows(), before);
  // Cancel also leaves the modified flag clear.
  EXPECT_FALSE(mem.Modified());
}

TEST(MemStage, AdditionalLinesFollowTheirPeriod) {
  TMemStage mem;
  mem.Load({Main(1, 20050101, 20050630), Extra(1, 20050101, 20050630, "27-1"), Main(2, 20050701, 20051231)});
  // Move the first period after the second: its line goes with it.
  mem.BeginEdit(0);
  mem.PendingRow().perBegin = 20050801;
  mem.PendingRow().perEnd = 20050930;
  // Post re-sorts by begin date. Period 1 now starts on 1 August and falls behind period 2, Post
  // returns its new index 1, and the line moves after it with the new dates.
  const int at = mem.Post();
  ASSERT_EQ(mem.Count(), 3);
  EXPECT_EQ(mem.Row(0).uniqNum, 2);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(mem.Row(1).uniqNum, 1);
  EXPECT_EQ(mem.Row(2).stageType, 1);
  EXPECT_EQ(mem.Row(2).mainKey, 1);
  EXPECT_EQ(mem.Row(2).perBegin, 20050801);
  EXPECT_EQ(mem.Row(2).perEnd, 20050930);
  EXPECT_TRUE(mem.Modified());
}

TEST(MemStage, LinesOfPeriodsBeginningTheSameDayStayApart) {
  TMemStage mem;
  // Load regroups the rows: both mains start on 1 January, yet each line lands right after its own
  // period.
  mem.Load({Extra(2, 20050101, 20050131, "27-2"), Main(1, 20050101, 20050131), Main(2, 20050101, 20050131),
            Extra(1, 20050101, 20050131, "27-1")});
  ASSERT_EQ(mem.Count(), 4);
  EXPECT_EQ(mem.Row(0).uniqNum, 1);
  EXPECT_EQ(mem.Row(1).specCond, "27-1");
  EXPECT_EQ(mem.Row(2).uniqNum, 2);
  EXPECT_EQ(mem.Row(3).specCond, "27-2");
}

TEST(MemStage, AdditionalRowTakesItsMainPeriod) {
  TMemStage mem;
  mem.Load({Main(1, 20050101, 20050630), Extra(1, 20050101, 20050630, "27-1"), Main(2, 20050701, 20051231)});
  const struct {
    int current;
    qint64 main;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {99, 2}};
  for (const auto& c : cases) {
    ASSERT_TRUE(mem.BeginAppendAdditional(c.current)) << c.current;
    EXPECT_EQ(mem.PendingRow().mainKey, c.main) << c.current;
    EXPECT_EQ(mem.PendingRow().stageType, 1);
    ASSERT_NE(mem.PendingMain(), nullptr);
    EXPECT_EQ(mem.PendingMain()->uniqNum, c.main);
    EXPECT_EQ(mem.PendingRow().perBegin, mem.PendingMain()->perBegin);
    mem.Cancel();
  }
  TMemStage none;
  // With no rows there is no period to attach a line to.
  EXPECT_FALSE(none.BeginAppendAdditional(0));
}

TEST(MemStage, DeletingAPeriodTakesItsLines) {
  TMemStage mem;
  mem.Load({Main(1, 20050101, 20050630), Extra(1, 20050101, 20050630, "27-1"), Extra(1, 20050101, 20050630, "28-СМ"),
            Main(2, 20050701, 20051231)});
  mem.MarkDeleted(0);
  EXPECT_TRUE(mem.Row(0).deleted);
  EXPECT_TRUE(mem.Row(1).deleted);
  EXPECT_TRUE(mem.Row(2).deleted);
  EXPECT_FALSE(mem.Row(3).deleted);
  EXPECT_EQ(mem.Count(), 4);  // kept until the person is saved
}

}  // namespace

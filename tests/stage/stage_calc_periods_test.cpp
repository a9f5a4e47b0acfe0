/*
 * Checks StageCalc's arithmetic on periods packed as years*10000 + months*100 + days. Normalising
 * carries days into months at 30 and months into years at 12. Addition and subtraction are checked
 * both ways, PeriodLength turns two inclusive dates into such a period, and odd inputs must run
 * without crashing.
 */
#include "stage/stage_calc_periods.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace StageCalc;

namespace {

TEST(StageCalcPeriods, Normalize) {
  const struct {
    TPackedPeriod in, out;
  } cases[] = {{45, 115},        {1300, 10100},   {0, 0},
               {1129, 1129},     {30, 100},       {1130, 10000},
               {2460, 20200},    {9999, 80609},   {10220, 10220}};
  // 9999 is 99 months and 99 days: 99 days give 3 months 9 days, and 102 months give 8 years 6
  // months, so the result is 80609.
  for (const auto& c : cases) {
    TPackedPeriod v = c.in;
    NormalizePeriod(v);
    EXPECT_EQ(v, c.out) << c.in;
    EXPECT_EQ(Normalized(c.in), c.out) << c.in;
  }
}

TEST(StageCalcPeriods, Add) {
  const struct {
    TPackedPeriod a, b, sum;
  } cases[] = {{10220, 20, 10310},  {1115, 1115, 11100}, {45, 0, 115},
               {1129, 1, 10000},    {0, 0, 0},           {50505, 10101, 60606},
               {1300, 45, 10215}};
  for (const auto& c : cases) {
    // 1115 + 1115 is 22 months 30 days, which becomes 23 months, which becomes 1 year 11 months:
    // 11100.
    EXPECT_EQ(AddPeriods(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(AddPeriods(c.b, c.a), c.sum) << c.b << " + " << c.a;
  }
}

TEST(StageCalcPeriods, Subtract) {
  const struct {
    TPackedPeriod a, b, diff;
  } cases[] = {{10000, 1, 1129}, {5, 5, 0},         {5, 10, 0},
               {10100, 45, 1115}, {10220, 10220, 0}, {20000, 10000, 10000},
               {1300, 1200, 100}, {10101, 1, 10100}};
  // Borrowing goes through the same units (10000 - 1 is 11 months 29 days), and a result below
  // zero is 0.
  for (const auto& c : cases)
    EXPECT_EQ(SubtractPeriods(c.a, c.b), c.diff) << c.a << " - " << c.b;
}

TEST(StageCalcPeriods, SubtractUndoesAdd) {
  for (TPackedPeriod a : {1, 29, 100, 1129, 10000, 10220, 51115})
    for (TPackedPeriod b : {1, 15, 200, 1100, 20000})
      EXPECT_EQ(SubtractPeriods(AddPeriods(a, b), b), Normalized(a))
          << a << " " << b;
}

TEST(StageCalcPeriods, Length) {
  const struct {
    TPackedDate a, b;
    TPackedPeriod length;
  } cases[] = {
      {20030201, 20030228, 100}, {20040201, 20040229, 100},
      {20030101, 20030228, 200}, {20030101, 20031231, 10000},
      {20030115, 20030314, 200}, {20030228, 20030331, 101},
      {20030131, 20030301, 102}, {20030301, 20030331, 100},
      {20030510, 20030510, 1},   {20030314, 20030115, 200},  // either order
      {20030101, 20030612, 512}, {20020115, 20030114, 10000},
      {20031201, 20040131, 200}, {20040228, 20040229, 3},
  };
  // Both ends count, and a whole calendar month is 100 whatever its length; 20030131 to 20030301
  // is one day, all of February and one day, giving 102.
  for (const auto& c : cases)
    EXPECT_EQ(PeriodLength(c.a, c.b), c.length) << c.a << "-" << c.b;
}

TEST(StageCalcPeriods, OddValuesStayQuiet) {
  const std::vector<std::int32_t> odd = {0, -1, 99, 20030000, 20030099,
                                         20031300, INT_MAX, INT_MIN, -45};
  for (std::int32_t a : odd)
    for (std::int32_t b : odd) {
      (void)AddPeriods(a, b);
      (void)SubtractPeriods(a, b);
      (void)PeriodLength(a, b);
      (void)Normalized(a);
    }
  // These runs only need to return; SUCCEED records the test as passed.
  SUCCEED();
}

}  // namespace

/*
 * Checks the per-mode settings of work modes: the group key that ties a mode to its documents, the
 * first year it allows, and the last and default years, which depend on the date. Functions called
 * without a date use TClock::Today, which a TClockPin fixes for its scope. FitReportYear keeps a
 * year that lies within the mode's first and last years and otherwise replaces it with the default
 * year.
 */
#include "codes/work_modes.h"

#include <gtest/gtest.h>

#include <vector>

#include "codes/doc_kinds.h"
#include "support/qt_printers.h"

using namespace Codes;

namespace {

TEST(WorkModes, GroupKeysAndFirstYears) {
  const struct {
    int mode;
    const char* key;
    int first;
  } cases[] = {{1, "АНК", 2002}, {2, "ОБМ", 2002}, {3, "ДУБ", 2002},
               {4, "ИН3", 1996}, {5, "ИН4", 2002}, {6, "КОН", 2002},
               {7, "ДВ1", 2008}, {8, "ДВ3", 2008}, {0, "", 2002},
               {9, "", 2002}};
  // Modes 0 and 9 lie outside the known modes and give an empty key and the first year 2002.
  for (const auto& c : cases) {
    EXPECT_EQ(WorkModeGroupKey(c.mode), QString::fromUtf8(c.key)) << c.mode;
    EXPECT_EQ(FirstYear(c.mode), c.first) << c.mode;
  }
}

// A mode's key is the group key of the record names of its documents, so
// that the pack registry's rows are found under the mode.
TEST(WorkModes, KeysAreTheGroupsOfTheirDocuments) {
  const struct {
    int mode;
    std::vector<int> kinds;
  } cases[] = {{kModeADV1, {kKindANKT}},
               {kModeADV2, {kKindOBMN}},
               {kModeADV3, {kKindDUBL}},
               {kModeOldInfo, {kKindIN30}},
               {kModeSZV4, {kKindIN41, kKindIN42}},
               {kModeSZVK, {kKindKONV}},
               {kModeDSV1, {kKindDSV1}},
               {kModeDSV3, {kKindDSV3}}};
  for (const auto& c : cases)
    for (int kind : c.kinds) {
      EXPECT_EQ(GroupKey(RecordName(kind)), WorkModeGroupKey(c.mode))
          << "mode " << c.mode << " kind " << kind;
      EXPECT_TRUE(SameGroup(kind, WorkModeGroupKey(c.mode)))
          << "mode " << c.mode << " kind " << kind;
    }
  // The two additional-contribution modes do not share documents.
  EXPECT_FALSE(SameGroup(kKindDSV1, WorkModeGroupKey(kModeDSV3)));
  EXPECT_FALSE(SameGroup(kKindDSV3, WorkModeGroupKey(kModeDSV1)));
}

TEST(WorkModes, YearRangeByDate) {
  const struct {
    QDate today;
    int mode, last, def;
  } cases[] = {
      {QDate(2009, 1, 15), 5, 2009, 2008},  {QDate(2009, 10, 15), 5, 2010, 2009},
      {QDate(2009, 2, 1), 5, 2009, 2009},   {QDate(2009, 9, 30), 5, 2009, 2009},
      {QDate(2009, 10, 1), 1, 2010, 2009},  {QDate(2009, 12, 31), 8, 2010, 2009},
      {QDate(2009, 1, 31), 7, 2009, 2008},  {QDate(2009, 1, 15), 4, 2001, 2001},
      {QDate(2009, 10, 15), 4, 2001, 2001}, {QDate(2030, 6, 1), 4, 2001, 2001},
  };
  // The last year is today's year up to 30 September and the next year from 1 October; the default
  // year is the previous year in January and today's year from 1 February. Mode 4 stays at 2001
  // whatever the date.
  for (const auto& c : cases) {
    const std::string at = c.today.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(LastYear(c.mode, c.today), c.last) << at << " mode " << c.mode;
    EXPECT_EQ(DefaultYear(c.mode, c.today), c.def) << at << " mode " << c.mode;
  }
}

TEST(WorkModes, FitReportYear) {
  const QDate jan(2009, 1, 15), oct(2009, 10, 15);
  const struct {
    int mode, year;
    QDate today;
    int fitted;
  } cases[] = {
      {4, 2012, jan, 2001}, {4, 1995, jan, 2001}, {4, 1998, jan, 1998},
      {5, 1999, jan, 2008}, {5, 2010, jan, 2008}, {5, 2009, jan, 2009},
      {5, 2010, oct, 2010}, {5, 2011, oct, 2009}, {7, 2007, oct, 2009},
      {7, 2008, oct, 2008}, {1, 2002, jan, 2002},
  };
  // At 15 January 2009 mode 5 allows 2002 to 2009, so 1999 and 2010 both fall back to the default
  // 2008; at 15 October the last year is 2010, so 2010 is kept and 2011 falls back to 2009.
  for (const auto& c : cases)
    EXPECT_EQ(FitReportYear(c.mode, c.year, c.today), c.fitted)
        << "mode " << c.mode << " year " << c.year;
}

TEST(WorkModes, PinnedClockIsTheDefault) {
  {
    TClockPin pin(QDate(2009, 1, 15));
    EXPECT_EQ(TClock::Today(), QDate(2009, 1, 15));
    EXPECT_EQ(LastYear(kModeSZV4), 2009);
    EXPECT_EQ(DefaultYear(kModeSZV4), 2008);
    {
      // A nested pin overrides the outer one for its scope and hands the outer date back when it
      // ends.
      TClockPin inner(QDate(2009, 10, 15));
      EXPECT_EQ(LastYear(kModeSZV4), 2010);
      EXPECT_EQ(FitReportYear(kModeSZV4, 2010), 2010);
    }
    EXPECT_EQ(TClock::Today(), QDate(2009, 1, 15));
  }
  // With every pin gone, the clock reads the real date.
  EXPECT_EQ(TClock::Today(), QDate::currentDate());
}

}  // namespace

#pragma once
// Lengths of work in the 30-day convention of insurance record: months of
// 30 days, years of 12 months. These belong with the stage totals; the
// packed layout and the calendar operations are in stage/date_str.h.
#include "stage/date_str.h"

namespace StageCalc {

using DateStr::TPackedDate;
using DateStr::TPackedPeriod;

// Carries 30 days into a month and 12 months into a year (45 -> 115,
// 1300 -> 10100).
void NormalizePeriod(TPackedPeriod& period);
TPackedPeriod Normalized(TPackedPeriod period);
// Sum in 30-day arithmetic.
TPackedPeriod AddPeriods(TPackedPeriod a, TPackedPeriod b);
// Difference in 30-day arithmetic; 0 when minuend <= subtrahend as integers
// or when the difference comes out negative.
TPackedPeriod SubtractPeriods(TPackedPeriod minuend, TPackedPeriod subtrahend);

// Inclusive length of the range between two dates in whole years, months of
// 30 days and days (a whole February is one month).
TPackedPeriod PeriodLength(TPackedDate a, TPackedDate b);

}  // namespace StageCalc

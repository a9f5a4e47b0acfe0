#include "stage/stage_calc_periods.h"

#include <algorithm>

namespace StageCalc {
namespace {

// Parts of a packed value with C division. Sums are done in 64 bits so
// that outside values cannot overflow on the way; the result is cut back
// to 32 bits like any packed value.
struct TParts {
  std::int64_t years, months, days;
};

TParts Split(std::int64_t v) { return {v / 10000, v % 10000 / 100, v % 100}; }

TPackedPeriod Join(std::int64_t years, std::int64_t months, std::int64_t days) {
  return static_cast<TPackedPeriod>(years * 10000 + months * 100 + days);
}

}  // namespace

void NormalizePeriod(TPackedPeriod& period) {
  // Carried part by part rather than by adding 70 to the packed value, so
  // that a month part of 99 cannot spill into the years as a whole year.
  TParts p = Split(period);
  while (p.days >= 30) {
    p.days -= 30;
    ++p.months;
  }
  while (p.months >= 12) {
    p.months -= 12;
    ++p.years;
  }
  period = Join(p.years, p.months, p.days);
}

TPackedPeriod Normalized(TPackedPeriod period) {
  NormalizePeriod(period);
  return period;
}

TPackedPeriod AddPeriods(TPackedPeriod a, TPackedPeriod b) {
  const TParts x = Split(Normalized(a));
  const TParts y = Split(Normalized(b));
  std::int64_t days = x.days + y.days, months = x.months + y.months, carry = 0;
  if (days >= 30) {
    days -= 30;
    carry = 1;
  }
  months += carry;
  carry = 0;
  if (months >= 12) {
    months -= 12;
    carry = 1;
  }
  return Join(x.years + y.years + carry, months, days);
}

TPackedPeriod SubtractPeriods(TPackedPeriod minuend, TPackedPeriod subtrahend) {
  if (minuend <= subtrahend) return 0;
  TParts x = Split(Normalized(minuend));
  const TParts y = Split(Normalized(subtrahend));
  std::int64_t days = x.days - y.days;
  if (days < 0) {
    days += 30;
    --x.months;
  }
  std::int64_t months = x.months - y.months;
  if (months < 0) {
    months += 12;
    --x.years;
  }
  const std::int64_t years = x.years - y.years;
  if (years < 0) return 0;
  return Join(years, months, days);
}

TPackedPeriod PeriodLength(TPackedDate a, TPackedDate b) {
  const TPackedDate lo = std::min(a, b), hi = std::max(a, b);
  TParts s = Split(lo), e = Split(hi);
  // Month ends count as day 30, the last day of February included, so that
  // a whole month is one month whatever its length.
  auto monthEnd = [](TParts& p, TPackedDate v) {
    if (p.days > 30) p.days = 30;
    if (p.months == 2 && p.days == DateStr::MonthLength(v)) p.days = 30;
  };
  monthEnd(s, lo);
  monthEnd(e, hi);
  std::int64_t days;
  if (e.days < s.days) {
    days = e.days + 30 - s.days;
    if (e.months == 0) {
      e.months = 12;
      --e.years;
    }
    --e.months;
  } else {
    days = e.days - s.days;
  }
  std::int64_t months;
  if (e.months < s.months) {
    months = e.months + 12 - s.months;
    --e.years;
  } else {
    months = e.months - s.months;
  }
  std::int64_t years = e.years - s.years;
  ++days;  // both ends count
  while (days >= 30) {
    days -= 30;
    ++months;
  }
  while (months >= 12) {
    months -= 12;
    ++years;
  }
  return Join(years, months, days);
}

}  // namespace StageCalc

#include "codes/clock.h"

#include <atomic>
#include <limits>

namespace {

// The pinned date as a Julian day; the sentinel means "not pinned". Atomic
// because the checker's worker thread may read it too.
constexpr qint64 kNotPinned = std::numeric_limits<qint64>::min();
std::atomic<qint64> pinnedDay{kNotPinned};

}  // namespace

QDate TClock::Today() {
  const qint64 jd = pinnedDay.load();
  if (jd == kNotPinned) return QDate::currentDate();
  return QDate::fromJulianDay(jd);
}

void TClock::Pin(const QDate& date) {
  pinnedDay.store(date.isValid() ? date.toJulianDay() : kNotPinned);
}

TClockPin::TClockPin(const QDate& date) {
  const qint64 jd = pinnedDay.load();
  if (jd != kNotPinned) previous_ = QDate::fromJulianDay(jd);
  TClock::Pin(date);
}

TClockPin::~TClockPin() { TClock::Pin(previous_); }

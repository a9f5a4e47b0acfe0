/*
 * Turns the typed pack-number text into a list of closed ranges and tests pack numbers against it;
 * Parse cleans and splits the text once, and Matches only walks the ranges it kept.
 */
#include "workspace/filter_conditions.h"

#include <limits>

namespace Workspace {

namespace {

constexpr qint64 kMaxNumber = std::numeric_limits<qint32>::max();

// Digits to a number, held at the largest 32-bit value.
qint64 Number(const QString& digits) {
  qint64 n = 0;
  for (QChar c : digits) {
    // Parse passes only '0'..'9' here, so each step adds 0..9; checking after every digit keeps n
    // within ten times the cap, so "99999999999" stops at 2147483647 without overflow.
    n = n * 10 + c.digitValue();
    if (n > kMaxNumber) return kMaxNumber;
  }
  return n;
}

}  // namespace

TPackNumberList TPackNumberList::Parse(const QString& text) {
  QString clean;
  for (QChar c : text.trimmed())
    if ((c >= '0' && c <= '9') || c == ',' || c == '-') clean += c;
  TPackNumberList list;
  if (clean.isEmpty()) return list;
  for (const QString& part : clean.split(',')) {
    // "5,,7" stops at the empty part and keeps only 5; a 21st range and any after it are dropped.
    if (part.isEmpty() || list.ranges_.size() >= kMaxRanges) break;
    const int dash = part.indexOf('-');
    TRange r;
    if (dash < 0) {
      r.low = r.high = Number(part);
    } else {
      const QString low = part.left(dash);
      // A second dash ends the high bound.
      const QString high = part.mid(dash + 1).section('-', 0, 0);
      r.low = low.isEmpty() ? 0 : Number(low);
      r.high = high.isEmpty() ? kMaxNumber : Number(high);
    }
    list.ranges_ << r;
  }
  return list;
}

bool TPackNumberList::Matches(qint64 number) const {
  // A range typed high before low, such as "12-9", matches no number, and an empty list matches
  // none.
  for (const TRange& r : ranges_)
    if (number >= r.low && number <= r.high) return true;
  return false;
}

}  // namespace Workspace

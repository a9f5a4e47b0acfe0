#pragma once
// A person's monthly earnings of one year (Pays.dbf), read by the SZV-1 and
// SZV-3 documents: the accrued earnings and the temporary-disability
// accruals of each month, in kopecks.
#include <QString>
#include <vector>

class TDataBox;

struct TMonthEarnings {
  int month = 0;          // MonthNo, 1-12
  qint64 sum = 0;         // Sum
  qint64 sumDis = 0;      // SumDis
  bool operator==(const TMonthEarnings&) const = default;
};

namespace EarningsStore {

// The person's months of the year, in month order.
std::vector<TMonthEarnings> Load(TDataBox& box, qint64 person, int year);

// Why a month cannot be written; empty when it can.
QString Check(const TMonthEarnings& m);

// Writes a month: its row is changed, or appended when the month has
// none; a month whose two sums are 0 leaves no row. Throws TKvError for a
// month that Check refuses.
void Set(TDataBox& box, qint64 person, int year, const TMonthEarnings& m);

}  // namespace EarningsStore

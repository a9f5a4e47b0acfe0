#pragma once
// The statements of payments in OrgDue.dbf and their money rows in
// OrgUnDue.dbf, through the data module's table objects, and the
// recalculation of the accrued sums and person counts from the persons'
// contribution rows of the year.
#include <QVariant>
#include <optional>
#include <vector>

#include "dues/statement.h"

class TDataBox;

namespace StatementStore {

// The statements of a year in table order, with their lists as stored.
std::vector<TStatement> List(TDataBox& box, int year);
// The first statement of the year; nothing when the year has none.
std::optional<TStatement> First(TDataBox& box, int year);
// The statement of the year with this category (case aside).
std::optional<TStatement> ByCategory(TDataBox& box, int year, const QString& catCode);
std::optional<TStatement> ByKey(TDataBox& box, int year, qint64 uniqNum);

// Writes the statement: a new OrgDue.dbf row (its key from the key
// counter) when it has no key yet or its row is gone, else its own row;
// then its money rows are replaced by the rows of the three lists not
// marked deleted (payments, debt at the beginning, debt at the end).
// Leaves DBF_OrgDue on the statement. Throws TKvError.
void Save(TDataBox& box, TStatement& s);

// Puts DBF_OrgDue on the statement; false when it is not there.
bool Position(TDataBox& box, qint64 uniqNum);

// One group of persons with the same category and additional tariff.
struct TRecalcGroup {
  QString catCode;
  int dopCode = 0;
  int persons = 0;
  qint64 ins = 0, acc = 0, add = 0;
  qint64 uniqNum = 0;  // the statement row written for the group
  bool operator==(const TRecalcGroup&) const = default;
};

struct TRecalcResult {
  bool done = false;  // false: nothing was changed (a message said why)
  std::vector<TRecalcGroup> groups;
  int skipped = 0;    // persons of a fifth distinct group or of a category not in force
};

inline constexpr int kMaxGroups = 4;

// Sums the persons' contribution rows of the year by (category,
// additional tariff code) into at most four groups and writes one
// statement per group (its accrued sums, persons and date of filling
// 31 December), deleting the other statements of the year with their money
// rows. filtered: only the persons of the saved person filter. Messages
// go through the data module's TUserIo. Throws TKvError on a write failure.
TRecalcResult Recalculate(TDataBox& box, int year, bool filtered);


// Restricts DBF_OrgDue to one statement while the object lives (a
// statement pack is formed from that row alone), standing on it; the
// table's order and scope come back afterwards. Ok() is false when the
// statement is not there.
class TOnlyStatement {
public:
  TOnlyStatement(TDataBox& box, qint64 uniqNum);
  ~TOnlyStatement();
  TOnlyStatement(const TOnlyStatement&) = delete;
  TOnlyStatement& operator=(const TOnlyStatement&) = delete;
  bool Ok() const { return ok_; }

private:
  TDataBox& box_;
  QString tag_;
  bool scoped_ = false;
  QVariant top_, bottom_;
  bool ok_ = false;
};

}  // namespace StatementStore

#pragma once
// TPersonAnchor: the person the user has in the main window, held by
// UNIQNUM while something runs that may move the data module's person
// cursor, delete persons, pack the table (record numbers change) or rebuild
// the list. Afterwards it finds the row to go back to: the person's own,
// or, when the person is gone or filtered out, the nearest neighbour that
// is still listed (the following rows first, then the preceding ones).
#include <QList>

class TDataBox;

namespace Workspace {

class TPersonList;

class TPersonAnchor {
public:
  // The person of `row` of the list as it stands now; row -1: nobody.
  TPersonAnchor(TPersonList& list, int row);

  qint64 UniqNum() const { return uniqNum_; }
  // The row to go back to in the list as it stands now (rebuilt or not);
  // -1 when the list is empty.
  int RowIn(TDataBox& box, TPersonList& list) const;

private:
  qint64 uniqNum_ = 0;
  int row_ = -1;
  QList<qint64> neighbours_;  // nearest first
};

// The row of a person in the list, -1 when not listed.
int RowOfPerson(TDataBox& box, TPersonList& list, qint64 uniqNum);

}  // namespace Workspace

#pragma once
// The windows keep the data module's tables on an order, a range, a row
// filter and a position of their own. Work that moves a table's cursor puts
// all of that back as it found it, whatever way the work ends.
#include <QString>
#include <QVariant>

#include "storage/db_table.h"

class TDataBox;

class TTableViewGuard {
public:
  // Where the cursor goes at the end: back to its row, or to the first row
  // of the restored range.
  enum class TBack { Position, First };
  explicit TTableViewGuard(TDbTable& t, TBack back = TBack::Position);
  ~TTableViewGuard();
  TTableViewGuard(const TTableViewGuard&) = delete;
  TTableViewGuard& operator=(const TTableViewGuard&) = delete;

private:
  TDbTable& t_;
  TBack back_;
  QString tag_;
  bool scoped_;
  QVariant top_, bottom_;
  bool filtered_;
  Dbf::TPosition pos_;
};

// Bulk work: the child tables do not follow every move of the person
// cursor meanwhile, and are scoped to the current person again at the end.
class TBulkGuard {
public:
  explicit TBulkGuard(TDataBox& box);
  ~TBulkGuard();
  TBulkGuard(const TBulkGuard&) = delete;
  TBulkGuard& operator=(const TBulkGuard&) = delete;

private:
  TDataBox& box_;
  bool was_;
};

// The child tables rest (busy) or follow (not busy) the moves of their
// parents while the guard lives, and are as they were after. Unlike bulk
// work, the key counter stays shared meanwhile.
class TBusyGuard {
public:
  explicit TBusyGuard(TDataBox& box, bool busy = true);
  ~TBusyGuard();
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
  TDataBox& box_;
  bool was_;
};

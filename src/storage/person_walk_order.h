#pragma once
// TPersonWalkOrder: for the length of a walk over the persons (forming
// packs, recalculating from the filtered persons) the person table stands
// in tag "Filter" of Filter.nsx while the saved filter is in force, and
// in tag "FIO" otherwise; its previous order and position come back at
// the end.
#include "platform/dbf/dbf_table.h"

class TDataBox;
class TDbTable;

class TPersonWalkOrder {
public:
  explicit TPersonWalkOrder(TDataBox& box);
  ~TPersonWalkOrder();
  TPersonWalkOrder(const TPersonWalkOrder&) = delete;
  TPersonWalkOrder& operator=(const TPersonWalkOrder&) = delete;

  // The walk covers the filtered persons only.
  bool Filtered() const { return filtered_; }

private:
  TDbTable* pers_ = nullptr;
  QString tag_;
  Dbf::TPosition pos_;
  bool filtered_ = false;
};

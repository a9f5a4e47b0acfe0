#pragma once
// TMemStage: the working copy of one person's work periods of a year while
// the person card is open (MemStage). Rows are kept in the order
// begin;organisation;activity;kind, every additional row directly after
// its main period. Removed rows stay, marked deleted, until the person is
// saved.
//
// Editing goes through one pending row: BeginAppend/BeginEdit hand out a
// copy, Post puts it in place and Cancel drops it, so a cancelled entry
// never changes or loses a stored row.
#include <optional>
#include <vector>

#include "stage/stage_row.h"

struct TFreeInterval {
  DateStr::TPackedDate begin = 0;
  DateStr::TPackedDate end = 0;
  bool operator==(const TFreeInterval&) const = default;
};

// Two main periods that share at least one day (indexes into the rows).
struct TStageOverlap {
  int earlier = -1;
  int later = -1;
};

class TMemStage {
public:
  void Clear();
  // Takes the rows as loaded from the tables; the copy counts as unchanged.
  void Load(std::vector<TStageRow> rows);
  const std::vector<TStageRow>& Rows() const { return rows_; }
  const TStageRow& Row(int index) const { return rows_.at(size_t(index)); }
  int Count() const { return int(rows_.size()); }
  bool Modified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }

  // ------------------------------------------------------------ entry

  // A new main period (key, person and year already filled in).
  void BeginAppend(const TStageRow& row);
  // A new additional period under the row at current, or under the nearest
  // main period before it. False when there is no such main period.
  bool BeginAppendAdditional(int current);
  void BeginEdit(int index);
  bool Pending() const { return pending_.has_value(); }
  bool PendingIsNew() const { return pendingIndex_ < 0; }
  TStageRow& PendingRow() { return *pending_; }
  const TStageRow& PendingRow() const { return *pending_; }
  // The main period of a pending additional row; nullptr for a main row.
  const TStageRow* PendingMain() const;
  // Puts the pending row in place (a main period's additional rows follow
  // its dates, organisation and activity) and returns its index in the
  // new order.
  int Post();
  void Cancel();

  // Marks the row deleted; a main period takes its additional rows along.
  void MarkDeleted(int index);

  // The main period an additional row belongs to; -1 when not found.
  int MainOf(int index) const;
  // Index of the row with this main key; -1 when none.
  int FindMain(qint64 key) const;

  // The free interval of the reporting year that a new main period is
  // proposed; nothing when the year is covered.
  static std::optional<TFreeInterval> FreeInterval(const std::vector<TStageRow>& rows, int year);
  std::optional<TFreeInterval> FreeInterval(int year) const { return FreeInterval(rows_, year); }

  // Main periods, not deleted, that share a day with an earlier one. A
  // period that begins on the day another ends shares that day.
  static std::vector<TStageOverlap> Overlaps(const std::vector<TStageRow>& rows);
  std::vector<TStageOverlap> Overlaps() const { return Overlaps(rows_); }

private:
  void Order();

  std::vector<TStageRow> rows_;
  std::optional<TStageRow> pending_;
  int pendingIndex_ = -1;  // -1: a new row
  bool modified_ = false;
};

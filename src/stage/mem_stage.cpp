/*
 * Keeps the working rows of one card, edits them through a single pending copy, and answers two
 * questions over any row list: which stretch of a year is still free and which main periods
 * overlap. Load and Post re-sort the rows with Order, so each additional row sits after the main
 * row whose uniqNum its mainKey names. BeginAppend, BeginAppendAdditional or BeginEdit must come
 * before Post or Cancel. Post and MarkDeleted set the modified flag. MarkDeleted only marks rows,
 * so indexes stay valid until the next Post or Load.
 */
#include "stage/mem_stage.h"

#include <QDate>
#include <algorithm>
#include <tuple>

using DateStr::TPackedDate;

namespace {

// Moves a packed date by a number of days through QDate, so 20031231 plus 1 gives 20040101. An
// empty or non-calendar value comes back unchanged, so callers should pass only readable dates.
TPackedDate ShiftDays(TPackedDate v, int days) {
  const auto d = DateStr::PackedToDate(v);
  if (!d || d->isNull()) return v;
  return DateStr::DateToPacked(d->addDays(days));
}

// Rows that take part in the free-interval search and the overlap check:
// not deleted and with both dates readable.
bool Dated(const TStageRow& r) {
  if (r.deleted) return false;
  const auto b = DateStr::PackedToDate(r.perBegin);
  const auto e = DateStr::PackedToDate(r.perEnd);
  return b && e && !b->isNull() && !e->isNull();
}

}  // namespace

// Drops the rows and any pending entry, and clears the modified flag.
void TMemStage::Clear() {
  rows_.clear();
  pending_.reset();
  pendingIndex_ = -1;
  modified_ = false;
}

// Loaded rows may come in any order, so Order is needed. modified_ stays false because Clear reset
// it and Order does not touch it.
void TMemStage::Load(std::vector<TStageRow> rows) {
  Clear();
  rows_ = std::move(rows);
  Order();
}

// A linear scan that returns the first main row whose uniqNum matches; deleted rows are found too.
// Key 0 never matches, so an additional row without a main key finds nothing.
int TMemStage::FindMain(qint64 key) const {
  if (key == 0) return -1;
  for (int i = 0; i < Count(); ++i)
    if (rows_[size_t(i)].IsMain() && rows_[size_t(i)].uniqNum == key) return i;
  return -1;
}

int TMemStage::MainOf(int index) const {
  if (index < 0 || index >= Count()) return -1;
  const TStageRow& r = rows_[size_t(index)];
  return r.IsMain() ? index : FindMain(r.mainKey);
}

void TMemStage::Order() {
  // The sort key of an additional row is that of its main period, so the
  // two stay together even when several periods begin on the same day.
  struct TKeyed {
    std::tuple<TPackedDate, QString, QString, qint64, int> key;
    size_t seq;
  };
  std::vector<TKeyed> keys;
  keys.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    const TStageRow& r = rows_[i];
    const TStageRow* m = &r;
    if (!r.IsMain()) {
      const int mi = FindMain(r.mainKey);
      if (mi >= 0) m = &rows_[size_t(mi)];
    }
    // The fourth key part keeps a main and its additional rows together when two mains share
    // begin, organisation and activity. The last part puts the main (0) before its additional rows
    // (1). An additional row whose main is missing sorts by its own fields and its mainKey.
    keys.push_back({{m->perBegin, m->organ, m->actCode, m->IsMain() ? m->uniqNum : r.mainKey,
                     r.IsMain() ? 0 : 1},
                    i});
  }
  // The stable sort keeps the earlier order among equal keys, such as two additional rows of one
  // main.
  std::stable_sort(keys.begin(), keys.end(), [](const TKeyed& a, const TKeyed& b) { return a.key < b.key; });
  std::vector<TStageRow> sorted;
  sorted.reserve(rows_.size());
  for (const auto& k : keys) sorted.push_back(std::move(rows_[k.seq]));
  rows_ = std::move(sorted);
}

void TMemStage::BeginAppend(const TStageRow& row) {
  pending_ = row;
  pendingIndex_ = -1;
}

bool TMemStage::BeginAppendAdditional(int current) {
  if (Count() == 0) return false;
  int i = std::clamp(current, 0, Count() - 1);
  // Walks back over deleted rows. The first live additional row met jumps to its main through
  // MainOf, which may give -1 or a deleted main; both are refused below.
  while (i >= 0 && (!rows_[size_t(i)].IsMain() || rows_[size_t(i)].deleted)) {
    // An additional row points at its own main period.
    if (!rows_[size_t(i)].IsMain() && !rows_[size_t(i)].deleted) {
      i = MainOf(i);
      break;
    }
    --i;
  }
  if (i < 0 || rows_[size_t(i)].deleted) return false;
  const TStageRow& m = rows_[size_t(i)];
  // The new row copies the main's year, dates, organisation and activity, and links to the main by
  // mainKey. Other fields keep their TStageRow defaults.
  TStageRow r;
  r.uniqLev1 = m.uniqLev1;
  r.infoYear = m.infoYear;
  r.perBegin = m.perBegin;
  r.perEnd = m.perEnd;
  r.organ = m.organ;
  r.actCode = m.actCode;
  r.stageType = 1;
  r.mainKey = m.uniqNum;
  pending_ = r;
  pendingIndex_ = -1;
  return true;
}

void TMemStage::BeginEdit(int index) {
  // at throws for an index out of range. The stored index lets Post overwrite the same position.
  pending_ = rows_.at(size_t(index));
  pendingIndex_ = index;
}

const TStageRow* TMemStage::PendingMain() const {
  if (!pending_ || pending_->IsMain()) return nullptr;
  const int mi = FindMain(pending_->mainKey);
  return mi >= 0 ? &rows_[size_t(mi)] : nullptr;
}

int TMemStage::Post() {
  if (!pending_) return -1;
  // A copy is taken before the reset because the row is still needed for propagation and for the
  // lookup after Order.
  TStageRow row = *pending_;
  pending_.reset();
  if (pendingIndex_ >= 0)
    rows_[size_t(pendingIndex_)] = row;
  else
    rows_.push_back(row);
  pendingIndex_ = -1;
  if (row.IsMain()) {
    // Additional rows of a posted main, deleted ones included, take its dates, organisation and
    // activity, so they keep matching their main.
    for (TStageRow& r : rows_) {
      if (r.IsMain() || r.mainKey != row.uniqNum) continue;
      r.perBegin = row.perBegin;
      r.perEnd = row.perEnd;
      r.organ = row.organ;
      r.actCode = row.actCode;
    }
  }
  modified_ = true;
  Order();
  // Find the row again by what identifies it in the new order.
  for (int i = 0; i < Count(); ++i)
    if (rows_[size_t(i)] == row) return i;
  // Gives -1 when nothing was pending or no row compares equal to the posted copy. Among equal
  // rows, the first in the new order is returned.
  return -1;
}

void TMemStage::Cancel() {
  pending_.reset();
  pendingIndex_ = -1;
}

void TMemStage::MarkDeleted(int index) {
  TStageRow& r = rows_.at(size_t(index));
  // The row stays in place and only its flag changes, so indexes keep their meaning. A main also
  // marks every row whose mainKey is its uniqNum.
  r.deleted = true;
  if (r.IsMain())
    for (TStageRow& a : rows_)
      if (!a.IsMain() && a.mainKey == r.uniqNum) a.deleted = true;
  modified_ = true;
}

std::optional<TFreeInterval> TMemStage::FreeInterval(const std::vector<TStageRow>& all, int year) {
  std::vector<TFreeInterval> spans;
  // Every readable row counts, additional rows and rows outside the year included; reversed
  // periods are left out.
  for (const TStageRow& r : all)
    if (Dated(r) && r.perEnd >= r.perBegin) spans.push_back({r.perBegin, r.perEnd});
  std::sort(spans.begin(), spans.end(), [](const TFreeInterval& a, const TFreeInterval& b) { return a.begin < b.begin; });
  // The scans below look at neighbours only; a period lying inside a longer
  // one would otherwise show a gap that the longer one covers. So they run
  // over the covered stretches, overlapping and touching periods merged.
  std::vector<TFreeInterval> covered;
  for (const TFreeInterval& s : spans) {
    // Touching periods merge. For example, 20030101-20030131 and 20030201-20030228 merge because
    // 20030201 is not after the day that follows 20030131.
    if (!covered.empty() && s.begin <= ShiftDays(covered.back().end, 1))
      covered.back().end = std::max(covered.back().end, s.end);
    else
      covered.push_back(s);
  }
  std::vector<const TFreeInterval*> rows;
  for (const TFreeInterval& c : covered) rows.push_back(&c);
  const TPackedDate first = DateStr::Pack(year, 1, 1), last = DateStr::Pack(year, 12, 31);

  // Backwards from 31 December: the last free stretch of the year.
  std::optional<TFreeInterval> back;
  TPackedDate boundary = last;
  bool gap = false;
  // boundary is the last day not yet known to be covered. A stretch that ends before it leaves a
  // gap from its next day (not before 1 January) up to boundary. Take year 2003 with stretches
  // 20030301-20030331 and 20030601-20031231: boundary falls to 20030531, then the earlier stretch
  // gives 20030401-20030531.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const TFreeInterval& r = **it;
    if (r.end < boundary) {
      gap = true;
      const TPackedDate from = std::max(ShiftDays(r.end, 1), first);
      if (from <= boundary) back = TFreeInterval{from, boundary};
      break;
    }
    boundary = std::min(boundary, ShiftDays(r.begin, -1));
  }
  if (!gap && boundary >= first) back = TFreeInterval{first, boundary};

  // Forwards from 1 January: the first free stretch.
  std::optional<TFreeInterval> fwd;
  TPackedDate start = first;
  // start is the first day not yet covered. The first stretch that begins after it closes a gap
  // ending the day before. The same example gives 20030101-20030228.
  for (const TFreeInterval* r : rows) {
    if (r->begin > start) {
      fwd = TFreeInterval{start, std::min(ShiftDays(r->begin, -1), last)};
      break;
    }
    start = std::max(start, ShiftDays(r->end, 1));
  }
  if (!fwd && start <= last) fwd = TFreeInterval{start, last};
  if (fwd && (fwd->begin > last || fwd->end < fwd->begin)) fwd.reset();

  // A back gap that reaches 31 December wins. Otherwise a forward gap from 1 January is preferred,
  // so the example returns 20030101-20030228. The result is nothing when neither scan found a gap.
  if (back && back->end != last && fwd && fwd->begin == first) return fwd;
  if (back) return back;
  return fwd;
}

std::vector<TStageOverlap> TMemStage::Overlaps(const std::vector<TStageRow>& rows) {
  std::vector<int> idx;
  for (int i = 0; i < int(rows.size()); ++i)
    if (rows[size_t(i)].IsMain() && Dated(rows[size_t(i)])) idx.push_back(i);
  std::stable_sort(idx.begin(), idx.end(),
                   [&](int a, int b) { return rows[size_t(a)].perBegin < rows[size_t(b)].perBegin; });
  std::vector<TStageOverlap> out;
  int reach = -1;  // the earlier period that ends last
  for (int i : idx) {
    // Take A 0101-0630, B 0301-0331 and C 0501-0731. They give the pairs (A,B) and (A,C): B does
    // not replace A as reach because it ends earlier. So each overlapping period is paired once,
    // with the earlier period that reaches furthest. Indexes refer to the rows argument.
    if (reach >= 0 && rows[size_t(i)].perBegin <= rows[size_t(reach)].perEnd) out.push_back({reach, i});
    if (reach < 0 || rows[size_t(i)].perEnd > rows[size_t(reach)].perEnd) reach = i;
  }
  return out;
}

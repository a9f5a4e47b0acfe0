/*
 * Keeps one tag's keys as sorted blocks of TEntry, with key bytes in a shared pool, byRec_ leading
 * from a record to its key, and lasts_ copying each block's last entry for the block search.
 * Entries arrive either by BulkAdd then BulkFinish, which sorts and cuts half-full blocks, or one
 * at a time by Put, which removes a record's old entry first. Removed keys leave dead bytes in the
 * pool until MaybeCompactPool copies the live ones out.
 */
#include "platform/dbf/key_list.h"

#include <algorithm>
#include <cstring>

namespace Dbf {
namespace {

// Missing bytes count as blanks and the first byte is most significant, so integer order matches
// blank-padded byte order: "AB" gives 0x4142202020202020.
quint64 HeadOf(const char* p, qsizetype n) {
  quint64 h = 0;
  for (int i = 0; i < 8; ++i) h = (h << 8) | (i < n ? quint8(p[i]) : quint8(' '));
  return h;
}

// Bytes 8 to 15, blank-padded, as HeadOf.
quint64 Head2Of(const char* p, qsizetype n) { return n > 8 ? HeadOf(p + 8, n - 8) : HeadOf(p, 0); }

// Blank-padded comparison of two byte strings.
int PaddedCompare(const char* a, qsizetype na, const char* b, qsizetype nb) {
  const qsizetype n = std::min(na, nb);
  if (n > 0) {
    const int c = std::memcmp(a, b, size_t(n));
    if (c != 0) return c < 0 ? -1 : 1;
  }
  // A longer string's extra bytes are compared with blanks: "AB" against "AB!" gives -1, since '!'
  // sorts above a blank.
  if (na > nb) {
    for (qsizetype i = n; i < na; ++i)
      if (quint8(a[i]) != quint8(' ')) return quint8(a[i]) < quint8(' ') ? -1 : 1;
  } else if (nb > na) {
    for (qsizetype i = n; i < nb; ++i)
      if (quint8(b[i]) != quint8(' ')) return quint8(' ') < quint8(b[i]) ? -1 : 1;
  }
  return 0;
}

}  // namespace

// Only trailing blanks go; an all-blank key becomes empty and equals every other blank key.
QByteArrayView TKeyList::Trimmed(QByteArrayView key) {
  qsizetype n = key.size();
  while (n > 0 && key[n - 1] == ' ') --n;
  return key.first(n);
}

void TKeyList::Clear() {
  blocks_.clear();
  lasts_.clear();
  bulk_.clear();
  byRec_.clear();
  pool_.clear();
  garbage_ = 0;
  size_ = 0;
  ++version_;
}

// The bytes always go to the end of the pool, so each entry owns its own copy, even of a key
// another entry shares.
TKeyList::TEntry TKeyList::MakeEntry(QByteArrayView key, quint32 rec, quint32 tie) {
  key = Trimmed(key);
  TEntry e;
  e.head = HeadOf(key.data(), key.size());
  e.head2 = Head2Of(key.data(), key.size());
  e.off = quint32(pool_.size());
  e.len = quint32(key.size());
  e.tie = tie;
  e.rec = rec;
  pool_.append(key.data(), key.size());
  return e;
}

// Blank padding lives inside head and head2, so equal heads settle keys of up to 8 bytes, and
// equal head2 keys of up to 16. Only longer keys read the pool, from byte 16, a shorter key
// counting as blanks there.
int TKeyList::CompareKeys(const TEntry& a, const TEntry& b) const {
  if (a.head != b.head) return a.head < b.head ? -1 : 1;
  if (a.len <= 8 && b.len <= 8) return 0;
  if (a.head2 != b.head2) return a.head2 < b.head2 ? -1 : 1;
  if (a.len <= 16 && b.len <= 16) return 0;
  const char* pa = pool_.constData() + a.off;
  const char* pb = pool_.constData() + b.off;
  // The first 16 bytes are equal (blank-padded); compare the rest.
  const qsizetype sa = a.len > 16 ? a.len - 16 : 0, sb = b.len > 16 ? b.len - 16 : 0;
  return PaddedCompare(pa + (a.len > 16 ? 16 : a.len), sa, pb + (b.len > 16 ? 16 : b.len), sb);
}

// Equal keys are ordered by tie alone; the record number is never compared.
bool TKeyList::Less(const TEntry& a, const TEntry& b) const {
  const int c = CompareKeys(a, b);
  if (c != 0) return c < 0;
  return a.tie < b.tie;
}

bool TKeyList::SameKey(const TEntry& a, const TEntry& b) const { return CompareKeys(a, b) == 0; }

// Key bytes past the probe are ignored; probe bytes past the key are compared with blanks. Key
// "ABC" against "AB" gives 0, against "ABD" gives -1.
int TKeyList::ComparePrefix(const TEntry& e, QByteArrayView probe) const {
  const char* k = pool_.constData() + e.off;
  const qsizetype n = probe.size();
  const qsizetype common = std::min<qsizetype>(n, e.len);
  if (common > 0) {
    const int c = std::memcmp(k, probe.data(), size_t(common));
    if (c != 0) return c < 0 ? -1 : 1;
  }
  for (qsizetype i = common; i < n; ++i)
    if (quint8(probe[i]) != quint8(' ')) return quint8(' ') < quint8(probe[i]) ? -1 : 1;
  return 0;
}

void TKeyList::RefSet(quint32 rec, const TEntry& e) {
  // Records are 1-based and 0 is never referenced. Growth by half plus 16 keeps appends cheap; new
  // slots start absent.
  if (rec == 0) return;
  if (byRec_.size() < rec) byRec_.resize(std::max<size_t>(rec, byRec_.size() * 3 / 2 + 16));
  TRef& r = byRec_[rec - 1];
  r.off = e.off;
  r.len = e.len;
  r.tie = e.tie;
  r.present = true;
}

void TKeyList::BulkAdd(QByteArrayView key, quint32 rec, quint32 tie) {
  bulk_.push_back(MakeEntry(key, rec, tie));
}

// Existing blocks are merged with the queued entries and everything is rebuilt. The caller's claim
// of order is checked only without earlier blocks, whose entries would precede the bulk ones
// unsorted. Blocks are cut at 128 entries, leaving room before a split: 300 entries give 128, 128
// and 44.
void TKeyList::BulkFinish(bool maybeSorted) {
  std::vector<TEntry> all;
  all.reserve(size_t(size_) + bulk_.size());
  for (auto& b : blocks_) all.insert(all.end(), b.begin(), b.end());
  const bool hadBlocks = !all.empty();
  all.insert(all.end(), bulk_.begin(), bulk_.end());
  bulk_.clear();
  bulk_.shrink_to_fit();
  bool sorted = maybeSorted && !hadBlocks;
  if (sorted) {
    for (size_t i = 1; i < all.size(); ++i)
      if (Less(all[i], all[i - 1])) {
        sorted = false;
        break;
      }
  }
  if (!sorted) std::sort(all.begin(), all.end(), [this](const TEntry& a, const TEntry& b) { return Less(a, b); });
  // One key per record: a later duplicate record number replaces nothing
  // here, the caller never adds a record twice; guard anyway.
  blocks_.clear();
  byRec_.clear();
  size_ = 0;
  for (size_t i = 0; i < all.size(); i += kBlockMax / 2) {
    const size_t end = std::min(all.size(), i + kBlockMax / 2);
    blocks_.emplace_back(all.begin() + qsizetype(i), all.begin() + qsizetype(end));
  }
  for (const auto& b : blocks_)
    for (const TEntry& e : b) {
      // Has reads byRec_ as this loop refills it, so for a repeated record the first entry in key
      // order is the one referenced.
      if (e.rec != 0 && Has(e.rec)) continue;  // duplicate record: keep the first
      RefSet(e.rec, e);
    }
  size_ = qsizetype(all.size());
  RebuildLasts();
  ++version_;
}

void TKeyList::RebuildLasts() {
  lasts_.clear();
  lasts_.reserve(blocks_.size());
  for (const auto& b : blocks_) lasts_.push_back(b.back());
}

size_t TKeyList::BlockFor(const TEntry& e) const {
  // First block whose last entry is not less than e.
  size_t lo = 0, hi = blocks_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (Less(lasts_[mid], e))
      lo = mid + 1;
    else
      hi = mid;
  }
  // blocks_.size() when e is above every block's last entry; Insert then uses the last block,
  // while Erase and Find report nothing found.
  return lo;
}

void TKeyList::Insert(const TEntry& e) {
  if (blocks_.empty()) {
    blocks_.emplace_back();
    blocks_.back().push_back(e);
    lasts_.push_back(e);
  } else if (!Less(e, lasts_.back())) {
    // After every key (a growing number, equal keys in record order): the
    // common case of a table that is appended to. A full last block is
    // left full and a new one begun, so that such keys fill their blocks.
    if (blocks_.back().size() >= kBlockMax) {
      blocks_.emplace_back();
      blocks_.back().reserve(kBlockMax + 1);
      lasts_.emplace_back();
    }
    blocks_.back().push_back(e);
    lasts_.back() = e;
  } else {
    size_t b = BlockFor(e);
    if (b == blocks_.size()) b = blocks_.size() - 1;
    auto& blk = blocks_[b];
    auto it = std::lower_bound(blk.begin(), blk.end(), e, [this](const TEntry& x, const TEntry& y) { return Less(x, y); });
    blk.insert(it, e);
    // A block of 257 entries splits: 128 stay, the upper 129 form a new block after it.
    if (blk.size() > kBlockMax) {
      std::vector<TEntry> tail(blk.begin() + qsizetype(blk.size() / 2), blk.end());
      blk.resize(blk.size() / 2);
      blocks_.insert(blocks_.begin() + qsizetype(b) + 1, std::move(tail));
      lasts_.insert(lasts_.begin() + qsizetype(b) + 1, blocks_[b + 1].back());
    }
    lasts_[b] = blocks_[b].back();
  }
  ++size_;
  ++version_;
}

bool TKeyList::Erase(const TEntry& e) {
  const size_t b = BlockFor(e);
  if (b >= blocks_.size()) return false;
  auto& blk = blocks_[b];
  auto it = std::lower_bound(blk.begin(), blk.end(), e, [this](const TEntry& x, const TEntry& y) { return Less(x, y); });
  if (it == blk.end() || it->rec != e.rec || it->tie != e.tie || CompareKeys(*it, e) != 0) return false;
  blk.erase(it);
  // An emptied block is dropped, since lasts_ copies each block's back().
  if (blk.empty()) {
    blocks_.erase(blocks_.begin() + qsizetype(b));
    lasts_.erase(lasts_.begin() + qsizetype(b));
  } else {
    lasts_[b] = blk.back();
  }
  --size_;
  ++version_;
  return true;
}

// The entry of a record that has a key (see Has).
TKeyList::TEntry TKeyList::StoredEntry(quint32 rec) const {
  const TRef& r = byRec_[rec - 1];
  TEntry e;
  e.off = r.off;
  e.len = r.len;
  e.head = HeadOf(pool_.constData() + r.off, r.len);
  e.head2 = Head2Of(pool_.constData() + r.off, r.len);
  e.tie = r.tie;
  e.rec = rec;
  return e;
}

bool TKeyList::Has(quint32 rec) const { return rec > 0 && rec <= byRec_.size() && byRec_[rec - 1].present; }

QByteArrayView TKeyList::KeyOf(quint32 rec) const {
  if (!Has(rec)) return {};
  const TRef& r = byRec_[rec - 1];
  return QByteArrayView(pool_.constData() + r.off, r.len);
}

// The key bytes stay in the pool as garbage; the byRec_ slot stays, marked absent.
void TKeyList::Remove(quint32 rec) {
  if (!Has(rec)) return;
  Erase(StoredEntry(rec));
  TRef& r = byRec_[rec - 1];
  r.present = false;
  garbage_ += r.len;
  MaybeCompactPool();
}

// An unchanged key and tie return without bumping version_, so saved positions stay good.
void TKeyList::Put(QByteArrayView key, quint32 rec, quint32 tie) {
  key = Trimmed(key);
  if (Has(rec)) {
    if (byRec_[rec - 1].tie == tie && KeyOf(rec) == key) return;
    Remove(rec);
  }
  const TEntry e = MakeEntry(key, rec, tie);
  Insert(e);
  RefSet(rec, e);
}

// The entry is located from its stored key and tie; the record check rejects any other entry found
// there.
TKeyList::TPos TKeyList::Find(quint32 rec) const {
  if (!Has(rec)) return End();
  const TEntry e = StoredEntry(rec);
  const size_t b = BlockFor(e);
  if (b >= blocks_.size()) return End();
  const auto& blk = blocks_[b];
  auto it = std::lower_bound(blk.begin(), blk.end(), e, [this](const TEntry& x, const TEntry& y) { return Less(x, y); });
  if (it == blk.end() || it->rec != rec) return End();
  return {int(b), int(it - blk.begin())};
}

// The probe has no head2, so matching heads always lead to a full PaddedCompare. Ties are compared
// after keys, so tie 0 finds the start of a key's run and 0xFFFFFFFF the entry after it.
TKeyList::TPos TKeyList::LowerBoundEntry(QByteArrayView key, quint32 tie) const {
  key = Trimmed(key);
  // The probe's bytes are not in the pool: compare them directly.
  const quint64 head = HeadOf(key.data(), key.size());
  auto less = [&](const TEntry& x) {  // x < (key, tie)
    int c;
    if (x.head != head) {
      c = x.head < head ? -1 : 1;
    } else {
      const char* px = pool_.constData() + x.off;
      c = PaddedCompare(px, x.len, key.data(), key.size());
    }
    if (c != 0) return c < 0;
    return x.tie < tie;
  };
  size_t lo = 0, hi = blocks_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (less(lasts_[mid]))
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == blocks_.size()) return End();
  const auto& blk = blocks_[lo];
  auto it = std::partition_point(blk.begin(), blk.end(), less);
  return {int(lo), int(it - blk.begin())};
}

TKeyList::TPos TKeyList::Next(TPos p) const {
  if (IsEnd(p)) return End();
  // Stepping past a block's last entry goes to index 0 of the next; past the final block this
  // equals End().
  if (++p.index >= int(blocks_[size_t(p.block)].size())) {
    ++p.block;
    p.index = 0;
  }
  return p;
}

TKeyList::TPos TKeyList::Prev(TPos p) const {
  if (IsEnd(p)) {
    if (blocks_.empty()) return End();
    return {int(blocks_.size()) - 1, int(blocks_.back().size()) - 1};
  }
  if (p.index > 0) return {p.block, p.index - 1};
  if (p.block == 0) return End();
  return {p.block - 1, int(blocks_[size_t(p.block) - 1].size()) - 1};
}

// Keys that begin with the probe are not below it, so LowerBound("AB") reaches the first key
// starting "AB", and UpperBound, using <= 0, passes them all.
TKeyList::TPos TKeyList::LowerBound(QByteArrayView probe) const {
  size_t lo = 0, hi = blocks_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (ComparePrefix(lasts_[mid], probe) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == blocks_.size()) return End();
  const auto& blk = blocks_[lo];
  auto it = std::partition_point(blk.begin(), blk.end(), [&](const TEntry& x) { return ComparePrefix(x, probe) < 0; });
  return {int(lo), int(it - blk.begin())};
}

TKeyList::TPos TKeyList::UpperBound(QByteArrayView probe) const {
  size_t lo = 0, hi = blocks_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (ComparePrefix(lasts_[mid], probe) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == blocks_.size()) return End();
  const auto& blk = blocks_[lo];
  auto it = std::partition_point(blk.begin(), blk.end(), [&](const TEntry& x) { return ComparePrefix(x, probe) <= 0; });
  return {int(lo), int(it - blk.begin())};
}

void TKeyList::MaybeCompactPool() {
  // Compaction runs only when at least 1 MiB is dead and that is at least half the pool. Live
  // bytes are copied in key order, entry and byRec_ offsets updated, and lasts_ rebuilt since its
  // copies hold old offsets.
  if (garbage_ < (1 << 20) || garbage_ * 2 < pool_.size()) return;
  QByteArray fresh;
  fresh.reserve(pool_.size() - garbage_);
  for (auto& b : blocks_)
    for (TEntry& e : b) {
      const quint32 off = quint32(fresh.size());
      fresh.append(pool_.constData() + e.off, e.len);
      e.off = off;
      if (e.rec > 0 && e.rec <= byRec_.size()) byRec_[e.rec - 1].off = off;
    }
  pool_ = std::move(fresh);
  garbage_ = 0;
  RebuildLasts();
}

// Records mapped to 0 or beyond the map are dropped; the rest are resorted by BulkFinish, as
// renumbered ties can reorder equal keys.
void TKeyList::Renumber(const std::vector<quint32>& map, bool tieIsRec) {
  std::vector<TEntry> all;
  all.reserve(size_t(size_));
  for (auto& b : blocks_)
    for (TEntry e : b) {
      const quint32 nr = e.rec > 0 && e.rec <= map.size() ? map[e.rec - 1] : 0;
      if (nr == 0) continue;
      if (tieIsRec) e.tie = nr;
      e.rec = nr;
      all.push_back(e);
    }
  blocks_.clear();
  lasts_.clear();
  byRec_.clear();
  size_ = 0;
  bulk_ = std::move(all);
  BulkFinish(false);
}

}  // namespace Dbf

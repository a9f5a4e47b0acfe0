/*
 * Keeps the plain upper-case field names of one table in an open-addressing hash table with linear
 * probing, keyed by FNV-1a over the upper-cased bytes. Add fills the table and Grow doubles it.
 * Find first tries a 64-entry cache indexed by the caller's string address, then Look upper-cases
 * and probes. Any Add empties that cache.
 */
#include "platform/dbf/field_name_table.h"

#include <cstring>

namespace Dbf {

namespace {

// One FNV-1a step; 2166136261 below is the offset basis.
template <class TChar>
quint32 HashStep(quint32 h, TChar c) {
  return (h ^ quint8(c)) * 16777619u;
}

}  // namespace

void TFieldNameTable::Clear() {
  slots_.clear();
  used_ = 0;
  seen_ = {};
}

void TFieldNameTable::Grow() {
  std::vector<TSlot> old;
  old.swap(slots_);
  // The table starts at 64 slots and doubles, keeping the size a power of two so that h & mask
  // picks a slot.
  slots_.resize(old.empty() ? 64 : old.size() * 2);
  used_ = 0;
  for (const TSlot& s : old)
    if (s.name[0]) Add(QString::fromLatin1(s.name.data()), s.index);
}

void TFieldNameTable::Add(const QString& upper, int index) {
  // Names that Look would never produce (empty, over 15 chars, non-ASCII, blanks, lower case) are
  // not stored, so the QString look-up answers them.
  if (upper.isEmpty() || upper.size() > kMaxName) return;
  for (QChar c : upper)
    if (c.unicode() > 0x7F || !Plain(char(c.unicode())) || Upper(char(c.unicode())) != char(c.unicode())) return;
  // Keeping the table at most half full guarantees a free slot, which ends every probe loop here
  // and in Look.
  if (slots_.empty() || 2 * (used_ + 1) > int(slots_.size())) Grow();
  // A cached -1 could now be wrong, since the new name may be the one that was missing.
  seen_ = {};
  const QByteArray name = upper.toLatin1();
  quint32 h = 2166136261u;
  for (char c : name) h = HashStep(h, c);
  const size_t mask = slots_.size() - 1;
  for (size_t at = h & mask;; at = (at + 1) & mask) {
    TSlot& s = slots_[at];
    if (!s.name[0]) {
      std::memcpy(s.name.data(), name.constData(), size_t(name.size()) + 1);
      s.index = index;
      ++used_;
      return;
    }
    if (std::strcmp(s.name.data(), name.constData()) == 0) return;  // the first field of a name wins
  }
}

int TFieldNameTable::Find(const char* name) const {
  const quintptr a = quintptr(name);
  TSeen& seen = seen_[(a ^ (a >> 6)) & (seen_.size() - 1)];
  if (seen.at == name) {
    int k = 0;
    while (Upper(name[k]) == seen.upper[size_t(k)] && name[k]) ++k;
    if (!name[k] && !seen.upper[size_t(k)]) return seen.index;
  }
  char upper[kMaxName + 1];
  const int i = Look(name, upper);
  if (i != kNotPlain) {
    seen.at = name;
    std::memcpy(seen.upper.data(), upper, sizeof upper);
    seen.index = i;
  }
  return i;
}

// upper: the name upper-cased, when it is plain.
int TFieldNameTable::Look(const char* name, char* upper) const {
  quint32 h = 2166136261u;
  int n = 0;
  for (; name[n]; ++n) {
    // A 16th character or a non-plain one makes the name unanswerable here. For example, "INFO
    // YEAR" stops at the blank.
    if (n == kMaxName || !Plain(name[n])) return kNotPlain;
    upper[n] = Upper(name[n]);
    h = HashStep(h, upper[n]);
  }
  if (n == 0) return kNotPlain;
  upper[n] = 0;
  if (slots_.empty()) return -1;
  const size_t mask = slots_.size() - 1;
  for (size_t at = h & mask;; at = (at + 1) & mask) {
    const TSlot& s = slots_[at];
    if (!s.name[0]) return -1;
    if (std::memcmp(s.name.data(), upper, size_t(n) + 1) == 0) return s.index;
  }
}

}  // namespace Dbf

#pragma once
// The keys of one tag in memory, in key order: a list of sorted blocks, so
// that a key is found, added or removed in logarithmic time plus a short
// move inside one block, and a walk costs nothing per step.
//
// Keys are byte strings compared as if padded with blanks to equal length
// (so trailing blanks never matter and are not stored); equal keys are
// ordered by a tie number: the record number for keys built from the
// data, the order of arrival for keys added by hand. Every record has at
// most one key.
#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace Dbf {

class TKeyList {
public:
  struct TEntry {
    quint64 head;   // first 8 key bytes, blank-padded, big-endian: most comparisons end here
    quint64 head2;  // the next 8: keys that begin alike (a kind, zeros) are told apart without the pool
    quint32 off;   // key bytes in the pool
    quint32 len;
    quint32 tie;
    quint32 rec;
  };
  struct TPos {
    int block = 0;
    int index = 0;
    bool operator==(const TPos&) const = default;
  };

  void Clear();
  qsizetype Size() const { return size_; }
  // Changes whenever the order changes; a saved TPos is good only while
  // this stays the same.
  quint64 Version() const { return version_; }

  // Bulk loading: Add all entries, then Finish (sorts unless told the
  // entries came in order already; checks that claim).
  void BulkAdd(QByteArrayView key, quint32 rec, quint32 tie);
  void BulkFinish(bool maybeSorted = false);

  // Puts a record under a key, replacing its previous key.
  void Put(QByteArrayView key, quint32 rec, quint32 tie);
  void Remove(quint32 rec);
  bool Has(quint32 rec) const;
  QByteArrayView KeyOf(quint32 rec) const;

  TPos Begin() const { return {0, 0}; }
  TPos End() const { return {int(blocks_.size()), 0}; }
  bool IsEnd(const TPos& p) const { return p.block >= int(blocks_.size()); }
  TPos Next(TPos p) const;
  TPos Prev(TPos p) const;  // Prev(Begin()) == End()
  const TEntry& At(const TPos& p) const { return blocks_[size_t(p.block)][size_t(p.index)]; }
  QByteArrayView Key(const TEntry& e) const { return QByteArrayView(pool_.constData() + e.off, e.len); }
  // The position of a record's entry, End() when it has none.
  TPos Find(quint32 rec) const;

  // First entry whose key, taken over probe's length, is >= probe (or >
  // probe for UpperBound). With a probe longer than a key the key counts
  // as blank-padded.
  TPos LowerBound(QByteArrayView probe) const;
  TPos UpperBound(QByteArrayView probe) const;
  // Compares an entry's key over probe's length: <0, 0, >0.
  int ComparePrefix(const TEntry& e, QByteArrayView probe) const;
  // First entry not below (key, tie) in the full order (End() when none).
  // With tie 0 it is the start of the key's run of equal keys, with
  // tie 0xFFFFFFFF the entry after that run.
  TPos LowerBoundEntry(QByteArrayView key, quint32 tie) const;
  TPos RunBegin(const TPos& p) const { return LowerBoundEntry(Key(At(p)), 0); }
  TPos RunEnd(const TPos& p) const { return LowerBoundEntry(Key(At(p)), 0xFFFFFFFFu); }
  bool SameKey(const TEntry& a, const TEntry& b) const;

  // Calls f(entry) for every entry in order.
  template <class F>
  void ForEach(F f) const {
    for (const auto& b : blocks_)
      for (const TEntry& e : b) f(e);
  }
  // Renumbers records after a pack: map[old - 1] is the new number, 0 for
  // a removed record. tieIsRec: the ties are record numbers and follow.
  void Renumber(const std::vector<quint32>& map, bool tieIsRec);

  static QByteArrayView Trimmed(QByteArrayView key);

private:
  struct TRef {
    quint32 off = 0;
    quint32 len = 0;
    quint32 tie = 0;
    bool present = false;
  };
  // Small enough that adding a key in the middle moves little.
  static constexpr size_t kBlockMax = 256;

  TEntry MakeEntry(QByteArrayView key, quint32 rec, quint32 tie);
  TEntry StoredEntry(quint32 rec) const;
  bool Less(const TEntry& a, const TEntry& b) const;
  int CompareKeys(const TEntry& a, const TEntry& b) const;
  void Insert(const TEntry& e);
  bool Erase(const TEntry& e);
  size_t BlockFor(const TEntry& e) const;
  void MaybeCompactPool();
  void RefSet(quint32 rec, const TEntry& e);

  void RebuildLasts();

  std::vector<std::vector<TEntry>> blocks_;
  // lasts_[i] is blocks_[i].back(): the search for a block reads one
  // small array instead of a line of every block it passes.
  std::vector<TEntry> lasts_;
  std::vector<TEntry> bulk_;
  std::vector<TRef> byRec_;  // index rec - 1
  QByteArray pool_;
  qsizetype garbage_ = 0;
  qsizetype size_ = 0;
  quint64 version_ = 0;
};

}  // namespace Dbf

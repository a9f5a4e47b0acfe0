// The in-memory key list of a tag, checked against a plain sorted model
// through many random changes (enough to split and empty its blocks).
#include <QByteArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "platform/dbf/key_list.h"

using Dbf::TKeyList;

namespace {

// Blank-padded comparison, the rule keys are ordered by.
int Padded(const QByteArray& a, const QByteArray& b) {
  const qsizetype n = std::max(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const quint8 x = i < a.size() ? quint8(a[i]) : quint8(' ');
    const quint8 y = i < b.size() ? quint8(b[i]) : quint8(' ');
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

struct TModel {
  std::map<quint32, std::pair<QByteArray, quint32>> byRec;  // rec -> key, tie
  std::vector<std::pair<QByteArray, quint32>> Sorted() const {
    std::vector<std::pair<QByteArray, quint32>> v;
    for (const auto& [rec, kt] : byRec) v.push_back({kt.first, rec});
    std::sort(v.begin(), v.end(), [&](const auto& a, const auto& b) {
      const int c = Padded(a.first, b.first);
      if (c) return c < 0;
      return byRec.at(a.second).second < byRec.at(b.second).second;
    });
    return v;
  }
};

QByteArray RandomKey(std::mt19937& r) {
  // Few distinct letters and lengths: many equal keys, and keys that differ
  // only by trailing blanks or by a byte below the blank.
  static const char alphabet[] = {'A', 'B', ' ', '\x10', '\xF0'};
  QByteArray k;
  const int len = int(r() % 20);  // on both sides of 8 and 16 bytes
  for (int i = 0; i < len; ++i) k += alphabet[r() % 5];
  return k;
}

// The list holds exactly these entries in this order, forwards and
// backwards, and finds each by its record.
void ExpectOrder(const TKeyList& list, const std::vector<std::pair<QByteArray, quint32>>& want) {
  ASSERT_EQ(list.Size(), qsizetype(want.size()));
  size_t i = 0;
  for (TKeyList::TPos p = list.Begin(); !list.IsEnd(p); p = list.Next(p), ++i) {
    ASSERT_LT(i, want.size());
    const auto& e = list.At(p);
    ASSERT_EQ(e.rec, want[i].second) << "at " << i;
    ASSERT_EQ(Padded(list.Key(e).toByteArray(), want[i].first), 0);
    ASSERT_TRUE(list.Find(e.rec) == p);
  }
  ASSERT_EQ(i, want.size());
  i = want.size();
  for (TKeyList::TPos p = list.Prev(list.End()); !list.IsEnd(p); p = list.Prev(p)) ASSERT_EQ(list.At(p).rec, want[--i].second);
  ASSERT_EQ(i, 0u);
}

}  // namespace

// A table that is appended to puts most keys after every other one
// (growing numbers, or one key again with a growing record number); now
// and then a key lands in the middle, or a row goes.
TEST(KeyList, KeysArrivingAtTheEndStayInOrderAmongOthers) {
  struct TCase {
    const char* name;
    QByteArray (*key)(quint32 rec, std::mt19937& r);
  };
  const TCase cases[] = {
      {"growing number", [](quint32 rec, std::mt19937&) { return QByteArray::number(100000 + rec); }},
      {"one key", [](quint32, std::mt19937&) { return QByteArray("KEY"); }},
      {"few groups, growing within", [](quint32 rec, std::mt19937&) { return QByteArray::number(1000 + rec / 700); }},
      {"long keys alike at the start", [](quint32 rec, std::mt19937& r) {
         // a kind, a zero-padded person and a year, as the tags of documents
         return QByteArray("SZV") + QByteArray::number(qulonglong(r() % 5000)).rightJustified(10, '0') +
                QByteArray::number(2000 + rec % 7) + (r() % 3 ? QByteArray() : QByteArray(" ", 1) + char('A' + r() % 3));
       }},
      {"mostly growing", [](quint32 rec, std::mt19937& r) {
         return r() % 8 == 0 ? RandomKey(r) : QByteArray("Z") + QByteArray::number(100000 + rec);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 r(7);
    TKeyList list;
    TModel model;
    for (quint32 rec = 1; rec <= 3000; ++rec) {
      const QByteArray k = c.key(rec, r);
      list.Put(k, rec, rec);
      model.byRec[rec] = {k, rec};
      if (rec % 5 == 0) {
        const quint32 gone = 1 + r() % rec;
        list.Remove(gone);
        model.byRec.erase(gone);
      }
      if (rec % 11 == 0) {  // an older record changes its key
        const quint32 old = 1 + r() % rec;
        const QByteArray k2 = RandomKey(r);
        list.Put(k2, old, old);
        model.byRec[old] = {k2, old};
      }
    }
    ExpectOrder(list, model.Sorted());
    if (HasFatalFailure()) return;
  }
}

// Long keys replaced again and again leave their old bytes behind until
// the list packs its key store; the order and the searches hold across.
TEST(KeyList, LongKeysStayInOrderWhenTheirStoreIsPacked) {
  std::mt19937 r(11);
  TKeyList list;
  TModel model;
  auto longKey = [&r] { return QByteArray::number(qulonglong(r() % 100000)).rightJustified(6, '0') + QByteArray(600, 'x'); };
  for (int round = 0; round < 4; ++round)
    for (quint32 rec = 1; rec <= 2000; ++rec) {
      const QByteArray k = longKey();
      list.Put(k, rec, rec);
      model.byRec[rec] = {k, rec};
    }
  const auto want = model.Sorted();
  ExpectOrder(list, want);
  if (HasFatalFailure()) return;
  const QByteArray probe = want[want.size() / 2].first.left(6);
  size_t lo = 0;
  while (want[lo].first.left(6) < probe) ++lo;
  const TKeyList::TPos p = list.LowerBound(probe);
  ASSERT_FALSE(list.IsEnd(p));
  EXPECT_EQ(list.At(p).rec, want[lo].second);
}

TEST(KeyList, StaysInOrderThroughRandomChanges) {
  std::mt19937 r(2024);
  TKeyList list;
  TModel model;
  // Start from a bulk load, as an index file does.
  for (quint32 rec = 1; rec <= 3000; ++rec) {
    const QByteArray k = RandomKey(r);
    list.BulkAdd(k, rec, rec);
    model.byRec[rec] = {k, rec};
  }
  list.BulkFinish();
  quint32 seq = 100000;
  for (int step = 0; step < 20000; ++step) {
    const quint32 rec = 1 + r() % 6000;
    if (r() % 3 == 0) {
      list.Remove(rec);
      model.byRec.erase(rec);
    } else {
      const QByteArray k = RandomKey(r);
      const quint32 tie = r() % 2 ? rec : ++seq;
      list.Put(k, rec, tie);
      model.byRec[rec] = {k, tie};
    }
    if (step % 2000 != 1999) continue;
    const auto want = model.Sorted();
    SCOPED_TRACE(step);
    ExpectOrder(list, want);
    if (testing::Test::HasFatalFailure()) return;
    // Bounds by prefix agree with a linear search.
    for (int q = 0; q < 50; ++q) {
      const QByteArray probe = RandomKey(r);
      auto prefixCmp = [&](const QByteArray& key) {
        QByteArray k = key.left(probe.size());
        return Padded(k + QByteArray(std::max<qsizetype>(0, probe.size() - k.size()), ' '), probe);
      };
      size_t lo = 0;
      while (lo < want.size() && prefixCmp(want[lo].first) < 0) ++lo;
      size_t hi = lo;
      while (hi < want.size() && prefixCmp(want[hi].first) <= 0) ++hi;
      const TKeyList::TPos l = list.LowerBound(probe), u = list.UpperBound(probe);
      ASSERT_EQ(list.IsEnd(l), lo == want.size());
      if (!list.IsEnd(l)) {
        ASSERT_EQ(list.At(l).rec, want[lo].second) << probe.toHex().toStdString();
      }
      ASSERT_EQ(list.IsEnd(u), hi == want.size());
      if (!list.IsEnd(u)) {
        ASSERT_EQ(list.At(u).rec, want[hi].second);
      }
      // The run of equal keys around an entry.
      if (!list.IsEnd(l)) {
        const TKeyList::TPos b = list.RunBegin(l), e = list.RunEnd(l);
        size_t rb = lo, re = lo;
        while (rb > 0 && Padded(want[rb - 1].first, want[lo].first) == 0) --rb;
        while (re < want.size() && Padded(want[re].first, want[lo].first) == 0) ++re;
        ASSERT_EQ(list.At(b).rec, want[rb].second);
        ASSERT_EQ(list.IsEnd(e), re == want.size());
        if (!list.IsEnd(e)) {
          ASSERT_EQ(list.At(e).rec, want[re].second);
        }
      }
    }
  }
  // Renumbering after a pack keeps the order and drops removed records.
  std::vector<quint32> map(6000, 0);
  quint32 next = 0;
  for (quint32 rec = 1; rec <= 6000; ++rec)
    if (rec % 4) map[rec - 1] = ++next;
  const auto before = model.Sorted();
  list.Renumber(map, false);
  std::vector<quint32> want;
  for (const auto& [key, rec] : before)
    if (map[rec - 1]) want.push_back(map[rec - 1]);
  std::vector<quint32> got;
  list.ForEach([&](const TKeyList::TEntry& e) { got.push_back(e.rec); });
  EXPECT_EQ(got, want);
}

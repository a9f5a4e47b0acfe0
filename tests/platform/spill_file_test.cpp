#include <gtest/gtest.h>

#include <vector>

#include "platform/spill_file.h"

namespace {

// Pieces come back by their offsets in any order, whether they still wait
// in memory or were written out (more than a megabyte put aside), and
// reads between puts do not disturb later puts.
TEST(SpillFile, PiecesComeBackByOffsetInAnyOrder) {
  TSpillFile spill;
  std::vector<std::pair<qint64, QByteArray>> put;
  for (int i = 0; i < 300; ++i) {
    const QByteArray bytes = QByteArray(i % 7 == 0 ? 0 : 5000 + i, char('a' + i % 26));
    const qint64 at = spill.Put(bytes);
    ASSERT_GE(at, 0);
    put.emplace_back(at, bytes);
    if (i % 50 == 0) {
      QByteArray back;
      ASSERT_TRUE(spill.Get(put.front().first, back));
      EXPECT_EQ(back, put.front().second);
    }
  }
  for (auto it = put.rbegin(); it != put.rend(); ++it) {
    QByteArray back;
    ASSERT_TRUE(spill.Get(it->first, back));
    EXPECT_EQ(back, it->second);
  }
}

TEST(SpillFile, OffsetsThatAreNoPieceAreRefused) {
  TSpillFile spill;
  QByteArray back;
  EXPECT_FALSE(spill.Get(0, back));  // nothing put yet
  const qint64 at = spill.Put("abc");
  EXPECT_FALSE(spill.Get(-1, back));
  EXPECT_FALSE(spill.Get(at + 100, back));
  ASSERT_TRUE(spill.Get(at, back));
  EXPECT_EQ(back, QByteArray("abc"));
  spill.Clear();
  EXPECT_FALSE(spill.Get(at, back));
  const qint64 again = spill.Put("xy");
  ASSERT_TRUE(spill.Get(again, back));
  EXPECT_EQ(back, QByteArray("xy"));
}

}  // namespace

/*
 * Runs FindIntRow over a fake cursor of optional integers to check what it finds and where it
 * leaves the cursor. A match with stay true leaves the cursor on the matching row. With stay
 * false, or when nothing matches, the starting position is restored.
 */
#include "codes/table_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/dbf/dbf_table.h"

using namespace Codes;

namespace {

// A table of one integer column, some rows empty.
class TFakeCursor {
public:
  explicit TFakeCursor(std::vector<std::optional<int>> rows)
      : rows_(std::move(rows)) {}
  void First() { pos_ = 0; }
  void Next() { ++pos_; }
  bool Eof() const { return pos_ >= rows_.size(); }
  bool IsEmpty(const QString&) const { return !rows_.at(pos_).has_value(); }
  long long GetInt(const QString&) const { return rows_.at(pos_).value_or(0); }
  std::size_t SavePosition() const { return pos_; }
  void RestorePosition(std::size_t b) { pos_ = b; }
  // Public so the test can set the start row and read where the search left it.
  std::size_t pos_ = 0;

private:
  std::vector<std::optional<int>> rows_;
};

// The search runs straight over the table engine's cursor.
static_assert(TSearchableCursor<Dbf::TDbfTable>);

TEST(TableSearch, FindsSkipsEmptyAndRestores) {
  const struct {
    int value;
    bool stay;
    bool found;
    std::size_t finalPos;
  } cases[] = {
      {0, true, true, 3},    // the empty rows before do not read as 0
      {7, true, true, 1},    {7, false, true, 2},
      {9, true, true, 4},    {5, true, false, 2},
      {5, false, false, 2},
  };
  for (const auto& c : cases) {
    // The search starts from row 2, yet the 7 in row 1 is still found, so the scan begins at the
    // first row.
    TFakeCursor cursor({std::nullopt, 7, std::nullopt, 0, 9});
    cursor.pos_ = 2;
    EXPECT_EQ(FindIntRow(cursor, QStringLiteral("CODE"), c.value, c.stay), c.found)
        << c.value;
    EXPECT_EQ(cursor.pos_, c.finalPos) << c.value;
  }
  TFakeCursor empty({});
  EXPECT_FALSE(FindIntRow(empty, QStringLiteral("CODE"), 1, true));
}

}  // namespace

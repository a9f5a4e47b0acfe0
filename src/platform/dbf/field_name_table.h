#pragma once
// Field names found from a C string without making a QString: most callers
// name fields with literals (t.GetInt("UNIQNUM")), and turning each into a
// QString to look it up cost more than reading the field.
//
// Holds the upper-cased names of one table that are plain ASCII; a plain
// name asked for is upper-cased as it is compared, so the answer is the one
// the QString look-up would give. Any other name (blanks, letters outside
// ASCII, longer than kMaxName) is not answered here.
//
// The same literal is asked for again and again: the last answers are kept
// by the name's address, each with the upper-cased name it was given for,
// and used only when the text at that address still matches it.
#include <QString>

#include <array>
#include <vector>

namespace Dbf {

class TFieldNameTable {
public:
  static constexpr int kNotPlain = -2;  // the caller looks the name up as a QString
  static constexpr int kMaxName = 15;

  void Clear();
  // upper: the field's name upper-cased, as the QString look-up keys it.
  void Add(const QString& upper, int index);
  // The field's index, -1 when the table has no such field, kNotPlain
  // when the name cannot be answered here.
  int Find(const char* name) const;

private:
  struct TSeen {
    const char* at = nullptr;
    std::array<char, kMaxName + 1> upper{};
    int index = -1;
  };
  int Look(const char* name, char* upper) const;
  struct TSlot {
    std::array<char, kMaxName + 1> name{};  // 0-terminated; empty = free
    int index = -1;
  };
  static char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
  static bool Plain(char c) { return c > ' ' && c < 0x7F; }
  void Grow();
  std::vector<TSlot> slots_;  // a power of two, at most half full
  mutable std::array<TSeen, 64> seen_{};
  int used_ = 0;
};

}  // namespace Dbf

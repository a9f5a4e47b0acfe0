#pragma once
// Search of a table for the row whose integer field holds a value.
// Works over any cursor that offers the few operations below, so that it
// does not tie the codes to one table engine.
#include <QString>
#include <concepts>

namespace Codes {

// What a cursor must offer:
//   Bookmark() / GotoBookmark(b) - remember and restore the position;
//   First(), Next(), Eof()       - walk the rows;
//   IsNull(field)                - the field of the current row is empty;
//   IntValue(field)              - its value as an integer.
template <class C>
concept TSearchableCursor = requires(C c, const QString& f) {
  c.First();
  c.Next();
  { c.Eof() } -> std::convertible_to<bool>;
  { c.IsNull(f) } -> std::convertible_to<bool>;
  { c.IntValue(f) } -> std::convertible_to<long long>;
  c.GotoBookmark(c.Bookmark());
};

// From the first row, rows whose field is empty skipped. Returns whether a
// row was found; the cursor's position is restored unless the row was found
// and stayOnFound is set.
template <TSearchableCursor C>
bool FindIntRow(C& cursor, const QString& field, long long value,
                bool stayOnFound) {
  const auto mark = cursor.Bookmark();
  bool found = false;
  for (cursor.First(); !cursor.Eof(); cursor.Next()) {
    if (cursor.IsNull(field)) continue;
    if (static_cast<long long>(cursor.IntValue(field)) == value) {
      found = true;
      break;
    }
  }
  if (!(found && stayOnFound)) cursor.GotoBookmark(mark);
  return found;
}

}  // namespace Codes

#pragma once
// Search of a table for the row whose integer field holds a value.
// Works over any cursor that offers the few operations below, so that it
// does not tie the codes to one table engine.
#include <QString>
#include <concepts>

namespace Codes {

// What a cursor must offer (Dbf::TDbfTable does):
//   SavePosition() / RestorePosition(p) - remember and restore the place;
//   First(), Next(), Eof()              - walk the rows;
//   IsEmpty(field)                      - the field of the row is empty;
//   GetInt(field)                       - its value as an integer.
template <class C>
concept TSearchableCursor = requires(C c, const QString& f) {
  c.First();
  c.Next();
  { c.Eof() } -> std::convertible_to<bool>;
  { c.IsEmpty(f) } -> std::convertible_to<bool>;
  { c.GetInt(f) } -> std::convertible_to<long long>;
  c.RestorePosition(c.SavePosition());
};

// From the first row, rows whose field is empty skipped. Returns whether a
// row was found; the cursor's position is restored unless the row was found
// and stayOnFound is set.
template <TSearchableCursor C>
bool FindIntRow(C& cursor, const QString& field, long long value,
                bool stayOnFound) {
  const auto mark = cursor.SavePosition();
  bool found = false;
  for (cursor.First(); !cursor.Eof(); cursor.Next()) {
    if (cursor.IsEmpty(field)) continue;
    if (static_cast<long long>(cursor.GetInt(field)) == value) {
      found = true;
      break;
    }
  }
  if (!(found && stayOnFound)) cursor.RestorePosition(mark);
  return found;
}

}  // namespace Codes

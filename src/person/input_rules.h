#pragma once
// What each card field accepts while the user types, and the same rule
// over a whole text for values that arrive at once (pasted, or given on
// the command line). Names and address parts are Cyrillic: a Latin letter
// is refused (the window beeps and switches the keyboard to Russian).
#include <QString>

namespace Person {

enum class TInputKind {
  Free,      // anything
  Name,      // names, birthplace parts, citizenship: no digits, no Latin
  Office,    // department: digits allowed, no Latin
  Address,   // address look-ups: no Latin
  House,     // house, block, flat: no quotes, commas, angle brackets
  Digits,    // clock number, document number, insurance number
  Index,     // postal index: digits only
  Decimal,   // district coefficient: digits and one decimal separator
};

// The rule of a field of the person tables (case-insensitive name).
TInputKind InputKindOf(const QString& field);

bool IsLatinLetter(QChar c);

// One typed character; `text` is what the field holds before it (for the
// one decimal separator).
bool Accepts(TInputKind kind, QChar c, const QString& text = QString());

// Typing a decimal separator: ",", ".", "Б", "б", "Ю", "ю" become the
// separator "." unless one is present; anything else stays.
QChar DecimalKey(QChar c);

// The first character of a text that the field refuses; -1 when none.
int FirstRefused(TInputKind kind, const QString& text);

}  // namespace Person

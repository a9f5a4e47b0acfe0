#pragma once
// Plain descriptions of a table's fields and of its index tags. The
// schema of every table is written down with these, and a table is
// created from them.
#include <QString>
#include <QList>

namespace Dbf {

// dBASE field types as stored in the header: C character, N numeric,
// F float (same text form as N), D date (YYYYMMDD), L logical, M memo
// (10-character block number into the .dbt file). Foreign tables may
// carry other types; they are read (I 4-byte integer, B double, Y currency,
// T date-time) or shown raw, and keep their letter in this enum.
enum class TFieldType : char {
  Char = 'C', Num = 'N', Float = 'F', Date = 'D', Logical = 'L', Memo = 'M',
  Integer = 'I', Double = 'B', Currency = 'Y', DateTime = 'T',
};

struct TFieldDef {
  QString name;          // at most 10 characters (letters, digits, _); kept as spelled, found without regard to case
  TFieldType type = TFieldType::Char;
  int width = 0;         // C: 1..254; N/F: 1..20; D: 8; L: 1; M: 10 (D, L, M widths are forced)
  int decimals = 0;      // N/F only

  static TFieldDef C(const QString& n, int w) { return {n, TFieldType::Char, w, 0}; }
  static TFieldDef N(const QString& n, int w, int d = 0) { return {n, TFieldType::Num, w, d}; }
  static TFieldDef F(const QString& n, int w, int d = 0) { return {n, TFieldType::Float, w, d}; }
  static TFieldDef D(const QString& n) { return {n, TFieldType::Date, 8, 0}; }
  static TFieldDef L(const QString& n) { return {n, TFieldType::Logical, 1, 0}; }
  static TFieldDef M(const QString& n) { return {n, TFieldType::Memo, 10, 0}; }
};

using TFieldList = QList<TFieldDef>;

// A tag of an index file. A tag with an empty key expression, or with the
// expression "sxChar(n)", holds only keys added by hand (TDbfTable::AddKey);
// keyLength (or n) gives the width of its keys (shorter keys are padded
// with blanks).
struct TTagDef {
  QString name;          // case-insensitive when looked up
  QString keyExpr;       // xBase key expression, e.g. "STRZERO(UniqLev1,10,0)+STRZERO(InfoYear,4,0)"
  QString forExpr;       // optional condition; empty = every record
  bool unique = false;   // one entry per distinct key: the first record met wins
  int keyLength = 0;     // only for hand-filled tags (empty keyExpr)

  static TTagDef Hand(const QString& n, int len) { TTagDef t; t.name = n; t.keyLength = len; return t; }
};

// A tag over a key expression, optionally unique and conditional.
inline TTagDef MakeTag(const QString& name, const QString& expr, bool unique = false, const QString& cond = QString()) {
  TTagDef t;
  t.name = name;
  t.keyExpr = expr;
  t.forExpr = cond;
  t.unique = unique;
  return t;
}

using TTagList = QList<TTagDef>;

}  // namespace Dbf

/*
 * Compares records field by field after bringing each value to a spelling that both exchange
 * formats share. The comparison method is chosen by the field kind. Lost on a record adds the
 * record's tag when the type changed, or else the name of each field that differs. Lost on a node
 * first checks the node's own record. It then pairs the nested records of each kind by position
 * and compares each pair the same way.
 */
#include "exchange/xml/record_diff.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text.h"

namespace RecordDiff {

namespace {

// Trimmed, upper case, and double quotes turned into apostrophes, so «ООО "А"» and «ооо 'а' »
// compare equal.
QString Spelled(const QString& s) {
  QString t = Text::Upper(s.trimmed());
  t.replace(QLatin1Char('"'), QLatin1Char('\''));
  return t;
}

// Keeps only the digits, so a number written with or without separators, spaces or dashes gives
// the same string.
QString Digits(const QString& s) {
  QString d;
  for (QChar c : s)
    if (c.isDigit()) d += c;
  return d;
}

// Both 0 and 18991230 count as an empty date.
bool EmptyDate(qint32 d) { return d == 0 || d == 18991230; }

// Keeps `lost` free of duplicates, in the order the names were first found.
void Add(QStringList& lost, const QString& name) {
  if (!lost.contains(name)) lost << name;
}

}  // namespace

// The field definition and the field kind come from `a`; `b` is expected to be a record of the
// same type.
bool SameValue(const TRecord& a, const TRecord& b, int field) {
  const TFieldDef& def = RecordCatalogue::Fields(a.Type())[size_t(field)];
  switch (a.Kind(field)) {
    case TFieldKind::Str:
    case TFieldKind::OwnTag:
    case TFieldKind::Version:
      return Spelled(a.Str(field)) == Spelled(b.Str(field));
    case TFieldKind::Code: {
      QString x = Spelled(a.Str(field)), y = Spelled(b.Str(field));
      // The text format writes an empty code as "0" (a document number excepted).
      if (std::strcmp(def.name, "DocNumber") != 0) {
        if (x == QLatin1String("0")) x.clear();
        if (y == QLatin1String("0")) y.clear();
      }
      return x == y;
    }
    case TFieldKind::InsNum:
      return Digits(a.Str(field)) == Digits(b.Str(field));
    case TFieldKind::Real:
      // Sums are equal within half a cent. For example, 10.004 and 10.00 match, but 10.01 and
      // 10.00 (a difference of 0.01) do not.
      return std::abs(a.Real(field) - b.Real(field)) < 0.005;
    case TFieldKind::Date:
      return (EmptyDate(a.Date(field)) && EmptyDate(b.Date(field))) || a.Date(field) == b.Date(field);
    case TFieldKind::Addr:
    case TFieldKind::AddrIndex:
    case TFieldKind::AddrPlain:
      // Addresses are compared through the text that the text format writes for them, not part by
      // part.
      return Spelled(a.Address(field).FileText()) == Spelled(b.Address(field).FileText());
    default:
      // Every other kind is compared as a whole number.
      return a.Int(field) == b.Int(field);
  }
}

void Lost(const TRecord& from, const TRecord& to, QStringList& lost) {
  const QString tag = RecordCatalogue::Tag(from.Type());
  if (to.Type() != from.Type()) {
    Add(lost, tag);
    return;
  }
  const auto defs = RecordCatalogue::Fields(from.Type());
  // Stops at the shorter of the record's field count and the catalogue's field list.
  for (int f = 0; f < from.FieldCount() && f < int(defs.size()); ++f)
    if (!SameValue(from, to, f)) Add(lost, tag + QLatin1Char('.') + QString::fromLatin1(defs[size_t(f)].name));
}

void Lost(const TRecordNode& from, const TRecordNode& to, QStringList& lost) {
  Lost(from.record, to.record, lost);
  // Nested records kind by kind, in order.
  std::vector<int> types;
  // The distinct nested kinds, in the order each first appears in `from`.
  for (const TRecordNode& c : from.children)
    if (std::find(types.begin(), types.end(), c.record.Type()) == types.end()) types.push_back(c.record.Type());
  for (int type : types) {
    const auto a = from.Children(type), b = to.Children(type);
    // When `to` has fewer records of this kind, only the kind's tag is added. The pairs that do
    // exist are still compared field by field.
    if (b.size() < a.size()) Add(lost, RecordCatalogue::Tag(type));
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) Lost(*a[i], *b[i], lost);
  }
}

}  // namespace RecordDiff

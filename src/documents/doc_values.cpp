/*
 * Converts between table values and record values: kopeck sums rounded to whole roubles or printed
 * as text, integers held inside the range of their record field, date fields packed or printed in
 * ISO form, and trimmed text. None of the functions keeps state.
 */
#include "documents/doc_values.h"

#include <QtMath>

#include "stage/date_str.h"

namespace DocValues {

qint64 RoundToRoubles(qint64 kopecks) {
  const bool negative = kopecks < 0;
  const qint64 a = negative ? -kopecks : kopecks;
  qint64 roubles = a / 100;
  const qint64 rest = a % 100;
  // Rounds half to even. 1050 kopecks gives 10 roubles with a rest of 50, and 10 is even, so the
  // result is 1000. 1150 gives 11, which is odd, so the result is 1200. A negative sum rounds its
  // magnitude, so -1150 gives -1200.
  if (rest > 50 || (rest == 50 && (roubles % 2) != 0)) ++roubles;
  return (negative ? -roubles : roubles) * 100;
}

double SumValue(qint64 kopecks, bool roubles) {
  return double(roubles ? RoundToRoubles(kopecks) : kopecks) / 100.0;
}

void PutNumber(TRecord& r, int field, qint64 value) {
  qint64 lo = 0, hi = 0;
  switch (r.Kind(field)) {
    case TFieldKind::Byte: hi = 255; break;
    case TFieldKind::Word: hi = 65535; break;
    case TFieldKind::Int:
      lo = -2147483647LL - 1;
      hi = 2147483647LL;
      break;
    default:
      // Any field kind other than byte, word and int takes the value without bounds.
      r.SetInt(field, value);
      return;
  }
  r.SetInt(field, qBound(lo, value, hi));
}

QString MoneyText(qint64 kopecks) {
  const qint64 a = kopecks < 0 ? -kopecks : kopecks;
  // The sign is written on its own, so -50 prints "-0.50". The kopecks are padded to two digits.
  return QStringLiteral("%1%2.%3").arg(kopecks < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString FormText(const Dbf::TDbfTable& t, const QString& field) {
  const int i = t.FieldIndex(field);
  if (i < 0) return {};
  if (t.Field(i).type == Dbf::TFieldType::Date) {
    const QDate d = t.GetDate(i);
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
  }
  return t.GetString(i).trimmed();
}

qint32 PackedDate(const QDate& d) { return d.isValid() ? DateStr::DateToPacked(d) : 0; }

qint32 PackedDate(const Dbf::TDbfTable& t, const QString& field) { return PackedDate(t.GetDate(field)); }
qint32 PackedDate(const Dbf::TDbfTable& t, const char* field) { return PackedDate(t.GetDate(field)); }

QString Trimmed(const Dbf::TDbfTable& t, const QString& field) { return t.GetString(field).trimmed(); }
QString Trimmed(const Dbf::TDbfTable& t, const char* field) { return t.GetString(field).trimmed(); }

}  // namespace DocValues

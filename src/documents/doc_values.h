#pragma once
// Small conversions between table values and record values that every
// document kind needs: money in kopecks, numbers that must fit the record's
// field, packed dates, trimmed text.
#include <QDate>
#include <QString>

#include "exchange/text/record.h"
#include "platform/dbf/dbf_table.h"

namespace DocValues {

// Kopecks to whole roubles, halves to even (10.50 -> 10, 11.50 -> 12).
qint64 RoundToRoubles(qint64 kopecks);
// The pack sum as the record carries it: whole roubles when asked, else kopecks.
double SumValue(qint64 kopecks, bool roubles);

// A number put into an integer field of a record. Byte and word fields
// cannot carry values outside 0..255 and 0..65535: they are held at the
// nearest value the field can carry instead of wrapping around.
void PutNumber(TRecord& r, int field, qint64 value);

// Kopecks as the forms print money: "1234.56", "-0.50".
QString MoneyText(qint64 kopecks);
// A value of the current row for a printed form: text trimmed, numbers as
// stored, dates as YYYY-MM-DD. Null when the row has no such field.
QString FormText(const Dbf::TDbfTable& t, const QString& field);

// Date field of the current row packed (YYYYMMDD); 0 when empty.
qint32 PackedDate(const Dbf::TDbfTable& t, const QString& field);
qint32 PackedDate(const Dbf::TDbfTable& t, const char* field);  // a literal name: no QString made
qint32 PackedDate(const QDate& d);

// Text field trimmed.
QString Trimmed(const Dbf::TDbfTable& t, const QString& field);
QString Trimmed(const Dbf::TDbfTable& t, const char* field);  // a literal name: no QString made

}  // namespace DocValues

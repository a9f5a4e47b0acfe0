#pragma once
// Money as integer kopecks. Table values are read from their text and
// written as text, so no sum ever passes through binary floating point.
#include <QString>
#include <QtGlobal>

namespace Money {

// "1234.56", "1234,5", "-7", " 12 " -> kopecks. False (out unchanged) for
// anything else: letters, more than two decimals, an empty text.
bool Parse(const QString& text, qint64& kopecks);
// The same, an unreadable or empty text giving 0.
qint64 ParseOr0(const QString& text);
// "1234.56" (separator '.' unless given), always two decimals.
QString Text(qint64 kopecks, QChar separator = QLatin1Char('.'));

}  // namespace Money

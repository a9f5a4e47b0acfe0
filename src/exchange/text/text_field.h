#pragma once
// The values of a text record file's fields: numbers, reals and insurance
// numbers as the file writes and reads them.
#include <QString>
#include <QtGlobal>

namespace TextField {
// The text without the blanks at either end (only blanks, not tabs).
QString TrimBlanks(const QString& s);
// Fixed point with `decimals` places, "." as point, no leading zeros,
// halves rounded away from zero: 0 -> "0.00", -5.5 -> "-5.50".
QString FormatReal(double value, int width, int decimals);
// Strict decimal integer (optional sign, digits, surrounding blanks).
bool ParseInt(const QString& text, qint64& value);
// Strict decimal real with "." as point; no infinities or NaN.
bool ParseReal(const QString& text, double& value);
// Insurance number as read from a file: digits regrouped into 11 places.
QString NormalizeInsNum(const QString& text);
}  // namespace TextField

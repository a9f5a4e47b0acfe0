#pragma once
// Filling to length and numbers written with a given decimal separator.
// Nothing here touches process-wide locale settings.
#include <QChar>
#include <QString>

namespace Codes {

// Filled on the right (FillRight) or the left (FillLeft) with ch up to
// length; a text already as long stays unchanged (never cut).
QString FillRight(const QString& text, int length, QChar ch = QLatin1Char(' '));
QString FillLeft(const QString& text, int length, QChar ch = QLatin1Char(' '));

// Parses a decimal number written with separator as decimal point: blanks
// around, optional sign, digits, optional separator and digits, optional
// exponent. On failure returns false and leaves target unchanged.
bool TextToNumber(const QString& text, QChar separator, double& target);
// The same with 0 as the result of a failure.
double TextToNumberOrZero(const QString& text, QChar separator);

// Formats by the pattern of (width - decimals - 1) zeros, the separator and
// decimals zeros (no zero before the separator when width <= decimals + 1;
// no separator when decimals is 0). Rounds half away from zero. With
// stripZeros, leading zeros go (a sign is set aside and put back; at least
// one character stays, and a zero right before the separator stays).
QString NumberToText(double value, QChar separator, int width, int decimals,
                     bool stripZeros);

}  // namespace Codes

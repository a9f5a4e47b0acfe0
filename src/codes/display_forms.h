#pragma once
// Display forms of insurance and registration numbers and of dates.
#include <QDate>
#include <QString>

namespace Codes {

// "12345678901" -> "123-456-789 01": characters 1-3, "-", 4-6, "-", 7-9,
// " ", 10-11 (a short text gives short groups; nothing is invented). An
// empty or blank text gives the empty text.
QString InsNumDisplay(const QString& digits);

// "87-5-123" -> "087-005-000123": three parts split at "-", each trimmed,
// the first two left-padded with "0" to 3, the third to 6. A text without two
// "-" is returned trimmed; further "-" stay in the third part.
QString RegNumDisplay(const QString& text);

// "0870050001234" -> "087-005-0001234": characters 1-3, "-", 4-6, "-", 7-16.
QString RegNumFromDigits(const QString& digits);

// "\"5\" марта 2004": the day without leading zero in double quotes, a blank,
// the month in the genitive, a blank, the year. Empty for an invalid date.
QString DateInWords(const QDate& date);

// Month name in the genitive ("января" .. "декабря"); empty outside 1..12.
QString MonthGenitive(int month);

}  // namespace Codes

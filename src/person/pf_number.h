#pragma once
// The insurance number of a person (СНИЛС): eleven digits, the last two a
// check number over the first nine.
#include <QString>

namespace Person {

// The digits of a number as typed, with the usual separators ("-" and
// blanks) removed; other characters are kept so that the check fails.
QString PfNumberDigits(const QString& typed);

// The check number of nine digits: the digits weighted 9, 8, … 1, summed,
// taken modulo 101 and then modulo 100. -1 when the text is not nine digits.
int PfCheckNumber(const QString& nineDigits);

// Empty passes; otherwise exactly eleven digits whose last two are the
// check number of the first nine.
bool PfNumberValid(const QString& digits);

}  // namespace Person

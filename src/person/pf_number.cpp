/*
 * Strips separators from a typed insurance number and checks its last two digits against a
 * weighted sum of the first nine.
 */
#include "person/pf_number.h"

namespace Person {

QString PfNumberDigits(const QString& typed) {
  QString s;
  for (QChar c : typed)
    if (c != '-' && c != ' ') s += c;
  return s;
}

int PfCheckNumber(const QString& nineDigits) {
  if (nineDigits.size() != 9) return -1;
  int sum = 0;
  for (int i = 0; i < 9; ++i) {
    const QChar c = nineDigits[i];
    if (c < '0' || c > '9') return -1;
    sum += (c.unicode() - '0') * (9 - i);
  }
  // E.g. 112233445 weighs to 9+8+14+12+15+12+12+8+5 = 95; 95 % 101 % 100 = 95, so "11223344595" is
  // valid.
  return sum % 101 % 100;
}

bool PfNumberValid(const QString& digits) {
  if (digits.isEmpty()) return true;
  if (digits.size() != 11) return false;
  for (QChar c : digits)
    if (c < '0' || c > '9') return false;
  return PfCheckNumber(digits.left(9)) == digits.mid(9).toInt();
}

}  // namespace Person

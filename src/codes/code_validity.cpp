/*
 * Decides whether a classifier entry is in force, either on 1 July of a year or against a period's
 * bounds.
 */
#include "codes/code_validity.h"

namespace CodeValidity {

bool InForceInYear(const QDate& from, const QDate& to, int year) {
  const QDate day(year, 7, 1);
  // An entry that ends exactly on 1 July is out of that year, since its end must be later.
  return (from.isNull() || from < day) && !to.isNull() && to > day;
}

bool InForceDuring(const QDate& from, const QDate& to, const QDate& begin, const QDate& end) {
  if (to.isValid() && begin.isValid() && to < begin) return false;
  if (from.isValid() && end.isValid() && from > end) return false;
  return true;
}

}  // namespace CodeValidity

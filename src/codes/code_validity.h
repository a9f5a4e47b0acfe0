#pragma once
// When a classifier entry is in force. Its validity dates are "Срок
// действия с/по"; an empty date is an open end unless said otherwise.
#include <QDate>

namespace CodeValidity {

// The categories and the reporting-year classifiers: in force on 1 July
// of the year, both ends strictly; an empty begin is the earliest date,
// an empty end leaves the entry out of every year.
bool InForceInYear(const QDate& from, const QDate& to, int year);

// The classifiers of work periods: the entry must not end before the
// period begins nor begin after it ends. Empty dates of either side are
// open ends.
bool InForceDuring(const QDate& from, const QDate& to, const QDate& begin, const QDate& end);

}  // namespace CodeValidity

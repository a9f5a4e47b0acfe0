#pragma once
// How the printed forms show the documents' values: ISO dates (a template
// formats them), and empty where a number or a date is not there, so that a
// form prints a blank rather than a zero.
#include <QDate>
#include <QString>
#include <string>

#include "documents/pf_doc.h"
#include "documents/szv4_person.h"

namespace FormTexts {

// A value name the template asked for, in any case. The forms ask every
// value through chains of these: a name of another length ends there.
bool SameName(const QString& name, const char* expected);
inline bool Is(const QString& name, const char* expected) {
  return name.size() == qsizetype(std::char_traits<char>::length(expected)) && SameName(name, expected);
}

QString Date(qint32 packed);
QString Date(const QDate& d);
QString Number(qint64 v);
QString Real(double v);

// The form row of a period's (or a privileged line's) conditions.
TFormRow ConditionRow(const TSzv4Conditions& c);
// A work period's row with its number and dates, then its privileged lines
// as rows of their own without a number: the periods are numbered as the
// file numbers them.
void AddPeriodRows(std::vector<TFormRow>& rows, int number, const TSzv4Period& period, qint32 begin, qint32 end);

}  // namespace FormTexts

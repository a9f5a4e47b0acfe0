#pragma once
// How the printed forms show the documents' values: ISO dates (a template
// formats them), and empty where a number or a date is not there, so that a
// form prints a blank rather than a zero.
#include <QDate>
#include <QString>

#include "documents/pf_doc.h"
#include "documents/szv4_person.h"

namespace FormTexts {

// A value name the template asked for, in any case.
bool Is(const QString& name, const char* expected);

QString Date(qint32 packed);
QString Date(const QDate& d);
QString Number(qint64 v);
QString Real(double v);

// The form row of a period's (or a privileged line's) conditions.
TFormRow ConditionRow(const TSzv4Conditions& c);

}  // namespace FormTexts

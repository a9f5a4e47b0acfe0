#pragma once
// How the fields of the program's tables are offered to the user in the
// import and export windows: their display labels, the captions of the
// tables, and what a database field type becomes in a template.
#include <QList>
#include <QString>

#include "platform/dbf/dbf_defs.h"

namespace FieldCaptions {

// The display label of a field of PersInf.dbf, Stage.dbf, PersDue.dbf,
// AddPays.dbf or PayCharges.dbf (file name or object name, any case);
// the field name itself when it has none (keys and service fields, which
// are never offered).
QString Label(const QString& table, const QString& field);
// A field is offered when its label differs from its name.
bool Offered(const QString& table, const QString& field);

// The caption of a database field type in the template editor ("Строка" …).
QString TypeCaption(Dbf::TFieldType type, int decimals);
// A database field type -> template type code (1 STR … 6 REAL, 0 other).
int TemplateType(Dbf::TFieldType type, int decimals);

struct TOffered {
  QString table;    // object name, "Dbf_PersInfo"
  QString field;    // as in the table, "FAM"
  QString label;    // "Фамилия"
  Dbf::TFieldType type = Dbf::TFieldType::Char;
  int decimals = 0;
};
// The offered fields of a table in the table's field order.
QList<TOffered> OfferedFields(const QString& objectName);

}  // namespace FieldCaptions

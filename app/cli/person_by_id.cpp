/*
 * Moves the person table to the person named by UNIQNUM or insurance number and scopes the child
 * tables to it; spaces and dashes are dropped first, so any other non-digit is a usage error.
 */
#include "cli/person_by_id.h"

#include <QVariant>

#include "platform/error.h"
#include "storage/data_box.h"

void GoToPersonById(TDataBox& box, const QString& id) {
  TDbTable& p = box.Get(QStringLiteral("Dbf_PersInfo"));
  QString digits = id.trimmed();
  const bool separated = digits.contains('-') || digits.contains(' ');
  digits.remove(' ').remove('-');
  bool ok = false;
  const qint64 key = digits.toLongLong(&ok);
  if (!ok) throw TUsageError(QStringLiteral("Лицо задается ключом UNIQNUM или страховым номером: ") + id);
  // For example, "123-456-789 01" has separators, so its eleven digits 12345678901 are located in
  // PFNUM; "42" is located as UNIQNUM 42.
  const bool found = separated || digits.size() == 11 ? p.Locate("PFNUM", digits) : p.Locate("UNIQNUM", QVariant(key));
  if (!found) throw TKvError(QStringLiteral("Лицо не найдено: ") + id);
  box.ScopeChildren();
}

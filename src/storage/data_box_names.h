#pragma once
// Names the data module's own files share: its table objects and the
// child tables that follow the current person and year.
#include <QString>

#include "storage/db_table.h"

namespace DataBoxNames {

inline const QString kPersInfo = QStringLiteral("Dbf_PersInfo");
inline const QString kOrganiz = QStringLiteral("Dbf_Organiz");
inline const QString kLookUp = QStringLiteral("Dbf_LookUp");
inline const QString kLookOrg = QStringLiteral("Dbf_LookOrg");

// Child tables restricted to the person and the reporting year.
inline const char* const kPersonYearChildren[] = {"Dbf_PersDue", "Dbf_Stage",  "Dbf_Dubl",
                                                  "Dbf_Change",  "Dbf_Pays", "Dbf_AddPays"};

inline bool Is(const TDbTable& t, const QString& name) {
  return t.ObjectName().compare(name, Qt::CaseInsensitive) == 0;
}
inline bool Is(const TDbTable& t, const char* name) {
  // Asked on every move and every new row: no string is made for it.
  const QLatin1StringView n(name);
  return t.ObjectName().size() == n.size() && t.ObjectName().compare(n, Qt::CaseInsensitive) == 0;
}

}  // namespace DataBoxNames

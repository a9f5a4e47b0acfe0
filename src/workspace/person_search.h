#pragma once
// The search of the person list ("Поиск"): by clock number, else by
// insurance number, else by surname, each a soft seek on its tag of
// PersInf.dbf, so that the person found, or the next one in that order,
// becomes current. Nothing given: a beep and nothing else; a key that is
// not there: a beep, and the next one is taken.
#include <QString>
#include <QStringList>
#include <functional>

class TDataBox;

namespace Workspace {

struct TFindRequest {
  QString surname;   // LE1_Fam
  QString clockNum;  // ME1_ClockNum
  QString pfNum;     // ME2_PFNum, separators allowed
};

struct TFindResult {
  bool searched = false;  // something was given
  bool found = false;     // the key itself was there
  quint32 recNo = 0;      // the person to show; 0 when none is at or after the key
};

// shown: whether a record is in the person list (under a filter the
// record found may not be); the first one shown at or after it is taken.
// Reads through a cursor of its own: the person table does not move.
TFindResult FindPerson(TDataBox& box, const TFindRequest& request,
                       const std::function<bool(quint32 recNo)>& shown = {});

// The surnames of PersInf.dbf, each once, in surname order (LE1_Fam).
QStringList PersonSurnames(TDataBox& box);
// The departments of PersInf.dbf, each once, in order (LE_OFFICE).
QStringList PersonOffices(TDataBox& box);

}  // namespace Workspace

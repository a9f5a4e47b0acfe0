#pragma once
// Work of the main window over many persons of the list: deleting the
// selected persons and clearing the unload information. Both talk to the
// user through TUserIo, drive its progress and restore the data module's
// state even when they fail.
#include <QList>
#include <QString>

class TDataBox;
class TUserIo;

namespace Workspace {

// Deletes the persons of these PersInf.dbf record numbers with all their
// rows, after asking. False when nothing was deleted (empty selection or
// the answer No).
// The question asked first: the warning, how many persons and the
// names of the first few, so that the user sees whom the selection holds.
QString DeletePersonsQuestion(TDataBox& box, const QList<quint32>& recNos);
bool DeletePersons(TDataBox& box, TUserIo& io, const QList<quint32>& recNos);

// The confirmation asked before clearing the unload information of a mode.
QString ClearUnloadQuestion(int mode);
// Deletes every ExpPack.dbf row of the mode's documents (any year) of the
// persons of these record numbers, after asking. Returns the rows deleted,
// -1 when the user said No.
int ClearUnloadInfo(TDataBox& box, TUserIo& io, const QList<quint32>& recNos);

}  // namespace Workspace

/*
 * Runs the main window's work over many persons at once: cascade deletion of selected persons and
 * removal of their ExpPack.dbf unload rows for the current work mode. Each operation first asks
 * the user, then works inside a TBulkGuard that switches the data module to bulk mode and disables
 * its controls. It walks the given PersInf.dbf record numbers while reporting progress, and
 * restores the person cursor before the guard ends. The final message is shown only after the
 * guard has closed.
 */
#include "workspace/person_bulk.h"

#include "codes/work_modes.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "workspace/list_texts.h"
#include "platform/dbf/dbf_table.h"

namespace Workspace {

namespace {

// Bulk state on, restored whatever happens.
class TBulkGuard {
public:
  // Entering bulk mode means cursor moves in the loops below do not re-range the child tables, so
  // each step re-ranges them itself when it needs to.
  TBulkGuard(TDataBox& box, TUserIo& io, const QString& status) : box_(box), io_(io) {
    box_.SetBulk(true);
    box_.DisableControls();
    io_.Status(status);
    io_.Progress(0);
  }
  // The child tables are re-ranged on the person the cursor ends on. Any error from that is
  // swallowed so that a destructor running during unwinding never throws.
  ~TBulkGuard() {
    box_.SetBulk(false);
    box_.EnableControls();
    try {
      box_.ScopeChildren();
    } catch (const TKvError&) {
    }
    io_.Progress(0);
    io_.Status(QStringLiteral("Просмотр записей"));
  }

private:
  TDataBox& box_;
  TUserIo& io_;
};

}  // namespace

QString DeletePersonsQuestion(TDataBox& box, const QList<quint32>& recNos) {
  // At most this many names are listed in the question, however large the selection.
  constexpr int kNamed = 5;
  QStringList names;
  if (auto pers = box.OpenSecondView(QStringLiteral("Dbf_PersInfo")))
    for (int i = 0; i < recNos.size() && names.size() < kNamed; ++i)
      if (pers->GoTo(recNos[i]) && !pers->IsDeleted()) names << TDataBox::FioText(*pers);
  // The "Всего " prefix is cut from the count text, leaving for example "3 человека" after
  // "Выделено: ".
  QString text = QStringLiteral("Все данные о сотрудниках, выделенных в списке, будут удалены.\r\n\r\n") +
                 QStringLiteral("Выделено: ") + CountText(recNos.size()).mid(QStringLiteral("Всего ").size()) +
                 QStringLiteral("\r\n") + names.join(QStringLiteral("\r\n"));
  // The remainder also counts selected records that could not be reached or were already deleted,
  // since those add no name.
  if (recNos.size() > names.size())
    text += QStringLiteral("\r\n… и ещё ") + QString::number(recNos.size() - names.size());
  return text;
}

bool DeletePersons(TDataBox& box, TUserIo& io, const QList<quint32>& recNos) {
  if (recNos.isEmpty()) {
    io.Warning(QStringLiteral("Нет выбранных записей!"));
    return false;
  }
  if (!io.Ask(DeletePersonsQuestion(box, recNos))) return false;
  {
    TBulkGuard guard(box, io, QStringLiteral("Удаление записей"));
    TDbTable& pers = box.Get(QStringLiteral("Dbf_PersInfo"));
    // The cursor position before the loop is saved so the main window returns to the same person
    // if that person survives.
    const Dbf::TPosition pos = pers.SavePosition();
    int done = 0;
    for (quint32 recNo : recNos) {
      if (pers.GoTo(recNo) && !pers.IsDeleted()) {
        // In bulk mode moving the cursor did not re-range the child tables, so they are ranged on
        // this person before the cascade deletes its rows.
        box.ScopeChildren();
        box.DeletePersonCascade();
      }
      // Progress is an integer percentage of records handled, skipped ones included: for 3 records
      // it reports 33, 66 and 100.
      io.Progress(int(++done * 100 / recNos.size()));
    }
    pers.RestorePosition(pos);
    // If the saved person was one of those deleted, or the position is no longer valid, the cursor
    // goes to the first person instead.
    if (pers.RecNo() == 0 || pers.IsDeleted()) pers.First();
  }
  io.Info(QStringLiteral("Данные были успешно удалены"));
  return true;
}

QString ClearUnloadQuestion(int mode) {
  const QString what = mode <= 3   ? QStringLiteral("анкетных данных")
                       : mode <= 5 ? QStringLiteral("индивидуальных сведений")
                       : mode == 6 ? QStringLiteral("сведений о стаже (СЗВ-К)")
                       : mode == 7 ? QStringLiteral("заявлений о доп. взносах (ДСВ-1)")
                                   : QStringLiteral("реестра доп. взносов (ДСВ-3)");
  return QStringLiteral("Информация о выгрузке ") + what +
         QStringLiteral(" для всех сотрудников, представленных в списке, будет удалена");
}

int ClearUnloadInfo(TDataBox& box, TUserIo& io, const QList<quint32>& recNos) {
  const int mode = box.WorkMode();
  if (!io.Ask(ClearUnloadQuestion(mode))) return -1;
  int deleted = 0;
  {
    TBulkGuard guard(box, io, QStringLiteral("Обработка записей"));
    TDbTable& pers = box.Get(QStringLiteral("Dbf_PersInfo"));
    TDbTable& exp = box.Get(QStringLiteral("Dbf_ExpPack"));
    const Dbf::TPosition pos = pers.SavePosition();
    // The scope key is the mode's group key followed by the UNIQNUM padded to 10 digits, so
    // UNIQNUM 42 gives group + "0000000042" and covers every year.
    const QString group = Codes::WorkModeGroupKey(mode);
    int done = 0;
    exp.SetTag(QStringLiteral("FindWM"));
    for (quint32 recNo : recNos) {
      if (pers.GoTo(recNo)) {
        // Every year of the person's documents of the mode.
        exp.SetScope(group + QString::number(pers.GetInt("UNIQNUM")).rightJustified(10, '0'));
        // Each delete takes the row out of the scope, so the loop goes back to First each time
        // rather than calling Next. It stops when the scope is empty or the cursor stands on no
        // record.
        for (exp.First(); !exp.Eof() && exp.RecNo() != 0; exp.First()) {
          exp.Delete();
          ++deleted;
        }
      }
      io.Progress(int(++done * 100 / recNos.size()));
    }
    // The scope is cleared so that later users of ExpPack.dbf see the whole table.
    exp.ClearScope();
    pers.RestorePosition(pos);
  }
  io.Info(QStringLiteral("Операция завершена"));
  return deleted;
}

}  // namespace Workspace

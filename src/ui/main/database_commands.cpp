#include "ui/main/database_commands.h"

#include <QApplication>
#include <QDateTime>

#include "platform/error.h"
#include "storage/data_box.h"
#include "storage/db_maintenance.h"
#include "ui/main/main_form.h"
#include "ui/main/person_list_model.h"
#include "workspace/person_list.h"
#include "ui/main/recover_form.h"
#include "workspace/auto_correct_run.h"

namespace {

// The window is busy with the hourglass while a command runs; the person
// list is refreshed at the end whatever the outcome.
class TBusyRun {
public:
  TBusyRun(TMainForm& main, int busy) : main_(main) {
    main_.SetBusy(busy);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TBusyRun() {
    QApplication::restoreOverrideCursor();
    if (refresh_) {
      main_.RebuildList();
      emit main_.PersonChanged();
    }
    main_.SetBusy(0);
  }
  // The database could not be reopened: nothing may read the tables again.
  void NoRefresh() { refresh_ = false; }

private:
  TMainForm& main_;
  bool refresh_ = true;
};

// Errors end the command with their message, never the program.
template <typename F>
void Guarded(TDataBox& box, F&& f) {
  try {
    f();
  } catch (const TKvError& e) {
    box.Io().Error(e.Text());
  }
}

void Reindex(TMainForm& main, TDataBox& box, bool pack) {
  TBusyRun busy(main, 1);
  // The list's own cursor would hold the person table open.
  main.ListModel().List().CloseViews();
  Guarded(box, [&] {
    TDbMaintenance m(box);
    if (pack) m.PackTables();
    else m.Reindex();
  });
}

void AutoCorrect(TMainForm& main, TDataBox& box) {
  TRecoverForm form(&main);
  if (form.exec() != QDialog::Accepted) return;
  const TRecoverOptions options = form.Options();
  TRecoverReport report;
  bool ran = false;
  {
    TBusyRun busy(main, 2);
    Guarded(box, [&] {
      Workspace::RunAutoCorrect(box, options, &report);
      ran = true;
    });
  }
  if (ran) box.Io().Info(QStringLiteral("Результаты автокорректировки:\n") + report.Lines().join('\n'));
}

void Archive(TMainForm& main, TDataBox& box) {
  TDbMaintenance m(box);
  const QString folder = m.ArchiveFolder();
  const QString name = TDbMaintenance::FreeArchiveName(folder, QDateTime::currentDateTime());
  if (!box.Io().Ask(m.ArchiveQuestion(folder, name), QString())) return;
  TBusyRun busy(main, 1);
  Guarded(box, [&] { m.Archive(folder, name); });
}

void Restore(TMainForm& main, TDataBox& box) {
  TUserIo& io = box.Io();
  if (!io.Ask(QStringLiteral("Вы уверены, что хотите заместить существующие данные данными из архива?"), QString()))
    return;
  TDbMaintenance m(box);
  const QString file = io.ChooseOpenFile(QStringLiteral("Восстановление из архива"), m.ArchiveFolder(),
                                         QStringLiteral("Архивы базы данных (*.zip)|*.zip"));
  if (file.isEmpty()) return;
  if (!io.Ask(QStringLiteral("Данные будут заменены данными из архива. Текущая информация будет стерта"), QString()))
    return;
  TBusyRun busy(main, 1);
  try {
    if (m.Restore(file)) main.RefreshOrganisations();
  } catch (const TKvError& e) {
    // Neither the restored nor the old database opens: the program ends.
    busy.NoRefresh();
    io.Error(e.Text());
    QCoreApplication::exit(1);
  }
}

}  // namespace

void RegisterDatabaseCommands(TMainForm& main, TDataBox& box) {
  main.SetCommand(QStringLiteral("MM_Reindex"), [&main, &box] { Reindex(main, box, false); });
  main.SetCommand(QStringLiteral("MM_PackFile"), [&main, &box] { Reindex(main, box, true); });
  main.SetCommand(QStringLiteral("MM_CheckIntegrity"), [&main, &box] { AutoCorrect(main, box); });
  main.SetCommand(QStringLiteral("MM_Arc"), [&main, &box] { Archive(main, box); });
  main.SetCommand(QStringLiteral("MM_Recov"), [&main, &box] { Restore(main, box); });
}

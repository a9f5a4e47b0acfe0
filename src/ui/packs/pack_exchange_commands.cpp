/*
 * Holds the main window's pack exchange steps. Unload asks for a target folder and hands the pack
 * to TPackUnload. Load picks a file with TLoadForm and runs TPackLoad under a wait cursor.
 * TPackCheckRunner routes a check to the built-in check, the XML checker window or an external
 * CheckPSN process, and reports its state through CheckingChanged. The last-report command reopens
 * the stored report at the current person.
 */
#include "ui/packs/pack_exchange_commands.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include "packs/pack_check.h"
#include "packs/pack_unload.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "ui/main/main_form.h"
#include "ui/packs/check_result_form.h"
#include "ui/packs/check_xml_form.h"
#include "ui/packs/load_form.h"

namespace PackExchangeUi {

bool Unload(QWidget* parent, TDataBox& box, const std::optional<TPackRow>& pack) {
  TPackUnload unload(box);
  if (!unload.CanUnload(pack)) return false;
  const QString start = unload.StartFolder();
  // The default folder is a Windows drive ("A:\"); where it does not exist
  // the chooser opens on the home folder instead of a folder of that name.
  QString shown = QDir::fromNativeSeparators(start);
  if (!QFileInfo(shown).isDir()) shown = QDir::homePath();
  const QString chosen =
      QFileDialog::getExistingDirectory(parent, QStringLiteral("Копировать выгруженные пачки в ..."), shown);
  if (chosen.isEmpty()) {
    // The cancellation is reported with the configured start folder, not with the home folder
    // shown in its place.
    unload.Cancelled(start);
    return false;
  }
  return unload.Unload(*pack, chosen).has_value();
}

std::optional<TLoadResult> Load(QWidget* parent, TDataBox& box) {
  const QString file = TLoadForm::Choose(box.Cfg().LoadPath, parent);
  if (file.isEmpty()) return std::nullopt;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::optional<TLoadResult> r;
  try {
    r = TPackLoad(box).Load(file);
  } catch (const TKvError& e) {
    // The cursor is restored before the error box, so the message is not shown under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    box.Io().Error(e.Text());
    return std::nullopt;
  }
  QApplication::restoreOverrideCursor();
  return r;
}

}  // namespace PackExchangeUi

TPackCheckRunner::TPackCheckRunner(TDataBox& box, QWidget* window) : QObject(window), box_(box), window_(window) {
  // The process's end is routed to PsnEnded. The default showReport opens the result form modally
  // and forwards its mark changes; showReport is a member the caller can replace.
  process_.finished = [this](int code) { PsnEnded(code); };
  showReport = [this](const QString& report) {
    TCheckResultForm form(box_, report, QString(), window_);
    connect(&form, &TCheckResultForm::MarksChanged, this, &TPackCheckRunner::MarksChanged);
    form.exec();
  };
}

TPackCheckRunner::~TPackCheckRunner() = default;

void TPackCheckRunner::Check(const std::optional<TPackRow>& pack) {
  TUserIo& io = box_.Io();
  // CheckingChanged(true) is emitted first on every path. Each later exit emits the real state
  // again, e.g. running_ after a refused preparation.
  emit CheckingChanged(true);
  const bool xml = pack && TPackCheck::IsXml(*pack);
  // Only the external non-XML checker runs in the background. A second non-XML request while it
  // runs offers to stop it instead of starting another; an XML check is not blocked by it.
  if (!xml && running_) {
    if (io.Ask(QStringLiteral("Программа уже запущена.\r\nПрервать выполнение программы ?"))) {
      if (!process_.Terminate())
        io.Error(QStringLiteral("Не удалось прервать выполнение программы.\r\nВозможно, программа уже завершена."));
      // running_ is cleared even when termination fails.
      running_ = false;
      emit CheckingChanged(false);
    }
    return;
  }
  TPackCheck check(box_);
  if (!check.CheckerConnected(xml)) {
    // No checker of the fund: the built-in check, in the same report window.
    if (const std::optional<QString> report = check.VerifyStored(pack); report && showReport) showReport(*report);
    emit CheckingChanged(running_);
    return;
  }
  const std::optional<QString> temp = check.Prepare(pack);
  if (!temp) {
    emit CheckingChanged(running_);
    return;
  }
  if (xml) {
    TCheckXMLForm form(box_, *temp, window_);
    form.SetPause(xmlPause);
    // The XML window runs modally and blocks until it closes, so no running state is kept for it.
    form.exec();
    emit CheckingChanged(running_);
    return;
  }
  const TCheckPsnCall call = check.PsnCall(*temp);
  QString why;
  if (!process_.Start(call, &why)) {
    io.Error(QStringLiteral("Ошибка при запуске программы проверки: \r\n") + why);
    running_ = false;
    emit CheckingChanged(false);
    return;
  }
  // running_, temp_ and report_ are set only after a successful start; PsnEnded uses report_ and
  // temp_ when the process ends.
  running_ = true;
  temp_ = *temp;
  report_ = call.reportPath;
}

void TPackCheckRunner::PsnEnded(int exitCode) {
  running_ = false;
  emit CheckingChanged(false);
  TPackCheck check(box_);
  // PsnFinished judges the exit code. Only when it agrees is the report shown and then passed,
  // with the temporary file, to PsnReportShown.
  if (check.PsnFinished(exitCode)) {
    if (showReport) showReport(report_);
    check.PsnReportShown(report_, temp_);
  }
  emit PsnDone();
}

void RegisterPackExchangeCommands(TMainForm& main, TDataBox& box) {
  main.SetCommand(QStringLiteral("MM_ShowLastLog"), [&main, &box] {
    const QString last = box.Cfg().LastLogName;
    TDbTable* persons = box.Table(QStringLiteral("Dbf_PersInfo"));
    // A record number of 0 counts as no current person, which gives an empty number and so opens
    // the report on row 0.
    const QString pf = persons && persons->RecNo() != 0 ? persons->GetString("PFNUM").trimmed() : QString();
    TCheckResultForm form(box, last, pf, &main);
    QObject::connect(&form, &TCheckResultForm::MarksChanged, &main, [&main] {
      // Only the person list's viewport is repainted so that the new marks appear; no data is
      // reloaded.
      if (auto* list = main.findChild<QAbstractItemView*>(QStringLiteral("DBG_FIO"))) list->viewport()->update();
    });
    form.exec();
  });
}

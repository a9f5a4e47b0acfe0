#pragma once
// What the packs window's buttons "Сохранить на диск", "Загрузить" and
// "Проверить " do, for that window to call, and the main window's command
// MM_ShowLastLog (the last checker report, on the current person).
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "packs/pack_load.h"
#include "packs/pack_registry.h"
#include "platform/checkers/check_psn_process.h"

class QWidget;
class TDataBox;
class TMainForm;

namespace PackExchangeUi {

// The folder dialog "Копировать выгруженные пачки в ..." and the unloading
// of the pack. True when the file was written.
bool Unload(QWidget* parent, TDataBox& box, const std::optional<TPackRow>& pack);

// The chooser "Загрузка пачек документов ПФР" and the loading of the file
// chosen, with the wait cursor. Nothing when the chooser was cancelled.
std::optional<TLoadResult> Load(QWidget* parent, TDataBox& box);

}  // namespace PackExchangeUi

// The checks of the packs window: one CheckPSN run at a time, which the
// user may go on working beside; an XML pack opens the XML check window;
// without a checker of the pack's format, the built-in check's report
// opens in the report window.
class TPackCheckRunner : public QObject {
  Q_OBJECT
public:
  TPackCheckRunner(TDataBox& box, QWidget* window);
  ~TPackCheckRunner() override;

  // "Проверить " on a pack row.
  void Check(const std::optional<TPackRow>& pack);
  bool Running() const { return running_; }

  // How a report is shown (the report window, modal); tests replace it.
  std::function<void(const QString& reportPath)> showReport;
  // The pause the XML checker's library is given (tests pass 0).
  int xmlPause = 1000;

signals:
  // The packs window shows "Проверяется пачка, пожайлуста подождите ..."
  // while checking is true.
  void CheckingChanged(bool checking);
  // A CheckPSN run ended and what it gave was shown.
  void PsnDone();
  // The person list's marks changed.
  void MarksChanged();

private:
  void PsnEnded(int exitCode);

  TDataBox& box_;
  QWidget* window_;
  TCheckPsnProcess process_;
  bool running_ = false;
  QString temp_;
  QString report_;
};

void RegisterPackExchangeCommands(TMainForm& main, TDataBox& box);

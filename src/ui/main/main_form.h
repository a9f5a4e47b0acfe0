#pragma once
// TMainForm: the main window. The organisation, work mode and year choice
// at the top, the person list on the left, on the right the tabs of the
// current person's document of the mode, menus, tool bar and a status bar
// with the state text, the filter panel and the progress bar.
//
// Other windows plug in by command name: SetCommand("MM_Packs", handler)
// makes the menu item and its tool button usable. A command nothing
// carries out stays visible and disabled. The tabs are empty pages (found
// by their TS_ name with TabPage) that the person card fills; it follows
// the list through PersonChanged and ModeChanged.
#include <QMainWindow>
#include <functional>
#include <memory>

#include "ui/common/qt_user_io.h"
#include "workspace/command_rules.h"

class TDataBox;
class TPersonListModel;
namespace Workspace {
class TPersonAnchor;
}
class QAction;
class QKeyEvent;
class QMouseEvent;
class QLabel;
class QProgressBar;

namespace Ui {
class TMainForm;
}

class TMainForm : public QMainWindow, public TProgressView {
  Q_OBJECT
public:
  TMainForm(TDataBox& box, TUserIo& io, QWidget* parent = nullptr);
  ~TMainForm() override;

  static const QString kCaption;

  // The start-up step: last mode, organisation, year, first person.
  void FirstRun();

  // ------------------------------------------------------------ state
  int WorkMode() const { return mode_; }
  // Switches the mode as CB_WorkMode and the mode menu items do.
  void SwitchMode(int mode);
  int ReportYear() const;
  void ChooseYear(int year);
  // Selects the organisation by its VIEWNAME; false when there is none.
  bool ChooseOrganisation(const QString& viewName);
  // Fills the organisation choice again (after the organisation card).
  void RefreshOrganisations();

  // 0 viewing, 1 editing, 2 adding (the person card drives it).
  int RecordState() const { return recordState_; }
  void SetRecordState(int state);
  bool Modified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }
  // Long work: while not 0 the person count is not refreshed; back to 0
  // refreshes it.
  int Busy() const { return busy_; }
  void SetBusy(int busy);

  // ------------------------------------------------------------ list
  // Rebuilds the person list and keeps the current person when possible.
  void RebuildList();
  TPersonListModel& ListModel() { return *model_; }
  // List rows of the selection, ascending.
  QList<int> SelectedRows() const;
  int CurrentRow() const;
  void SetCurrentRow(int row);
  // Moves the data module's person table to the current list row; the card
  // is told whenever the row's person is not the one last shown.
  void SyncCurrentPerson();
  // Rebuilds the list and makes the person of that key current (a person
  // just added or saved).
  void ShowPerson(qint64 uniqNum);
  // Runs a command as its menu item does: when enabled, and, unless the
  // command itself chooses the person, with the list, the data module's
  // cursor and the card brought back to the person the user had.
  void RunCommand(const QString& name);

  // ------------------------------------------------------------ frame
  QWidget* TabPage(const QString& name) const;
  // Asked before the window closes and before the mode, year or
  // organisation changes (unsaved changes); false keeps things as they are.
  void SetCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }
  void SetCommand(const QString& name, std::function<void()> handler);
  void UpdateCommands();
  Workspace::TCommandState CommandState() const;

  void ShowProgress(int percent) override;
  void ShowStatus(const QString& text) override;
  QString StatusText() const;

  TDataBox& Box() { return box_; }
  TUserIo& Io() { return io_; }

  // Own commands, public so that tests and other windows can call them.
  // Selects (or clears) the rows from..to, in either order.
  void SelectRows(int from, int to, bool select);
  void SelectOne();
  void SelectAll();
  void UnselectAll();
  void ToggleHighlight();
  void ClearHighlights();
  void SetSortOrder(int order);
  void DeleteSelected();
  void ClearUnloadInfo();
  void EditOptions();

signals:
  // The current person changed: the tabs load it.
  void PersonChanged();
  // The mode, year or organisation changed (after the list was rebuilt).
  void ModeChanged(int mode);
  void YearChanged(int year);
  void OrganisationChanged();
  // The settings window was closed with "ОК" (EnterAsTab and the like).
  void SettingsChanged();
  // A classifier editor closed: the look-up lists read their tables again.
  void ClassifiersChanged();

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildCommands();
  void BuildStatusBar();
  void FillYears();
  void ShowModeTabs();
  void UpdateCount();
  void OnOrganisationChosen(int index);
  void OnQuickSearch(const QString& text);
  void RestoreWindowState();
  void SaveWindowState();
  QAction* Command(const QString& name) const;
  void ReturnTo(const Workspace::TPersonAnchor& anchor);
  // Ctrl/Shift clicks and keys of the list; true when handled.
  bool ListMouse(QMouseEvent* e);
  bool ListKey(QKeyEvent* key);

  TDataBox& box_;
  TUserIo& io_;
  std::unique_ptr<Ui::TMainForm> ui_;
  TPersonListModel* model_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* filter_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QMap<QString, std::function<void()>> handlers_;
  int mode_ = 0;
  int recordState_ = 0;
  bool modified_ = false;
  int busy_ = 0;
  std::function<bool()> closeGuard_;
  QMap<QString, QString> tabTitles_;  // page name -> its tab's caption
  quint32 announced_ = 0;  // record of the person last announced by PersonChanged
  bool filling_ = false;  // the choices are being filled: their signals do nothing
};

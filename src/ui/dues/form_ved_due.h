#pragma once
// TFormVedDue ("Ведомость уплаты страховых взносов"): the statement of
// payments of one year. The window shows what TStatementEditor holds and
// forwards the user's changes to it; the rules, the recalculation, the
// checks and the save are the editor's. "Далее" ends with OK after the
// checks (the statement saved, DBF_OrgDue on it); "Выход" saves and ends
// with Cancel.
#include <QDate>
#include <QDialog>
#include <memory>

#include "dues/statement_editor.h"

class TDataBox;
class TMainForm;
class QTableWidget;

namespace Ui {
class TFormVedDue;
}

class TFormVedDue : public QDialog {
  Q_OBJECT
public:
  // The data module's working year must be the statement year while the
  // window lives (Execute sees to it).
  TFormVedDue(TDataBox& box, int year, const QDate& dateFill, QWidget* parent = nullptr);
  ~TFormVedDue() override;

  // Shows the window modally with the working year set to the statement
  // year; true (and the statement's key) when it ended with "Далее".
  static bool Execute(TDataBox& box, int year, const QDate& dateFill, QWidget* parent = nullptr,
                      qint64* statement = nullptr);

  TStatementEditor& Editor() { return editor_; }

  void AddRow(TDueList l);
  void EditRow(TDueList l);
  void DeleteRow(TDueList l);
  void Recalculate(bool filtered);
  void Next();
  void ExitSaving();

private:
  void FillCategories();
  void ShowAll();
  void ShowLists();
  void ShowList(TDueList l);
  void SetButtons();
  QTableWidget* Grid(TDueList l) const;
  QString Caption(TDueList l) const;
  void TakeAccrued();
  template <typename F>
  void Guarded(F&& f);

  std::unique_ptr<Ui::TFormVedDue> ui_;
  TDataBox& box_;
  TStatementEditor editor_;
  bool showing_ = false;
};

// The main window's "Ведомость уплаты страховых взносов" (MM_VedDue): the
// statement of the working year; "Далее" forms its ADV-11 pack with the
// settings' options and shows the protocol.
void RegisterStatementCommands(TMainForm& main, TDataBox& box);

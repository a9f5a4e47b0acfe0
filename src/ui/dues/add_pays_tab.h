#pragma once
// The register tab TS_AddPaysRegistry of the person card (mode 8): the
// grid DBG_AddPays over the person's additional contributions of the year
// (the card part's working copy) and the commands "Добавить",
// "Редактировать" (also a double click) and "Удалить", on the buttons and
// in the grid's pop-up menu. Each row is entered in TFormAddPaysEdit.
#include <QWidget>
#include <functional>
#include <memory>

class TDataBox;
class TMemAddPays;
class TAddPaysModel;
namespace Ui {
class TAddPaysTab;
}

class TAddPaysTab : public QWidget {
  Q_OBJECT
public:
  TAddPaysTab(TDataBox& box, TMemAddPays& mem, QWidget* parent = nullptr);
  ~TAddPaysTab() override;

  // Called before a command changes the rows: puts the card into its
  // editing state (which may reload the rows); false refuses the command.
  std::function<bool()> beforeChange;
  // Redraws the grid after the rows were loaded again.
  void Refresh();
  int CurrentRow() const;

  void Add();
  void Edit();
  void Delete();

signals:
  // A command ran: the card counts as edited.
  void Changed();

private:
  void RunDialog(bool adding);
  void AfterCommand();
  void SetButtons();

  TDataBox& box_;
  TMemAddPays& mem_;
  std::unique_ptr<Ui::TAddPaysTab> ui_;
  TAddPaysModel* model_ = nullptr;
};

class TMainForm;
class TPersonCardView;

// Puts the register tab into the main window's TS_AddPaysRegistry over
// the person card's contribution part: a command first puts the card into
// editing, and afterwards marks it changed; the grid follows the card.
TAddPaysTab* AttachAddPaysTab(TMainForm& main, TPersonCardView& card);

#pragma once
// The work-period tab TS_Stage of the person card: the grid DBG_Stage over
// the data module's working copy and the commands "Добавить" (main or
// additional period), "Редактировать" (also a double click) and "Удалить".
// Every command runs through TStageEditor; the entry window is TFormStage.
#include <QWidget>
#include <functional>
#include <memory>

class TDataBox;
class TMemStageModel;
class TStageCalcPanel;
class TStageEditor;
class TFormStage;
namespace Ui {
class TStageTab;
}

class TStageTab : public QWidget {
  Q_OBJECT
public:
  explicit TStageTab(TDataBox& box, QWidget* parent = nullptr);
  ~TStageTab() override;

  // The person, year and mode whose periods the working copy holds now.
  void Bind(qint64 person, int year, int mode);
  // Redraws the grid (and the totals panel) after the copy changed.
  void Refresh();
  // The totals panel to keep up to date, if any.
  void SetCalcPanel(TStageCalcPanel* panel) { calc_ = panel; }
  TFormStage& EntryWindow();
  int CurrentRow() const;

  // Asked before a command changes the working copy: the card goes into
  // editing first (which loads the person afresh), so that the change is
  // not lost to that load. False refuses the command.
  std::function<bool()> beforeChange;

signals:
  // A period was added, changed or removed: the card counts as edited.
  void Changed();

private:
  void AddMain();
  void AddAdditional();
  void EditCurrent();
  void DeleteCurrent();
  void RunEntry();
  bool MayChange();
  void SelectRow(int row);

  TDataBox& box_;
  std::unique_ptr<Ui::TStageTab> ui_;
  std::unique_ptr<TStageEditor> editor_;
  std::unique_ptr<TFormStage> form_;
  TMemStageModel* model_ = nullptr;
  TStageCalcPanel* calc_ = nullptr;
};

#pragma once
// TFormStage "Ввод данных о стаже": the entry window of one work period.
// It shows the pending row of the working copy, re-runs the period rules
// after every change of a field (opening, closing and clearing fields and
// listing errors and warnings in RE_Error), and posts or cancels the row.
#include <QDialog>
#include <memory>

class TStageEditor;
class QWidget;
namespace Ui {
class TFormStage;
}

class TFormStage : public QDialog {
  Q_OBJECT
public:
  explicit TFormStage(TStageEditor& editor, QWidget* parent = nullptr);
  ~TFormStage() override;

  // Shows the editor's pending row modally. True when it was saved; index
  // is then its row in the working copy.
  bool Run(int* index = nullptr);

  // The rules over what the controls show now (AllControl).
  void AllControl();

private:
  void Save();
  void reject() override;
  void ReadControls();
  void ShowRow();
  QWidget* Control(const QString& field) const;
  // The look-up lists for the pending row (validity follows its dates).
  void FillLookups();

  TStageEditor& editor_;
  std::unique_ptr<Ui::TFormStage> ui_;
  int index_ = -1;
  bool showing_ = false;
};

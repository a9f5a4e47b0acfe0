#pragma once
// TFormDueEdit: the dialog over one row of a statement's payments or debt
// at the beginning: the year and the three amounts. "Сохранить" asks the
// statement editor, which refuses a year outside the years of individual
// information (the focus goes back to the year), keeps the row, or drops
// it when all amounts are 0.
#include <QDialog>
#include <memory>

#include "dues/statement.h"

class TStatementEditor;

namespace Ui {
class TFormDueEdit;
}

class TFormDueEdit : public QDialog {
  Q_OBJECT
public:
  // index -1: a new row.
  TFormDueEdit(TStatementEditor& editor, TDueList list, int index, const QString& caption, QWidget* parent = nullptr);
  ~TFormDueEdit() override;

  // The row as the controls hold it; an unreadable amount counts as 0.
  TDueRow Row() const;
  void Save();

private:
  std::unique_ptr<Ui::TFormDueEdit> ui_;
  TStatementEditor& editor_;
  TDueList list_;
  int index_;
  TDueRow original_;
};

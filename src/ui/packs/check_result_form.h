#pragma once
// TCheckResultForm ("Результат проверки выгруженных пачек программой
// CheckPSN"): the checker's report grouped by person. The list shows row 0
// (the whole report) and one row per person; the pane below shows the
// lines of the row chosen, coloured when CheckHighlight is on. "Пометить в
// главном списке" marks the persons of the report in the person list.
#include <QDialog>
#include <memory>

#include "packs/check_report.h"

class TDataBox;

namespace Ui {
class TCheckResultForm;
}

class TCheckResultForm : public QDialog {
  Q_OBJECT
public:
  // pfNum: the row of that insurance number is chosen (the main window's
  // last report for its current person); else row 0.
  TCheckResultForm(TDataBox& box, const QString& reportPath, const QString& pfNum = QString(), QWidget* parent = nullptr);
  ~TCheckResultForm() override;

  const TCheckReport& Report() const { return report_; }
  void ShowRow(int row);
  // "Пометить в главном списке".
  void MarkRecords();

signals:
  // The person list's marks changed: the main window repaints.
  void MarksChanged();

protected:
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FitColumns();
  std::unique_ptr<Ui::TCheckResultForm> ui_;
  TDataBox& box_;
  QString reportPath_;
  TCheckReport report_;
};

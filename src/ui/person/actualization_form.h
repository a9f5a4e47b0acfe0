#pragma once
// TActualizationForm: the persons whose exchange or duplicate application
// of a year holds new questionnaire data, side by side with their current
// data; the ticked ones take the new data over. Gathering and writing are
// the core's Person::TActualization.
#include <QDialog>
#include <memory>

#include "person/actualization.h"

class TDataBox;

namespace Ui {
class TActualizationForm;
}

class TActualizationForm : public QDialog {
  Q_OBJECT
public:
  explicit TActualizationForm(TDataBox& box, QWidget* parent = nullptr);
  ~TActualizationForm() override;

  void Gather();
  bool Accept();
  int Rows() const { return int(rows_.size()); }

private:
  void Show();
  TDataBox& box_;
  Person::TActualization act_;
  QList<Person::TActualRow> rows_;
  std::unique_ptr<Ui::TActualizationForm> ui_;
};

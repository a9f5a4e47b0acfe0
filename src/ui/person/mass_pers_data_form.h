#pragma once
// TMassPersDataForm: which fields of individual data to write to every
// person of the list, and their values. The writing is the core's
// Person::TMassPersData; this window only collects the choice.
#include <QDialog>
#include <QMap>
#include <memory>

namespace Ui {
class TMassPersDataForm;
}

class TMassPersDataForm : public QDialog {
  Q_OBJECT
public:
  explicit TMassPersDataForm(QWidget* parent = nullptr);
  ~TMassPersDataForm() override;
  // field -> text of every ticked field.
  QMap<QString, QString> Values() const;

private:
  std::unique_ptr<Ui::TMassPersDataForm> ui_;
};

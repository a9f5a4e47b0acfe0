#pragma once
// TAddPayChargeForm: "Новое платежное поручение" - a payment order of
// additional contributions entered and saved through the core's checks
// (PayChargeStore::Save). Its result is the key of an order, -1 for none;
// a duplicate number and date leaves the existing order as the result.
#include <QDialog>
#include <memory>

#include "dues/pay_charge.h"

class TDataBox;
namespace Ui {
class TAddPayChargeForm;
}

class TAddPayChargeForm : public QDialog {
  Q_OBJECT
public:
  explicit TAddPayChargeForm(TDataBox& box, QWidget* parent = nullptr);
  ~TAddPayChargeForm() override;

  // Changing an existing order: its values, the caption "Платежное поручение".
  void SetOrder(const TPayCharge& order);
  // The order as entered (dates that are not filled are null).
  TPayCharge Order() const;
  qint64 ResultKey() const { return result_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void UpdateButtons();
  void Save();

  TDataBox& box_;
  std::unique_ptr<Ui::TAddPayChargeForm> ui_;
  bool editing_ = false;
  qint64 editedKey_ = 0;
  qint64 result_ = -1;
};

#pragma once
// TAddPayChargeForm: "Новое платежное поручение" - a payment order of
// additional contributions entered and saved through the core's checks
// (PayChargeStore::Save). Its result is the key of an order, -1 for none;
// a duplicate number and date leaves the existing order as the result.
#include <QDialog>
#include <memory>

#include "dues/pay_charge.h"

class TDataBox;
namespace Dbf {
class TDbfTable;
}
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

  // The dialog over a payment-order row that the caller has appended (with
  // its key) or put into editing, as the classifier editor opens it: OK
  // leaves the values in the row for the caller to post.
  static bool ExecuteOnRow(TDataBox& box, Dbf::TDbfTable& row, QWidget* parent = nullptr);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void UpdateButtons();
  void Save();

  TDataBox& box_;
  std::unique_ptr<Ui::TAddPayChargeForm> ui_;
  bool editing_ = false;
  Dbf::TDbfTable* row_ = nullptr;  // the caller's row, when it posts
  qint64 editedKey_ = 0;
  qint64 result_ = -1;
};

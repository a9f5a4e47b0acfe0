#pragma once
// TFormAddPaysEdit: "Дополнительные страховые взносы (ДСВ)" - one row of a
// person's additional contributions: the payment order (chosen from the
// orders, or a new one through TAddPayChargeForm), the person's sum and
// the employer's sum. Saving runs the register's checks of the core.
#include <QDialog>
#include <memory>

#include "dues/add_pays.h"

class TDataBox;
namespace Ui {
class TFormAddPaysEdit;
}

class TFormAddPaysEdit : public QDialog {
  Q_OBJECT
public:
  // `edited`: the row of `mem` being edited, -1 when adding.
  TFormAddPaysEdit(TDataBox& box, const TMemAddPays& mem, int edited, QWidget* parent = nullptr);
  ~TFormAddPaysEdit() override;

  void SetRow(const TAddPay& row);
  TAddPay Row() const;
  // Chooses an order in the look-up (after the orders were read again).
  void SelectOrder(qint64 key);

private:
  void FillOrders();
  void UpdateButtons();
  void Save();
  void AddOrder();

  TDataBox& box_;
  const TMemAddPays& mem_;
  int edited_;
  std::unique_ptr<Ui::TFormAddPaysEdit> ui_;
};

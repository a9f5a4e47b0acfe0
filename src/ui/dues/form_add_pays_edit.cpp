/*
 * Edits one contribution row. The order comes from a combo box filled by PayChargeStore::List,
 * whose item data is each order's key, and the two sums come from line edits. Row reads the
 * controls back, using 0 for no order or an unreadable sum. Save is enabled only while
 * PayChargeRules::CanSaveContribution accepts that row under the configuration's
 * CheckAddPaySumNotNull flag. The dialog closes only when the working copy's ConfirmSave agrees. A
 * new order can be created through TAddPayChargeForm and is then chosen at once.
 */
#include "ui/dues/form_add_pays_edit.h"

#include "dues/money.h"
#include "storage/data_box.h"
#include "ui/dues/add_pay_charge_form.h"
#include "ui_form_add_pays_edit.h"

TFormAddPaysEdit::TFormAddPaysEdit(TDataBox& box, const TMemAddPays& mem, int edited, QWidget* parent)
    : QDialog(parent), box_(box), mem_(mem), edited_(edited), ui_(std::make_unique<Ui::TFormAddPaysEdit>()) {
  ui_->setupUi(this);
  FillOrders();
  // Starts with no order chosen, so Row reports key 0 until the user or SetRow picks one.
  ui_->LE_PayCharge->setCurrentIndex(-1);
  connect(ui_->LE_PayCharge, &QComboBox::currentIndexChanged, this, &TFormAddPaysEdit::UpdateButtons);
  connect(ui_->CE_Sum, &QLineEdit::textChanged, this, &TFormAddPaysEdit::UpdateButtons);
  connect(ui_->CE_SumOrg, &QLineEdit::textChanged, this, &TFormAddPaysEdit::UpdateButtons);
  for (QLineEdit* e : {ui_->CE_Sum, ui_->CE_SumOrg})
    connect(e, &QLineEdit::editingFinished, this, [e] {
      qint64 v = 0;
      if (Money::Parse(e->text(), v)) e->setText(Money::Text(v, QLatin1Char(',')));
    });
  connect(ui_->BB_AddPayCharge, &QPushButton::clicked, this, &TFormAddPaysEdit::AddOrder);
  connect(ui_->BB_Save, &QPushButton::clicked, this, &TFormAddPaysEdit::Save);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  UpdateButtons();
}

TFormAddPaysEdit::~TFormAddPaysEdit() = default;

void TFormAddPaysEdit::FillOrders() {
  // Signals stay blocked while the list is refilled, so clear and addItem never call UpdateButtons
  // halfway. The previous choice is restored by key; findData gives -1, meaning no choice, when
  // that order is gone.
  const QSignalBlocker block(ui_->LE_PayCharge);
  const QVariant keep = ui_->LE_PayCharge->currentData();
  ui_->LE_PayCharge->clear();
  for (const TPayCharge& o : PayChargeStore::List(box_))
    ui_->LE_PayCharge->addItem(PayChargeRules::ViewText(o), QVariant(o.uniqNum));
  ui_->LE_PayCharge->setCurrentIndex(keep.isValid() ? ui_->LE_PayCharge->findData(keep) : -1);
}

void TFormAddPaysEdit::SelectOrder(qint64 key) {
  // A key not in the list gives findData -1, which clears the choice and disables Save.
  ui_->LE_PayCharge->setCurrentIndex(ui_->LE_PayCharge->findData(QVariant(key)));
  UpdateButtons();
}

void TFormAddPaysEdit::SetRow(const TAddPay& row) {
  SelectOrder(row.payChargId);
  ui_->CE_Sum->setText(Money::Text(row.sum, QLatin1Char(',')));
  ui_->CE_SumOrg->setText(Money::Text(row.sumOrg, QLatin1Char(',')));
}

TAddPay TFormAddPaysEdit::Row() const {
  const QVariant key = ui_->LE_PayCharge->currentData();
  return {key.isValid() ? key.toLongLong() : 0, Money::ParseOr0(ui_->CE_Sum->text()),
          Money::ParseOr0(ui_->CE_SumOrg->text())};
}

void TFormAddPaysEdit::UpdateButtons() {
  const TAddPay r = Row();
  ui_->BB_Save->setEnabled(
      PayChargeRules::CanSaveContribution(r.payChargId, r.sum, r.sumOrg, box_.Cfg().CheckAddPaySumNotNull));
}

void TFormAddPaysEdit::Save() {
  const TAddPay r = Row();
  if (!PayChargeRules::CanSaveContribution(r.payChargId, r.sum, r.sumOrg, box_.Cfg().CheckAddPaySumNotNull)) return;
  if (mem_.ConfirmSave(box_, r, edited_)) accept();
}

void TFormAddPaysEdit::AddOrder() {
  TAddPayChargeForm form(box_, this);
  form.exec();
  // Also a cancelled form may name an order: the one that already existed.
  if (form.ResultKey() < 0) return;
  // Reads the orders again so the new one appears, then chooses it by its key.
  FillOrders();
  SelectOrder(form.ResultKey());
}

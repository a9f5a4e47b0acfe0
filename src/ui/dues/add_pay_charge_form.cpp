/*
 * A dialog for entering or changing a payment order. The Save button follows
 * PayChargeRules::CanSave on the order read back from the controls after every change. Save uses
 * PayChargeStore::Save, or PayChargeStore::FillRow when ExecuteOnRow opened the dialog over a
 * caller's row, which the caller then posts. The store's outcome sets the result key and decides
 * whether the dialog closes, and how. An empty date is held as 1900-01-01 in the date controls.
 */
#include "ui/dues/add_pay_charge_form.h"

#include <QKeyEvent>

#include "codes/clock.h"
#include "dues/money.h"
#include "platform/dbf/dbf_table.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "ui_add_pay_charge_form.h"

namespace {

// The earliest date stands for "not filled" and shows as blanks.
const QDate kNoDate(1900, 1, 1);

void PrepareDate(QDateEdit* e) {
  e->setMinimumDate(kNoDate);
  // The special value text shows for the minimum date, so the empty date 1900-01-01 displays as a
  // blank.
  e->setSpecialValueText(QStringLiteral(" "));
  e->setDate(kNoDate);
}

// Turns the blank value back into a null QDate, so Order never hands 1900-01-01 to the rules or
// the store.
QDate DateOf(const QDateEdit* e) { return e->date() == kNoDate ? QDate() : e->date(); }

}  // namespace

TAddPayChargeForm::TAddPayChargeForm(TDataBox& box, QWidget* parent)
    : QDialog(parent), box_(box), ui_(std::make_unique<Ui::TAddPayChargeForm>()) {
  ui_->setupUi(this);
  PrepareDate(ui_->DE_PayDate);
  PrepareDate(ui_->DE_MakeDate);
  ui_->E_PayNum->installEventFilter(this);
  connect(ui_->E_PayNum, &QLineEdit::textChanged, this, &TAddPayChargeForm::UpdateButtons);
  connect(ui_->CE_TotalSum, &QLineEdit::textChanged, this, &TAddPayChargeForm::UpdateButtons);
  // When the sum loses focus, a readable amount is rewritten in money format with a comma
  // separator. Unreadable text is left as typed for the user to correct.
  connect(ui_->CE_TotalSum, &QLineEdit::editingFinished, this, [this] {
    qint64 v = 0;
    if (Money::Parse(ui_->CE_TotalSum->text(), v)) ui_->CE_TotalSum->setText(Money::Text(v, QLatin1Char(',')));
  });
  connect(ui_->DE_PayDate, &QDateEdit::dateChanged, this, &TAddPayChargeForm::UpdateButtons);
  connect(ui_->DE_MakeDate, &QDateEdit::dateChanged, this, &TAddPayChargeForm::UpdateButtons);
  connect(ui_->BB_Save, &QPushButton::clicked, this, &TAddPayChargeForm::Save);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  UpdateButtons();
}

TAddPayChargeForm::~TAddPayChargeForm() = default;

void TAddPayChargeForm::SetOrder(const TPayCharge& order) {
  // editing_ picks the store's path. Save receives it directly, while FillRow receives its
  // negation as "the row is new".
  editing_ = true;
  editedKey_ = order.uniqNum;
  setWindowTitle(QStringLiteral("Платежное поручение"));
  ui_->E_PayNum->setText(order.payNum);
  ui_->DE_PayDate->setDate(order.payDate.isValid() ? order.payDate : kNoDate);
  ui_->DE_MakeDate->setDate(order.makeDate.isValid() ? order.makeDate : kNoDate);
  ui_->CE_TotalSum->setText(Money::Text(order.totalSum, QLatin1Char(',')));
  UpdateButtons();
}

TPayCharge TAddPayChargeForm::Order() const {
  TPayCharge o;
  o.uniqNum = editedKey_;
  o.payNum = ui_->E_PayNum->text().trimmed();
  o.payDate = DateOf(ui_->DE_PayDate);
  o.makeDate = DateOf(ui_->DE_MakeDate);
  o.totalSum = Money::ParseOr0(ui_->CE_TotalSum->text());
  return o;
}

bool TAddPayChargeForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->E_PayNum && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Editing keys pass; typed characters only when they are digits.
    if (!text.isEmpty() && text.at(0).isPrint() && !PayChargeRules::AcceptsNumberKey(text.at(0))) {
      box_.Io().Beep();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TAddPayChargeForm::UpdateButtons() { ui_->BB_Save->setEnabled(PayChargeRules::CanSave(Order())); }

void TAddPayChargeForm::Save() {
  if (!PayChargeRules::CanSave(Order())) return;
  const PayChargeStore::TSaveOutcome out =
      row_ ? PayChargeStore::FillRow(box_, *row_, Order(), !editing_, TClock::Today())
           : PayChargeStore::Save(box_, Order(), editing_, TClock::Today());
  // The key is recorded even when the outcome keeps the dialog open or rejects it. A caller may
  // therefore read a key after Cancel.
  if (out.key >= 0) result_ = out.key;
  if (!out.close) return;
  if (out.key >= 0) accept();
  else reject();
}

bool TAddPayChargeForm::ExecuteOnRow(TDataBox& box, Dbf::TDbfTable& row, QWidget* parent) {
  TAddPayChargeForm form(box, parent);
  form.row_ = &row;
  // A row in Edit state loads its stored values into the controls. Otherwise the row is new, and
  // only its key is kept, so that Order carries it.
  if (row.State() == Dbf::TEditState::Edit) {
    TPayCharge order;
    order.uniqNum = row.GetInt("UniqNum");
    order.payNum = row.GetString("PayNum").trimmed();
    order.payDate = row.GetDate("PayDate");
    order.makeDate = row.GetDate("MakeDate");
    order.totalSum = Money::ParseOr0(row.GetString("TotalSum"));
    form.SetOrder(order);
  } else {
    form.editedKey_ = row.GetInt("UniqNum");
  }
  return form.exec() == QDialog::Accepted;
}

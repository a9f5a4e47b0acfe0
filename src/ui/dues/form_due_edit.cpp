/*
 * A dialog over one row of a statement list. The row is taken from the list at index, or from
 * editor.NewRow when the index is outside the list, such as -1. Save hands the row read back from
 * the controls to CommitRow and acts on the verdict. Refused keeps the dialog open with focus on
 * the year, Keep accepts, and Drop rejects.
 */
#include "ui/dues/form_due_edit.h"

#include "dues/money.h"
#include "dues/statement_editor.h"
#include "ui_form_due_edit.h"

TFormDueEdit::TFormDueEdit(TStatementEditor& editor, TDueList list, int index, const QString& caption, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFormDueEdit>()), editor_(editor), list_(list), index_(index) {
  ui_->setupUi(this);
  setWindowTitle(caption);
  const auto& rows = editor.Statement().List(list);
  const TDueRow row = index >= 0 && index < int(rows.size()) ? rows[size_t(index)] : editor.NewRow();
  // The original row is kept so that Row can return the additional amount unchanged while its
  // control is closed.
  original_ = row;
  ui_->ED_Year->setText(QString::number(row.year));
  ui_->CE_InsPart->setText(Money::Text(row.ins));
  ui_->CE_AccPart->setText(Money::Text(row.acc));
  ui_->CE_AddTarif->setText(Money::Text(row.add));
  // The additional tariff sum is open only under the additional tariff.
  ui_->CE_AddTarif->setEnabled(editor.AddTariffInUse());
  connect(ui_->BB_Save, &QPushButton::clicked, this, &TFormDueEdit::Save);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormDueEdit::~TFormDueEdit() = default;

TDueRow TFormDueEdit::Row() const {
  TDueRow r;
  // An unreadable year becomes 0 and goes to CommitRow as such.
  r.year = ui_->ED_Year->text().trimmed().toInt();
  r.ins = Money::ParseOr0(ui_->CE_InsPart->text());
  r.acc = Money::ParseOr0(ui_->CE_AccPart->text());
  // A closed amount is kept as it was, never cleared behind the user's back.
  r.add = ui_->CE_AddTarif->isEnabled() ? Money::ParseOr0(ui_->CE_AddTarif->text()) : original_.add;
  return r;
}

void TFormDueEdit::Save() {
  using StatementRules::TRowVerdict;
  switch (editor_.CommitRow(list_, index_, Row())) {
    case TRowVerdict::Refused: ui_->ED_Year->setFocus(); break;
    case TRowVerdict::Keep: accept(); break;
    case TRowVerdict::Drop: reject(); break;
  }
}

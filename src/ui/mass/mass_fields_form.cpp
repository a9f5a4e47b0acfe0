/*
 * Builds a dialog with one row per field: a tick box and an editor, both found later by object
 * name. Below the rows sit a run button and a cancel button. Subclasses may replace an editor with
 * a combo box or attach code lookups to it. Values then reads every ticked, enabled row by name,
 * whatever editor the row has. A duplicate field name would make both rows resolve to the first
 * control found.
 */
#include "ui/mass/mass_fields_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/codes/code_lookup.h"

TMassFieldsForm::TMassFieldsForm(const QString& name, const QString& title,
                                 const std::vector<std::pair<QString, QString>>& fields, QWidget* parent)
    : QDialog(parent), fields_(fields) {
  setObjectName(name);
  setWindowTitle(title);
  body_ = new QVBoxLayout(this);
  grid_ = new QGridLayout;
  // Only the value column takes the extra width, so the editors stretch while the tick boxes keep
  // their size.
  grid_->setColumnStretch(1, 1);
  int row = 0;
  for (const auto& [field, caption] : fields_) {
    auto* tick = new QCheckBox(caption, this);
    tick->setObjectName("CH_" + field);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(field);
    // Only user typing ticks the box. textEdited is not emitted by setText, so values set in code
    // leave the tick as it was.
    connect(edit, &QLineEdit::textEdited, tick, [tick] { tick->setChecked(true); });
    grid_->addWidget(tick, row, 0);
    grid_->addWidget(edit, row, 1);
    ++row;
  }
  body_->addLayout(grid_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* run = new QPushButton(QStringLiteral("Выполнить"), this);
  run->setObjectName(QStringLiteral("BB_Run"));
  run->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
  cancel->setObjectName(QStringLiteral("BB_Cancel"));
  buttons->addWidget(run);
  buttons->addWidget(cancel);
  body_->addLayout(buttons);
  connect(run, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TMassFieldsForm::UseChoices(const QString& field, const QStringList& items) {
  auto* edit = findChild<QLineEdit*>(field);
  auto* tick = findChild<QCheckBox*>("CH_" + field);
  // A field that is not in the list, or whose edit was already replaced, is ignored.
  if (!edit || !tick) return;
  auto* combo = new QComboBox(this);
  combo->setObjectName(field);
  combo->addItems(items);
  connect(combo, &QComboBox::activated, tick, [tick] { tick->setChecked(true); });
  // Records the edit's cell so that the combo box takes exactly that cell. The combo carries the
  // field's name, so Values and SetFieldsEnabled find it in place of the deleted edit.
  const int index = grid_->indexOf(edit);
  int row = 0, column = 0, rows = 0, columns = 0;
  grid_->getItemPosition(index, &row, &column, &rows, &columns);
  grid_->removeWidget(edit);
  delete edit;
  grid_->addWidget(combo, row, column);
}

void TMassFieldsForm::UseLookups(const QStringList& fields, const TChoices& choices) {
  for (const QString& field : fields) {
    auto* edit = findChild<QLineEdit*>(field);
    auto* tick = findChild<QCheckBox*>("CH_" + field);
    // Fields that are missing, or that were already turned into combo boxes, are skipped. choices
    // is called once per remaining field.
    if (!edit || !tick) continue;
    auto* look = new TCodeLookup(edit);
    look->SetChoices(choices(field));
    look->onChosen = [tick] { tick->setChecked(true); };
  }
}

void TMassFieldsForm::SetFieldsEnabled(bool on) {
  for (const auto& [field, caption] : fields_) {
    // Disabling a row's tick box also drops that row from Values, because Values skips disabled
    // ticks.
    if (auto* w = findChild<QWidget*>("CH_" + field)) w->setEnabled(on);
    if (auto* w = findChild<QWidget*>(field)) w->setEnabled(on);
  }
}

QMap<QString, QString> TMassFieldsForm::Values() const {
  QMap<QString, QString> v;
  for (const auto& [field, caption] : fields_) {
    const auto* tick = findChild<QCheckBox*>("CH_" + field);
    // A row that was ticked and then disabled is left out, e.g. every row while the stage window
    // is in delete-all mode.
    if (!tick || !tick->isChecked() || !tick->isEnabled()) continue;
    // The line edit is tried first. For a field turned into a combo the edit no longer exists, so
    // the combo's current text is taken; this may be its empty first item.
    if (const auto* edit = findChild<QLineEdit*>(field)) v[field] = edit->text();
    else if (const auto* combo = findChild<QComboBox*>(field)) v[field] = combo->currentText();
  }
  return v;
}

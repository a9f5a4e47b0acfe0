/*
 * Builds the mass-correction dialog from its designer form and ties each field listed by
 * Person::TMassPersData::Fields() to its "CH_" check box, so that typing or ticking records the
 * choice; Values then reads back the ticked fields only.
 */
#include "ui/person/mass_pers_data_form.h"

#include <QCheckBox>
#include <QLineEdit>

#include "person/mass_pers_data.h"
#include "ui_mass_pers_data_form.h"

TMassPersDataForm::TMassPersDataForm(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TMassPersDataForm>()) {
  ui_->setupUi(this);
  for (const QString& f : Person::TMassPersData::Fields()) {
    // A field's check box is found as "CH_" plus the field name, and its line edit by the bare
    // field name.
    auto* box = findChild<QCheckBox*>("CH_" + f);
    // Ticking a place ticks its abbreviation with it.
    connect(box, &QCheckBox::toggled, this, [this, f](bool on) {
      if (!on) return;
      for (const QString& with : Person::TMassPersData::TickedWith(f))
        if (auto* other = findChild<QCheckBox*>("CH_" + with)) other->setChecked(true);
    });
    // Typing a value ticks its field.
    connect(findChild<QLineEdit*>(f), &QLineEdit::textEdited, box, [box] { box->setChecked(true); });
  }
  connect(ui_->BB_Run, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TMassPersDataForm::~TMassPersDataForm() = default;

// An unticked field is absent from the map, while a ticked field with an empty edit maps to an
// empty string.
QMap<QString, QString> TMassPersDataForm::Values() const {
  QMap<QString, QString> v;
  for (const QString& f : Person::TMassPersData::Fields())
    if (findChild<QCheckBox*>("CH_" + f)->isChecked()) v[f] = findChild<QLineEdit*>(f)->text();
  return v;
}

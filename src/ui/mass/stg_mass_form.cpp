/*
 * Lays out the stage-record mass-correction window: a mode group and two condition boxes are
 * inserted above the common field grid. FollowMode keeps the enabled state of the controls in line
 * with the chosen mode. Params turns the mode, the conditions and the ticked values into the
 * parameters the mass-correction core reads, and leaves value parsing to StageValues.
 */
#include "ui/mass/stg_mass_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

std::vector<std::pair<QString, QString>> Fields() {
  return {{"PER_BEGIN", "Дата начала периода"},
          {"PER_END", "Дата окончания периода"},
          {"SPEC_COND", "Особые условия труда"},
          {"POSCODE", "Код позиции списка"},
          {"STG_RSN", "Исчисляемый стаж: основание"},
          {"STG_INFO1", "Исчисляемый стаж: месяцев (часов)"},
          {"STG_INFO2", "Исчисляемый стаж: дней (минут)"},
          {"STG_INFO3", "Дополнительные сведения"},
          {"WRK_RSN", "Выслуга лет: основание"},
          {"WRK_INFO1", "Выслуга лет: месяцев (часов)"},
          {"WRK_INFO2", "Выслуга лет: дней (минут)"},
          {"WRK_INFO3", "Выслуга лет: доля ставки"},
          {"TER_COND", "Территориальные условия"},
          {"REGKOEF", "Районный коэффициент"}};
}

}  // namespace

TStgMassForm::TStgMassForm(QWidget* parent)
    : TMassFieldsForm(QStringLiteral("TStgMassForm"), QStringLiteral("Массовая корректировка записей о стаже"),
                      Fields(), parent) {
  auto* group = new QGroupBox(QStringLiteral("Режим корректировки"), this);
  group->setObjectName(QStringLiteral("RG_CorrMode"));
  auto* radios = new QVBoxLayout(group);
  add_ = new QRadioButton(QStringLiteral("Добавление новых"), group);
  add_->setObjectName(QStringLiteral("RB_Add"));
  change_ = new QRadioButton(QStringLiteral("Изменение существующих"), group);
  change_->setObjectName(QStringLiteral("RB_Change"));
  delete_ = new QRadioButton(QStringLiteral("Удаление всех"), group);
  delete_->setObjectName(QStringLiteral("RB_Delete"));
  // Switching modes fires toggled twice, once for the button turned off and once for the one
  // turned on. FollowMode only derives state from the buttons, so both calls give the same result.
  for (QRadioButton* r : {add_, change_, delete_}) {
    radios->addWidget(r);
    connect(r, &QRadioButton::toggled, this, [this] { FollowMode(); });
  }
  onlyIfSingle_ = new QCheckBox(QStringLiteral("Изменять если запись о стаже одна "), this);
  onlyIfSingle_->setObjectName(QStringLiteral("CB_OnlyIfSingle"));
  onlyIfNone_ = new QCheckBox(QStringLiteral("Добавлять при отсутствии записей"), this);
  onlyIfNone_->setObjectName(QStringLiteral("CB_OnlyIfNone"));
  // Indexes 0 to 2 place the group and the two boxes before the field grid and the button row that
  // the base class already added.
  Body()->insertWidget(0, group);
  Body()->insertWidget(1, onlyIfNone_);
  Body()->insertWidget(2, onlyIfSingle_);
  // Add is the starting mode, which leaves only the "add when none" box enabled and the fields
  // editable.
  add_->setChecked(true);
  FollowMode();
}

void TStgMassForm::FollowMode() {
  // Each condition applies only in its own mode: "add if none" with Add, and "change if single"
  // with Change. Delete all disables every field row.
  onlyIfNone_->setEnabled(add_->isChecked());
  onlyIfSingle_->setEnabled(change_->isChecked());
  SetFieldsEnabled(!delete_->isChecked());
}

bool TStgMassForm::Params(TStageMassParams& p, QString* error) const {
  // Resets p first, so nothing from an earlier failed attempt carries over when Choose calls this
  // again on the same object.
  p = TStageMassParams{};
  p.mode = add_->isChecked() ? TStageMassMode::Add : change_->isChecked() ? TStageMassMode::Change
                                                                          : TStageMassMode::DeleteAll;
  // A condition ticked under another mode is ignored, e.g. Change with "add if none" still ticked
  // gives onlyIfNone false.
  p.onlyIfNone = add_->isChecked() && onlyIfNone_->isChecked();
  p.onlyIfSingle = change_->isChecked() && onlyIfSingle_->isChecked();
  // Delete all needs no values, so the ticked fields are not parsed and cannot cause an error.
  if (p.mode == TStageMassMode::DeleteAll) return true;
  return MassCorrections::StageValues(Values(), p, error);
}

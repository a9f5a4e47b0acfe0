#pragma once
// TStgMassForm "Массовая корректировка записей о стаже": what to do with the
// periods of every listed person (RG_CorrMode: RB_Add, RB_Change,
// RB_Delete), the ticked fields and the two conditions.
#include "dues/mass_corrections.h"
#include "ui/mass/mass_fields_form.h"

class QCheckBox;
class QRadioButton;

class TStgMassForm : public TMassFieldsForm {
  Q_OBJECT
public:
  explicit TStgMassForm(QWidget* parent = nullptr);
  // The choice as the core takes it; false with the reason for a value
  // that cannot be read.
  bool Params(TStageMassParams& p, QString* error) const;

private:
  void FollowMode();
  QRadioButton* add_;
  QRadioButton* change_;
  QRadioButton* delete_;
  QCheckBox* onlyIfSingle_;
  QCheckBox* onlyIfNone_;
};

#pragma once
// TVznosMassForm "Параметры массовой корректировки страховых взносов": the
// contribution fields to set for every listed person.
#include "dues/mass_corrections.h"
#include "ui/mass/mass_fields_form.h"

class TVznosMassForm : public TMassFieldsForm {
  Q_OBJECT
public:
  explicit TVznosMassForm(QWidget* parent = nullptr);
  bool Params(TDuesMassParams& p, QString* error) const;
};

#pragma once
// TVznosMassForm "Параметры массовой корректировки страховых взносов": the
// contribution fields to set for every listed person.
#include "dues/mass_corrections.h"
#include "ui/mass/mass_fields_form.h"

class TDataBox;

class TVznosMassForm : public TMassFieldsForm {
  Q_OBJECT
public:
  // With a data module the category, information and correction types
  // offer their codes as the card does.
  explicit TVznosMassForm(TDataBox* box = nullptr, QWidget* parent = nullptr);
  bool Params(TDuesMassParams& p, QString* error) const;
};

/*
 * Defines the contribution mass-correction window as the common field frame with eleven
 * contribution fields. The extra-tariff code is limited to an empty entry or one fixed code.
 * Params resets the parameters and leaves reading the ticked values to DuesValues.
 */
#include "ui/mass/vznos_mass_form.h"

namespace {

std::vector<std::pair<QString, QString>> Fields() {
  return {{"CATCODE", "Категория застрахованного лица"},
          {"DOPCODE", "Код дополнительного тарифа"},
          {"INFOTYPE", "Тип сведений"},
          {"CORRTYPE", "Тип корректировки"},
          {"INSURPART", "Начислено: страховая часть"},
          {"ACCUMPART", "Начислено: накопительная часть"},
          {"ADDTARIF", "Начислено: по дополнительному тарифу"},
          {"M_WORKDIS", "По временной нетрудоспособности: месяцев"},
          {"D_WORKDIS", "По временной нетрудоспособности: дней"},
          {"M_SAL_LES", "Отпуск без сохранения зарплаты: месяцев"},
          {"D_SAL_LES", "Отпуск без сохранения зарплаты: дней"}};
}

}  // namespace

TVznosMassForm::TVznosMassForm(QWidget* parent)
    : TMassFieldsForm(QStringLiteral("TVznosMassForm"),
                      QStringLiteral("Параметры массовой корректировки страховых взносов"), Fields(), parent) {
  // The empty first item lets the user tick the field and set the extra-tariff code to blank.
  UseChoices(QStringLiteral("DOPCODE"), {QString(), QStringLiteral("АВИА")});
}

bool TVznosMassForm::Params(TDuesMassParams& p, QString* error) const {
  p = TDuesMassParams{};
  return MassCorrections::DuesValues(Values(), p, error);
}

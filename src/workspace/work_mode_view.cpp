/*
 * Holds one fixed description of each of the eight work modes, kept in mode order so that a mode
 * minus one is its index, and answers the main window's questions from it. Lookups by mode go
 * through ValidMode first, so an out-of-range number reads the default mode's entry. Combo
 * positions are a separate column searched entry by entry, and year questions are handed to the
 * Codes functions with the mode made valid.
 */
#include "workspace/work_mode_view.h"

#include <array>

#include "codes/work_modes.h"

namespace Workspace {

namespace {

// Entries must stay in mode order 1..8, because ModeView indexes by mode minus one. The four flags
// after the hint are infoTypesEnabled, corrTypesEnabled, statementEnabled and firstTabActive, in
// that order: modes 4 and 5 set all four, and mode 6 sets only the correction types. The table is
// built on the first call and kept.
const std::array<TModeView, 8>& Views() {
  static const std::array<TModeView, 8> views = {{
      {1, 1, QStringLiteral("Анкета застрахованного лица"), QStringLiteral("MM_Anketa"),
       {QStringLiteral("TS_Anketa")},
       QStringLiteral("Предварительный просмотр анкеты застрахованного лица"), false, false, false, false},
      {2, 2, QStringLiteral("Заявление об обмене"), QStringLiteral("MM_Obmen"),
       {QStringLiteral("TS_Change_Old"), QStringLiteral("TS_Change_New")},
       QStringLiteral("Предварительный просмотр заявления об обмене страхового свидетельства"), false, false,
       false, false},
      {3, 3, QStringLiteral("Заявление о выдаче дубликата"), QStringLiteral("MM_Duble"),
       {QStringLiteral("TS_Dubl_Old"), QStringLiteral("TS_Dubl_New")},
       QStringLiteral("Предварительный просмотр заявления о выдаче дубликата страхового свидетельства"), false,
       false, false, false},
      {4, 5, QStringLiteral("Старые индивидуальные сведения"), QStringLiteral("MM_OldIndSved"),
       {QStringLiteral("TS_OldIndSved"), QStringLiteral("TS_PayTax"), QStringLiteral("TS_Stage")},
       QStringLiteral("Предварительный просмотр индивидуальных сведений до 2002 года"), true, true, true, true},
      {5, 0, QStringLiteral("Индивидуальные сведения"), QStringLiteral("MM_Individual"),
       {QStringLiteral("TS_IndSved"), QStringLiteral("TS_Stage"), QStringLiteral("TS_Vznos")},
       QStringLiteral("Предварительный просмотр индивидуальных сведений"), true, true, true, true},
      {6, 4, QStringLiteral("Стаж до регистрации"), QStringLiteral("MM_OldStage"),
       {QStringLiteral("TS_OldStage"), QStringLiteral("TS_Stage"), QStringLiteral("TS_StageCalc")},
       QStringLiteral("Предварительный просмотр сведений о трудовом стаже за период до регистрации"), false, true,
       false, false},
      {7, 6, QStringLiteral("Заявление об уплате доп. взносов"), QStringLiteral("MM_DeclAddPay"),
       {QStringLiteral("TS_DeclAddPay")},
       QStringLiteral("Предварительный просмотр заявлений об уплате дополнительных взносов "), false, false, false,
       false},
      {8, 7, QStringLiteral("Реестр дополнительных взносов"), QStringLiteral("MM_AddPaysRegistry"),
       {QStringLiteral("TS_AddPaysRegistry")}, QString(), false, false, false, false},
  }};
  return views;
}

}  // namespace

int ValidMode(int mode) {
  return mode >= Codes::kWorkModeFirst && mode <= Codes::kWorkModeLast ? mode : kDefaultMode;
}

const TModeView& ModeView(int mode) { return Views()[ValidMode(mode) - 1]; }

// A linear scan of the comboPos column; the table uses positions 0..7 once each, so 0 comes back
// only for a position outside that range.
int ModeAtComboPos(int pos) {
  for (const TModeView& v : Views())
    if (v.comboPos == pos) return v.mode;
  return 0;
}

QStringList ModeComboTexts() {
  QStringList texts;
  // Walks positions, not modes, so the texts come out in combo order: position 0 gives mode 5's
  // text and position 4 gives mode 6's.
  for (int pos = 0; pos < int(Views().size()); ++pos) texts << ModeView(ModeAtComboPos(pos)).comboText;
  return texts;
}

// First appearance wins: TS_Stage, shared by modes 4, 5 and 6, is listed once after TS_PayTax, and
// TS_IndSved from mode 5 comes after it.
QStringList AllTabs() {
  QStringList tabs;
  for (const TModeView& v : Views())
    for (const QString& t : v.tabs)
      if (!tabs.contains(t)) tabs << t;
  // No mode lists TS_UnLoad, so it is appended here and always comes last.
  tabs << kUnloadTab;
  return tabs;
}

QStringList TabsOf(int mode) { return ModeView(mode).tabs + QStringList{kUnloadTab}; }

QList<int> YearList(int mode, const QDate& today) {
  mode = ValidMode(mode);
  QList<int> years;
  // Both ends are included; the list is empty when the first year lies past the last one for the
  // given date.
  for (int y = Codes::FirstYear(mode); y <= Codes::LastYear(mode, today); ++y) years << y;
  return years;
}

int ChooseYear(int mode, int remembered, const QDate& today) {
  return Codes::FitReportYear(ValidMode(mode), remembered, today);
}

QString YearChangeWarning(int mode) {
  return mode == Codes::kModeSZVK
             ? QStringLiteral("Сведения в данном режиме не зависят от выбора года.\r\n"
                              "От выбора года зависит только информация о выгрузке.")
             : QString();
}

// Only 2001 gets the earnings and accrued-contribution pair; every other year gets the two
// paid-contribution captions. Each caption holds a \r between its two parts.
QStringList PayTaxCaptions(int year) {
  if (year == 2001)
    return {QStringLiteral("Сумма налогоблагаемого заработка\rи дохода с начала года"),
            QStringLiteral("Сумма начисленного\rстрах. взноса с начала года")};
  return {QStringLiteral("Сумма взносов,\rуплачиваемых предприятием"),
          QStringLiteral("Сумма взносов,\rуплачивемых из дохода ЗЛ")};
}

}  // namespace Workspace

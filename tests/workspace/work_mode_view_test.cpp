/*
 * Checks the per-mode view table. For each mode it checks the combo position and its inverse, the
 * tab list (always ending in TS_UnLoad), the menu item, which unload lists are enabled, and
 * whether a preview hint exists. It also checks the combo texts, the fallback to mode 5 for
 * out-of-range stored modes, the year range and chosen year by mode and date, the year-change
 * warning, and the pay-tax captions.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "workspace/work_mode_view.h"

namespace {

using namespace Workspace;

// tabs holds only the mode's own tabs, and the test appends TS_UnLoad itself.
struct TModeCase {
  int mode;
  int comboPos;
  QStringList tabs;
  QString menuItem;
  bool infoTypes, corrTypes, statement;
};

class ModeViewTest : public ::testing::TestWithParam<TModeCase> {};

TEST_P(ModeViewTest, TabsMenuAndUnloadListsOfTheMode) {
  const TModeCase& c = GetParam();
  const TModeView& v = ModeView(c.mode);
  EXPECT_EQ(v.comboPos, c.comboPos);
  EXPECT_EQ(ModeAtComboPos(c.comboPos), c.mode);
  EXPECT_EQ(TabsOf(c.mode), c.tabs + QStringList{"TS_UnLoad"});
  EXPECT_EQ(v.menuItem, c.menuItem);
  EXPECT_EQ(v.infoTypesEnabled, c.infoTypes);
  EXPECT_EQ(v.corrTypesEnabled, c.corrTypes);
  EXPECT_EQ(v.statementEnabled, c.statement);
  // Only mode 8 has an empty preview hint.
  EXPECT_EQ(v.previewHint.isEmpty(), c.mode == 8);
}

// Combo positions are not mode numbers: mode 5 sits at 0, modes 1 to 3 at their own numbers, 6 at
// 4, 4 at 5, 7 at 6 and 8 at 7.
INSTANTIATE_TEST_SUITE_P(
    EveryMode, ModeViewTest,
    ::testing::Values(TModeCase{1, 1, {"TS_Anketa"}, "MM_Anketa", false, false, false},
                      TModeCase{2, 2, {"TS_Change_Old", "TS_Change_New"}, "MM_Obmen", false, false, false},
                      TModeCase{3, 3, {"TS_Dubl_Old", "TS_Dubl_New"}, "MM_Duble", false, false, false},
                      TModeCase{4, 5, {"TS_OldIndSved", "TS_PayTax", "TS_Stage"}, "MM_OldIndSved", true, true, true},
                      TModeCase{5, 0, {"TS_IndSved", "TS_Stage", "TS_Vznos"}, "MM_Individual", true, true, true},
                      TModeCase{6, 4, {"TS_OldStage", "TS_Stage", "TS_StageCalc"}, "MM_OldStage", false, true, false},
                      TModeCase{7, 6, {"TS_DeclAddPay"}, "MM_DeclAddPay", false, false, false},
                      TModeCase{8, 7, {"TS_AddPaysRegistry"}, "MM_AddPaysRegistry", false, false, false}));

TEST(ModeView, ComboTextsInPositionOrderAndDefaultMode) {
  EXPECT_EQ(ModeComboTexts(),
            (QStringList{"Индивидуальные сведения", "Анкета застрахованного лица", "Заявление об обмене",
                         "Заявление о выдаче дубликата", "Стаж до регистрации", "Старые индивидуальные сведения",
                         "Заявление об уплате доп. взносов", "Реестр дополнительных взносов"}));
  // Each of 0, -1, 9 and 100 lies outside modes 1 to 8 and becomes 5.
  for (int stored : {0, -1, 9, 100}) EXPECT_EQ(ValidMode(stored), 5) << stored;
  // The mode tabs give 14 distinct names, because TS_Stage is shared by modes 4, 5 and 6; adding
  // TS_UnLoad makes 15.
  EXPECT_EQ(AllTabs().size(), 15);
  EXPECT_EQ(AllTabs().last(), "TS_UnLoad");
}

// first and last bound the year list, and chosen is what ChooseYear returns for the remembered
// year.
struct TYearCase {
  int mode;
  QDate today;
  int first, last;
  int remembered, chosen;
};

class YearListTest : public ::testing::TestWithParam<TYearCase> {};

TEST_P(YearListTest, RangeAndChosenYear) {
  const TYearCase& c = GetParam();
  const QList<int> years = YearList(c.mode, c.today);
  ASSERT_FALSE(years.isEmpty());
  EXPECT_EQ(years.first(), c.first);
  EXPECT_EQ(years.last(), c.last);
  EXPECT_EQ(years.size(), c.last - c.first + 1);
  EXPECT_EQ(ChooseYear(c.mode, c.remembered, c.today), c.chosen);
}

// Mode 5 lists years from 2002. June 2010 ends the list at 2010. October adds 2011 but still
// chooses 2010. The remembered 1999 is outside the list, so 2010 is chosen. Mode 4 is fixed at
// 1996 to 2001. Mode 1's remembered 2011 lies beyond its last year, so 2010 is chosen.
INSTANTIATE_TEST_SUITE_P(
    Modes, YearListTest,
    ::testing::Values(
        // January: the past year is still reported.
        TYearCase{5, QDate(2010, 1, 20), 2002, 2010, 0, 2009},
        // October: the next year opens, the current one stays chosen.
        TYearCase{5, QDate(2010, 10, 2), 2002, 2011, 0, 2010},
        TYearCase{5, QDate(2010, 6, 1), 2002, 2010, 0, 2010},
        // A remembered year inside the list stays.
        TYearCase{5, QDate(2010, 6, 1), 2002, 2010, 2004, 2004},
        TYearCase{5, QDate(2010, 6, 1), 2002, 2010, 1999, 2010},
        TYearCase{4, QDate(2010, 6, 1), 1996, 2001, 0, 2001},
        TYearCase{4, QDate(2010, 6, 1), 1996, 2001, 1997, 1997},
        TYearCase{7, QDate(2010, 6, 1), 2008, 2010, 2005, 2010},
        TYearCase{8, QDate(2010, 12, 1), 2008, 2011, 0, 2010},
        TYearCase{1, QDate(2010, 6, 1), 2002, 2010, 2011, 2010}));

// Only mode 6 warns on a year change, and the pay-tax captions differ between 2000 and 2001.
TEST(ModeView, YearWarningOnlyInTheStageModeAndPayTaxCaptionsOf2001) {
  EXPECT_EQ(YearChangeWarning(6), "Сведения в данном режиме не зависят от выбора года.\r\n"
                                  "От выбора года зависит только информация о выгрузке.");
  for (int m : {1, 2, 3, 4, 5, 7, 8}) EXPECT_TRUE(YearChangeWarning(m).isEmpty()) << m;
  EXPECT_EQ(PayTaxCaptions(2001).first(), "Сумма налогоблагаемого заработка\rи дохода с начала года");
  EXPECT_EQ(PayTaxCaptions(2000).last(), "Сумма взносов,\rуплачивемых из дохода ЗЛ");
}

}  // namespace

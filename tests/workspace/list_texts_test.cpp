/*
 * Tests the Russian texts shown with the person list. These are the total with the noun agreeing
 * with the number, the selection note, the flag and name hints, and the sort-order names with
 * their range check.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "workspace/list_texts.h"

namespace {

using namespace Workspace;

TEST(ListTexts, PersonCountAgreesWithTheNumber) {
  // Worked example: a last digit of 2–4 gives "человека" (2, 22, 1002), except when the last two
  // digits are 12–14 (12, 14, 112, 113); every other number gives "человек".
  const std::vector<std::pair<qint64, QString>> cases = {
      {0, "Всего 0 человек"},     {1, "Всего 1 человек"},       {2, "Всего 2 человека"},
      {3, "Всего 3 человека"},    {4, "Всего 4 человека"},      {5, "Всего 5 человек"},
      {11, "Всего 11 человек"},   {12, "Всего 12 человек"},     {14, "Всего 14 человек"},
      {21, "Всего 21 человек"},   {22, "Всего 22 человека"},    {112, "Всего 112 человек"},
      {113, "Всего 113 человек"}, {1002, "Всего 1002 человека"}, {50000, "Всего 50000 человек"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(CountText(n), text) << n;
}

TEST(ListTexts, SelectionCountHiddenWhenNothingIsSelected) {
  // Zero selected gives an empty string, so the note disappears.
  EXPECT_EQ(SelectedText(0), "");
  EXPECT_EQ(SelectedText(5), "(выбрано: 5)");
}

TEST(ListTexts, HintsAndSortOrders) {
  EXPECT_EQ(FlagsHint("НД"), "Неполные Данные");
  EXPECT_EQ(FlagsHint("ВД"), "Выгруженные Данные");
  EXPECT_EQ(FlagsHint(""), "");
  EXPECT_EQ(NameHint("ИВАНОВ", "ИВАН", "ИВАНОВИЧ", QDate(1970, 3, 5)), "ИВАНОВ ИВАН ИВАНОВИЧ 05.03.1970");
  EXPECT_EQ(SortOrderTexts().size(), kSortOrders);
  EXPECT_EQ(SortOrderTexts()[3], "По подразделению и табельному номеру");
  // -1, 5 and 99 fall back to order 0, while 4 is kept.
  for (int bad : {-1, 5, 99}) EXPECT_EQ(ValidSortOrder(bad), 0);
  EXPECT_EQ(ValidSortOrder(4), 4);
}

}  // namespace

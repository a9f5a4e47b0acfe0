// The statement's rules without tables: the end debt, rounding, list
// limits, the row dialog's verdict and the checks of "Далее".
#include "dues/statement.h"

#include <gtest/gtest.h>

#include "support/scripted_user_io.h"

namespace {

// Amounts are in kopecks: 123456 is 1234.56, as the totals test shows.
TDueRow Row(int year, qint64 ins, qint64 acc = 0, qint64 add = 0, bool deleted = false) {
  TDueRow r;
  r.year = year;
  r.ins = ins;
  r.acc = acc;
  r.add = add;
  r.deleted = deleted;
  return r;
}

struct TEndDebtCase {
  const char* what;
  TStatement s;
  bool roubles;
  std::vector<TDueRow> expected;
};

// ins, acc and add are the parts accrued in the statement's year; beg and paid are the beginning
// debt and the payments, one row per year.
TStatement Stmt(int year, qint64 ins, qint64 acc, qint64 add, std::vector<TDueRow> beg, std::vector<TDueRow> paid) {
  TStatement s;
  s.year = year;
  s.insPart = ins;
  s.accPart = acc;
  s.addPart = add;
  s.begDebt = std::move(beg);
  s.paid = std::move(paid);
  return s;
}

// End debt has one row for every year from 2002 to the statement year. In the traced cases, the
// 2003 debt of 50000 less 20000 paid gives 30000, and 2002 gives 700 − 900 = −200. In the
// statement year, 100000 accrued + 1000 debt − 60000 paid gives 41000. Paying 150000 against
// 100000 leaves the insurance part 0 and puts −50000 in a 2005 row, while the accumulative 40000 −
// 30000 = 10000 stays. In roubles, −1.49 becomes −1, 2.50 becomes 2 and 1.50 becomes 2.
TEST(StatementEndDebt, FollowsDebtPaymentsAndAccruals) {
  const TEndDebtCase cases[] = {
      {"nothing: one zero row per year from 2002",
       Stmt(2004, 0, 0, 0, {}, {}),
       false,
       {Row(2002, 0), Row(2003, 0), Row(2004, 0)}},
      {"earlier years: debt less payments, even when negative",
       Stmt(2004, 0, 0, 0, {Row(2003, 50000, 1000), Row(2002, 700)}, {Row(2003, 20000, 1000), Row(2002, 900)}),
       false,
       {Row(2002, -200), Row(2003, 30000), Row(2004, 0)}},
      {"statement year: accrued plus debt less payments",
       Stmt(2004, 100000, 40000, 500, {Row(2004, 1000, 0, 0)}, {Row(2004, 60000, 40000, 0)}),
       false,
       {Row(2002, 0), Row(2003, 0), Row(2004, 41000, 0, 500)}},
      {"overpaid insurance part moves to the next year, the others stay",
       Stmt(2004, 100000, 40000, 0, {}, {Row(2004, 150000, 30000, 0)}),
       false,
       {Row(2002, 0), Row(2003, 0), Row(2004, 0, 10000, 0), Row(2005, -50000)}},
      {"deleted rows count for nothing",
       Stmt(2003, 0, 0, 0, {Row(2002, 500, 0, 0, true)}, {Row(2002, 100)}),
       false,
       {Row(2002, -100), Row(2003, 0)}},
      {"only the first live row of a year counts",
       Stmt(2003, 0, 0, 0, {Row(2002, 500), Row(2002, 900)}, {}),
       false,
       {Row(2002, 500), Row(2003, 0)}},
      {"whole roubles: each part rounded when written, halves to even",
       Stmt(2003, 123456, 250, 150, {}, {Row(2002, 149)}),
       true,
       {Row(2002, -100), Row(2003, 123500, 200, 200)}},
      {"kopecks kept without rounding",
       Stmt(2003, 123456, 250, 150, {}, {Row(2002, 149)}),
       false,
       {Row(2002, -149), Row(2003, 123456, 250, 150)}},
  };
  for (const TEndDebtCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StatementRules::EndDebt(c.s, c.roubles), c.expected);
  }
}

TEST(StatementTotals, SkipDeletedRowsAndRoundAfterSumming) {
  const std::vector<TDueRow> rows = {Row(2002, 123456, 1050), Row(2003, 999999, 0, 0, true), Row(2003, 0, 40)};
  EXPECT_EQ(StatementRules::Totals(rows, false), (TDueTotals{123456, 1090, 0}));
  // 1234.56 shows as 1235; 10.50 + 0.40 = 10.90 shows as 11.
  EXPECT_EQ(StatementRules::Totals(rows, true), (TDueTotals{123500, 1100, 0}));
  // Rounding to whole roubles in kopecks: a half goes to the even rouble (10.50 → 10, 11.50 → 12,
  // −10.50 → −10), anything past a half goes away from zero (−11.51 → −12), and 0.49 → 0 while
  // 0.51 → 1.
  struct {
    qint64 in, out;
  } rounding[] = {{1050, 1000}, {1150, 1200}, {-1050, -1000}, {-1151, -1200}, {49, 0}, {51, 100}, {0, 0}};
  for (const auto& r : rounding) EXPECT_EQ(StatementRules::Round(r.in, true), r.out) << r.in;
}

// The limits follow the range of years up to the statement year: payments from 2002 and debt from
// 2001.
TEST(StatementLists, TakeOneRowPerYearAtMost) {
  TStatement s;
  s.year = 2004;
  for (int y = 2002; y <= 2004; ++y) {
    EXPECT_TRUE(StatementRules::CanAdd(s, TDueList::Paid));
    s.paid.push_back(Row(y, 100));
  }
  EXPECT_FALSE(StatementRules::CanAdd(s, TDueList::Paid)) << "2002-2004: three paid rows at most";
  s.paid.back().deleted = true;
  EXPECT_TRUE(StatementRules::CanAdd(s, TDueList::Paid)) << "a deleted row frees its place";
  for (int y = 2001; y <= 2004; ++y) {
    EXPECT_TRUE(StatementRules::CanAdd(s, TDueList::BegDebt));
    s.begDebt.push_back(Row(y, 100));
  }
  EXPECT_FALSE(StatementRules::CanAdd(s, TDueList::BegDebt)) << "2001-2004: four debt rows at most";
  EXPECT_FALSE(StatementRules::CanAdd(s, TDueList::EndDebt));
  EXPECT_FALSE(StatementRules::CanEditOrDelete(s, TDueList::EndDebt));
  TStatement empty;
  empty.year = 2004;
  EXPECT_FALSE(StatementRules::CanEditOrDelete(empty, TDueList::Paid));
  empty.paid.push_back(Row(2003, 1, 0, 0, true));
  EXPECT_FALSE(StatementRules::CanEditOrDelete(empty, TDueList::Paid)) << "only deleted rows";
}

// With 2010 as the last year, years outside 2002–2010 are refused. A row whose parts are all zero
// is dropped, and any non-zero part, negative included, keeps it.
TEST(StatementRowDialog, RefusesYearsOutsideTheRangeAndDropsEmptyRows) {
  using StatementRules::TRowVerdict;
  struct {
    TDueRow row;
    TRowVerdict verdict;
  } cases[] = {{Row(2001, 100), TRowVerdict::Refused}, {Row(2011, 100), TRowVerdict::Refused},
               {Row(2002, 0), TRowVerdict::Drop},      {Row(2010, 0, 0, -1), TRowVerdict::Keep},
               {Row(2005, 1, -1), TRowVerdict::Keep}};
  for (const auto& c : cases) EXPECT_EQ(StatementRules::RowVerdict(c.row, 2010), c.verdict) << c.row.year;
}

// The form type turns between 28 February and 1 March, and the tariff turns from М to Р in 2005.
TEST(StatementDefaults, FormTypeByMonthTariffByYear) {
  EXPECT_EQ(StatementRules::DefaultFormType(QDate(2005, 2, 28)), QStringLiteral("ПОЛНАЯ"));
  EXPECT_EQ(StatementRules::DefaultFormType(QDate(2005, 3, 1)), QStringLiteral("МЕЖРАСЧЕТНАЯ"));
  EXPECT_EQ(StatementRules::DefaultTariff(2004), QStringLiteral("М"));
  EXPECT_EQ(StatementRules::DefaultTariff(2005), QStringLiteral("Р"));
}

// count is the typed number of packs, answers the scripted replies in order, and messages the
// exact kind and text expected, in order.
struct TFinishCase {
  const char* what;
  TStatement s;
  const char* count;
  std::deque<bool> answers;
  bool result;
  std::vector<std::pair<const char*, const char*>> messages;  // kind, text
};

TStatement Finishing(int year, const char* tarif, std::vector<TDueRow> beg = {}, std::vector<TDueRow> paid = {}) {
  TStatement s = Stmt(year, 0, 0, 0, std::move(beg), std::move(paid));
  s.tarif = QString::fromUtf8(tarif);
  return s;
}

// The texts are compared whole, so their \r\n and \r breaks must match exactly.
const char* const kNotRepaid2003 =
    "Не погашена задолженность за 2003 год.\r\nДолжна быть запись в уплаченных взносах за соответствующий "
    "год.\r\nПродолжить ?";
const char* const kWrongRepaid2003 =
    "Неправильно погашена задолженность за 2003 год.\r\nСуммы в задолженности должны соответствовать\r\n"
    "уплаченным суммам за соответствующий год\r\nПродолжить ?";
const char* const kNegative =
    "Отрицательная задолженность за текущий расчетный период\r\nдолжна переноситься на следующий.\r\nПродолжить ?";
const char* const kTariffM =
    "Возможно, неверный признак тарифа \"М\"\rДо 2005 года значение признака тарифа может принимать значения "
    "\"Р\" или \"М\"\rС 2005 признак тарифа должен принимать значение \"Р\"\rПродолжить ?";

// The pack count is checked first, and an error there ends the check before anything is asked.
// Among the debt findings only the first is asked about. In "debt paid otherwise", the 500 owed
// for 2003 against 400 paid is asked about, and the −5 of 2004 is not.
TEST(StatementFinish, ChecksInOrderAndAsksOnlyTheFirstDebtFinding) {
  const TFinishCase cases[] = {
      {"empty count", Finishing(2004, "Р"), "  ", {}, false,
       {{"error", "Не заполнено поле \"Количество пачек с документами\""}}},
      {"count not a number", Finishing(2004, "Р"), "2a", {}, false,
       {{"error", "Ошибочное значение в поле \"Количество пачек с документами\""}}},
      {"count zero", Finishing(2004, "Р"), "0", {}, false,
       {{"error", "Поле \"Количество пачек с документами\" должно быть отлично от 0"}}},
      {"all well", Finishing(2004, "М", {Row(2003, 500)}, {Row(2003, 500)}), "3", {}, true, {}},
      {"debt without payment, answered No", Finishing(2004, "Р", {Row(2003, 500)}), "1", {false}, false,
       {{"ask", kNotRepaid2003}}},
      {"debt paid otherwise; the later finding is not asked",
       Finishing(2004, "Р", {Row(2003, 500), Row(2004, -5)}, {Row(2003, 400)}), "1", {true}, true,
       {{"ask", kWrongRepaid2003}}},
      {"deleted payment does not count", Finishing(2004, "Р", {Row(2003, 500)}, {Row(2003, 500, 0, 0, true)}), "1",
       {true}, true, {{"ask", kNotRepaid2003}}},
      {"statement year's debt is not compared with its payment",
       Finishing(2004, "Р", {Row(2004, 500)}, {Row(2004, 100)}), "1", {}, true, {}},
      {"negative debt of the statement year", Finishing(2004, "Р", {Row(2004, -500)}), "1", {false}, false,
       {{"ask", kNegative}}},
      {"negative debt of an earlier year is accepted", Finishing(2004, "Р", {Row(2003, -500)}), "1", {}, true, {}},
      {"tariff М from 2005 asks", Finishing(2005, "М"), "1", {false}, false, {{"ask", kTariffM}}},
      {"tariff М before 2005 does not", Finishing(2004, "М"), "1", {}, true, {}},
      {"empty tariff asks", Finishing(2004, ""), "1", {true}, true,
       {{"ask", "Возможно, неверный признак тарифа \"\"\rДо 2005 года значение признака тарифа может принимать "
                "значения \"Р\" или \"М\"\rС 2005 признак тарифа должен принимать значение \"Р\"\rПродолжить ?"}}},
  };
  // Each case gets a fresh io and its own copy of the statement, since the check may change it; an
  // empty answers queue at the end shows each scripted reply was taken by a question.
  for (const TFinishCase& c : cases) {
    SCOPED_TRACE(c.what);
    TScriptedUserIo io;
    io.answers = c.answers;
    TStatement s = c.s;
    EXPECT_EQ(StatementRules::CheckFinish(s, QString::fromUtf8(c.count), io), c.result);
    ASSERT_EQ(io.messages.size(), c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(io.messages[i].kind, QString::fromUtf8(c.messages[i].first));
      EXPECT_EQ(io.messages[i].text, QString::fromUtf8(c.messages[i].second));
    }
    EXPECT_TRUE(io.answers.empty());
  }
}

// The count text is trimmed (" 7 " gives 7), and rows whose parts are all zero leave all three
// lists.
TEST(StatementFinish, StoresTheCountAndDropsRowsWithoutMoney) {
  TScriptedUserIo io;
  io.answers = {true};  // the empty debt row of 2004 has no payment
  TStatement s = Finishing(2004, "Р", {Row(2004, 0), Row(2002, 300)}, {Row(2002, 300), Row(2003, 0)});
  s.endDebt = {Row(2002, 0), Row(2003, 0), Row(2004, 100)};
  ASSERT_TRUE(StatementRules::CheckFinish(s, QStringLiteral(" 7 "), io));
  EXPECT_EQ(s.in4xCount, 7);
  EXPECT_EQ(s.begDebt, (std::vector<TDueRow>{Row(2002, 300)}));
  EXPECT_EQ(s.paid, (std::vector<TDueRow>{Row(2002, 300)}));
  EXPECT_EQ(s.endDebt, (std::vector<TDueRow>{Row(2004, 100)}));
}

}  // namespace

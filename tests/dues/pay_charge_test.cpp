/*
 * Tests the payment-order rules, which are pure checks on a TPayCharge: completeness, number keys,
 * contribution save and view texts. It then tests PayChargeStore against a temporary database,
 * where Save and FillRow return whether the dialog may close and the key of the resulting order.
 * Last come the per-person additional payments: AddPayStore saves and loads them, and TMemAddPays
 * is the working copy a dialog edits. Every store call gets the fixed kToday, so the check that a
 * date may not be later than today gives the same result on every run.
 */
#include <gtest/gtest.h>

#include "dues/add_pays.h"
#include "dues/pay_charge.h"
#include "storage/data_box.h"
#include "support/temp_database.h"

namespace {

// Fields in order: key 0 (new), number, order date, execution (make) date, total sum.
TPayCharge Order(const char* number, QDate date, QDate made, qint64 sum) {
  return {0, QString::fromLatin1(number), date, made, sum};
}

const QDate kToday(2009, 6, 10);

TEST(PayChargeRules, SaveIsOfferedOnlyForACompleteOrder) {
  const QDate d(2009, 4, 1);
  struct {
    TPayCharge order;
    bool can;
  } cases[] = {
      {Order("12", d, d, 100), true},       {Order("", d, d, 100), false},       {Order(" 0 ", d, d, 100), false},
      {Order("00", d, d, 100), true},       {Order("12", QDate(), d, 100), false}, {Order("12", d, QDate(), 100), false},
      {Order("12", d, d, 0), false},        {Order("12", d, d, -5), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PayChargeRules::CanSave(c.order), c.can) << c.order.payNum.toStdString() << " " << c.order.totalSum;
}

TEST(PayChargeRules, NumberTakesDigitsOnly) {
  // Digits and backspace are accepted; letters, minus, dot, space, the number sign and Cyrillic
  // are refused.
  for (QChar c : QStringLiteral("0123456789\b")) EXPECT_TRUE(PayChargeRules::AcceptsNumberKey(c)) << int(c.unicode());
  for (QChar c : QStringLiteral("a-. №Я")) EXPECT_FALSE(PayChargeRules::AcceptsNumberKey(c)) << int(c.unicode());
  // A number of 40 digits is the longest ValidNumber accepts; 41 digits, or any non-digit, is
  // refused.
  EXPECT_TRUE(PayChargeRules::ValidNumber(QString(40, QLatin1Char('9'))));
  EXPECT_FALSE(PayChargeRules::ValidNumber(QString(41, QLatin1Char('9'))));
  EXPECT_FALSE(PayChargeRules::ValidNumber(QStringLiteral("12a")));
}

// With CheckAddPaySumNotNull on, the person's own sum must not be 0.
TEST(PayChargeRules, ContributionNeedsAnOrderAndASum) {
  struct {
    qint64 order, sum, sumOrg;
    bool check, can;
  } cases[] = {{7, 100, 0, true, true},   {7, 0, 100, true, false}, {7, 0, 100, false, true},
               {7, 0, 0, false, false},   {0, 100, 0, true, false}, {-1, 100, 100, false, false},
               {7, -100, 0, true, true}};
  for (const auto& c : cases)
    EXPECT_EQ(PayChargeRules::CanSaveContribution(c.order, c.sum, c.sumOrg, c.check), c.can)
        << c.order << " " << c.sum << " " << c.sumOrg << " " << c.check;
}

TEST(PayChargeRules, ViewTexts) {
  EXPECT_EQ(PayChargeRules::ViewText(Order("123", QDate(2009, 3, 5), QDate(2009, 3, 5), 1)),
            QStringLiteral(" № 123 от 05.03.2009"));
  EXPECT_EQ(PayChargeRules::ShortViewText(QStringLiteral("123  ")), QStringLiteral(" № 123"));
}

class PayChargeStoreTest : public ::testing::Test {
protected:
  TTempDatabase db;
  // A reference into the database's scripted io: answers and recorded messages are shared with
  // every store call.
  TScriptedUserIo& io = db.Io();
};

// The save's refusals, in their order, each with its message; the dialog
// stays open and nothing is written.
TEST_F(PayChargeStoreTest, RefusalsKeepTheDialogOpen) {
  const QDate d(2009, 4, 1);
  struct {
    TPayCharge order;
    const char* kind;
    const char* text;
  } cases[] = {
      {Order("1", kToday.addDays(1), kToday.addDays(1), 100), "warning",
       "Дата платежного поручения не может быть больше текущей даты!"},
      {Order("1", d, d.addDays(-1), 100), "error",
       "Дата исполнения платежного поручения не может быть меньше даты самого поручения!"},
  };
  for (const auto& c : cases) {
    io.messages.clear();
    const auto out = PayChargeStore::Save(db.Box(), c.order, false, kToday);
    EXPECT_FALSE(out.close);
    EXPECT_EQ(out.key, -1);
    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_EQ(io.messages[0].kind, QString::fromLatin1(c.kind));
    EXPECT_EQ(io.messages[0].text.toStdString(), c.text);
  }
  EXPECT_TRUE(PayChargeStore::List(db.Box()).empty());
}

// A new order gets its key from the counter; the same number and date
// again is refused, and the existing order becomes the result.
TEST_F(PayChargeStoreTest, NewOrdersAndDuplicates) {
  const QDate d(2009, 4, 1);
  // The number " 123 " is stored trimmed, as the later Find shows. Keys come from a counter, so
  // the second order gets first.key + 1.
  const auto first = PayChargeStore::Save(db.Box(), Order(" 123 ", d, d.addDays(2), 15030), false, kToday);
  ASSERT_TRUE(first.close);
  ASSERT_GT(first.key, 0);
  const auto second = PayChargeStore::Save(db.Box(), Order("124", d, d, 100), false, kToday);
  ASSERT_TRUE(second.close);
  EXPECT_EQ(second.key, first.key + 1);
  EXPECT_TRUE(io.messages.empty());

  // The same trimmed number and the same date count as a duplicate whatever the sum or execution
  // date. Save answers with the existing key and close false.
  const auto again = PayChargeStore::Save(db.Box(), Order("123", d, d, 1), false, kToday);
  EXPECT_FALSE(again.close);
  EXPECT_EQ(again.key, first.key);
  ASSERT_EQ(io.Texts("error"), QStringList{QStringLiteral("Такое платежное поручение уже есть ")});
  // Another date is another order.
  EXPECT_TRUE(PayChargeStore::Save(db.Box(), Order("123", d.addDays(1), d.addDays(1), 1), false, kToday).close);

  const std::optional<TPayCharge> stored = PayChargeStore::Find(db.Box(), first.key);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->payNum, QStringLiteral("123"));
  EXPECT_EQ(stored->makeDate, d.addDays(2));
  EXPECT_EQ(stored->totalSum, 15030);
  // Three orders: two from the first step and the one with the other date.
  EXPECT_EQ(PayChargeStore::List(db.Box()).size(), 3u);
  EXPECT_EQ(PayChargeRules::ViewText(*stored), QStringLiteral(" № 123 от 01.04.2009"));
}

TEST_F(PayChargeStoreTest, EditingChangesTheOrderInPlace) {
  const QDate d(2009, 4, 1);
  const auto made = PayChargeStore::Save(db.Box(), Order("123", d, d, 100), false, kToday);
  TPayCharge changed = Order("999", d, d.addDays(5), 200);
  changed.uniqNum = made.key;
  // With the editing flag true and uniqNum set, Save overwrites that order. The list keeps one
  // row, equal in every field to the changed value.
  const auto out = PayChargeStore::Save(db.Box(), changed, true, kToday);
  EXPECT_TRUE(out.close);
  EXPECT_EQ(out.key, made.key);
  const auto all = PayChargeStore::List(db.Box());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], changed);
}

// The classifier editor appends the row (with its key) or puts it into
// editing before the dialog; the dialog's checks fill that row, and a new
// row that repeats an existing number and date is refused with the
// existing order as the result.
TEST_F(PayChargeStoreTest, FillRowChecksTheRowTheEditorHolds) {
  const QDate d(2009, 4, 1);
  const qint64 existing = PayChargeStore::Save(db.Box(), Order("123", d, d, 100), false, kToday).key;
  ASSERT_GT(existing, 0);
  // The key the test itself writes into an appended row, standing for the editor's key. FillRow
  // returns it when the new row is accepted.
  const qint64 fresh = existing + 40;
  struct {
    bool adding;
    TPayCharge order;
    bool close;
    qint64 key;
    const char* kind;
    const char* text;
  } cases[] = {
      {true, Order("123", d, d, 5), false, existing, "error", "Такое платежное поручение уже есть "},
      {true, Order(" 123 ", d.addDays(1), d.addDays(1), 5), true, fresh, "", ""},
      {false, Order("123", d, d.addDays(3), 900), true, existing, "", ""},
      {true, Order("9", kToday.addDays(1), kToday.addDays(1), 5), false, -1, "warning",
       "Дата платежного поручения не может быть больше текущей даты!"},
      {false, Order("123", d, d.addDays(-1), 5), false, -1, "error",
       "Дата исполнения платежного поручения не может быть меньше даты самого поручения!"},
  };
  TDbTable& t = db.T("Dbf_PayCharges");
  for (const auto& c : cases) {
    io.messages.clear();
    // Adding appends a row and sets its key; editing finds the existing row and puts it into edit,
    // as the classifier editor would.
    if (c.adding) {
      t.Append();
      t.SetNumber("UniqNum", double(fresh));
    } else {
      ASSERT_TRUE(t.Locate("UniqNum", existing));
      t.Edit();
    }
    const auto out = PayChargeStore::FillRow(db.Box(), t, c.order, c.adding, kToday);
    EXPECT_EQ(out.close, c.close) << c.order.payNum.toStdString();
    EXPECT_EQ(out.key, c.key) << c.order.payNum.toStdString();
    if (*c.kind) {
      ASSERT_EQ(io.messages.size(), 1u);
      EXPECT_EQ(io.messages[0].kind, QString::fromLatin1(c.kind));
      EXPECT_EQ(io.messages[0].text.toStdString(), c.text);
    } else {
      EXPECT_TRUE(io.messages.empty());
      // On success the order's values are in the row buffer, with the number compared trimmed.
      EXPECT_EQ(t.GetString("PayNum").trimmed(), c.order.payNum.trimmed());
      EXPECT_EQ(t.GetDate("MakeDate"), c.order.makeDate);
    }
    // Cancel drops the filled row so that the next case starts from the stored table again.
    t.Cancel();
  }
  // Nothing is written by the checks themselves: the caller posts.
  EXPECT_EQ(PayChargeStore::List(db.Box()), (std::vector<TPayCharge>{{existing, "123", d, d, 100}}));

  // Once the caller posts the row, the order is stored under the key the caller gave it.
  t.Append();
  t.SetNumber("UniqNum", double(fresh));
  ASSERT_TRUE(PayChargeStore::FillRow(db.Box(), t, Order("77", d, d, 15030), true, kToday).close);
  t.Post();
  EXPECT_EQ(PayChargeStore::Find(db.Box(), fresh), (TPayCharge{fresh, "77", d, d, 15030}));
}

class AddPaysTest : public ::testing::Test {
protected:
  AddPaysTest() {
    db.Box().SetReportYear(2009);
    person = db.AddPersons(1).front();
  }
  TTempDatabase db;
  qint64 person = 0;
};

// Saving writes only what changed: a changed row is replaced, the
// others keep their records.
TEST_F(AddPaysTest, SaveReplacesOnlyChangedRows) {
  // Each row holds an order key followed by two sums; the person gets orders 7, 9 and 11 for 2009.
  AddPayStore::Save(db.Box(), {{7, 10000, 0}, {9, 500, 250}, {11, 1, 1}}, person, 2009);
  TDbTable& t = db.T("Dbf_AddPays");
  // Filter and scope are cleared so every row of the table is seen. The result is the physical
  // record number of the live row for the order, or 0 when there is none.
  auto recNoOf = [&](qint64 order) -> quint32 {
    t.SetFiltered(false);
    t.ClearScope();
    for (t.First(); !t.Eof() && t.RecNo() != 0; t.Next())
      if (t.GetInt("PayChargID") == order && !t.IsDeleted()) return t.RecNo();
    return 0;
  };
  const quint32 row7 = recNoOf(7), row9 = recNoOf(9);
  TMemAddPays mem;
  mem.Load(AddPayStore::Load(db.Box(), person, 2009));
  ASSERT_EQ(mem.Rows().size(), 3u);
  // Index 1 is order 9, because the working copy is sorted by order key. Apply(false, …) edits
  // that row.
  mem.SetCurrent(1);
  mem.Apply(false, {9, 600, 250});
  const auto count = AddPayStore::Save(db.Box(), mem.Rows(), person, 2009);
  // Only the changed row is rewritten: one record deleted and one appended. Order 7 keeps its
  // record number while order 9 gets a new one.
  EXPECT_EQ(count.deleted, 1);
  EXPECT_EQ(count.appended, 1);
  EXPECT_EQ(recNoOf(7), row7);
  EXPECT_NE(recNoOf(9), row9);
  const std::vector<TAddPay> back = AddPayStore::Load(db.Box(), person, 2009);
  // Load returns rows in stored order, so the replaced row now comes last.
  EXPECT_EQ(back, (std::vector<TAddPay>{{7, 10000, 0}, {11, 1, 1}, {9, 600, 250}}));
  // Another year of the same person is not touched.
  EXPECT_TRUE(AddPayStore::Load(db.Box(), person, 2010).empty());
  // Saving an empty list for 2010 deletes nothing from the person's 2009 rows.
  AddPayStore::Save(db.Box(), {}, person, 2010);
  EXPECT_EQ(AddPayStore::Load(db.Box(), person, 2009).size(), 3u);
}

TEST_F(AddPaysTest, WorkingCopyIsSortedAndKeepsItsRow) {
  TMemAddPays mem;
  // An empty copy has no current row: editing would mean adding, and CanEdit is false.
  EXPECT_TRUE(mem.EditMeansAdd());
  EXPECT_FALSE(mem.CanEdit());
  mem.Load({{9, 1, 0}, {3, 2, 0}, {7, 3, 0}});
  EXPECT_EQ(mem.Rows().front().payChargId, 3);
  mem.SetCurrent(2);
  // Loading the same rows again keeps current index 2 (order 9 after sorting).
  mem.Load({{9, 1, 0}, {3, 2, 0}, {7, 3, 0}});
  EXPECT_EQ(mem.Current(), 2);
  EXPECT_TRUE(mem.CanEdit());
  EXPECT_FALSE(mem.EditMeansAdd());
  // Adding order 12 sorts it to the end, and the current row follows it to index 3.
  mem.Apply(true, {12, 4, 0});
  EXPECT_EQ(mem.Current(), 3);
}

TEST_F(AddPaysTest, DeleteAsksFirst) {
  TMemAddPays mem;
  mem.Load({{3, 1, 0}, {7, 2, 0}});
  mem.SetCurrent(1);
  // The first Delete is declined and the second confirmed. Each one beeps and asks the same
  // question, so there are two beeps and two questions.
  db.Io().answers = {false, true};
  EXPECT_FALSE(mem.Delete(db.Io()));
  EXPECT_EQ(mem.Rows().size(), 2u);
  EXPECT_TRUE(mem.Delete(db.Io()));
  EXPECT_EQ(mem.Rows(), (std::vector<TAddPay>{{3, 1, 0}}));
  EXPECT_EQ(db.Io().beeps, 2);
  EXPECT_EQ(db.Io().Texts("ask"), QStringList(2, QStringLiteral("Вы действительно хотите удалить данную запись ?")));
}

// The same order twice for one person and year is refused; editing a row
// without changing its order is accepted; an order with a formed pack asks.
TEST_F(AddPaysTest, ConfirmSaveRefusesATakenOrderAndAsksAboutAFormedPack) {
  TMemAddPays mem;
  mem.Load({{3, 1, 0}, {7, 2, 0}});
  // The third argument is the index of the row being edited, with -1 for a new row. Order 7 is
  // refused for a new row and for row 0 (order 3). It is accepted for row 1, which already holds
  // order 7.
  EXPECT_FALSE(mem.ConfirmSave(db.Box(), {7, 5, 0}, -1));
  ASSERT_EQ(db.Io().Texts("warning").size(), 1);
  EXPECT_TRUE(db.Io().Texts("warning")[0].startsWith(QStringLiteral("Запись по указанному платежному поручению \rуже")));
  EXPECT_TRUE(mem.ConfirmSave(db.Box(), {7, 5, 0}, 1));
  EXPECT_FALSE(mem.ConfirmSave(db.Box(), {7, 5, 0}, 0));

  TDbTable& packs = db.T("Dbf_Packs");
  // A pack that points at order 3 makes saving order 3 ask first: declined gives false, confirmed
  // gives true.
  packs.Append();
  packs.SetNumber("UNIQNUM", 1);
  packs.SetNumber("PayChargID", 3);
  packs.Post();
  db.Io().answers = {false, true};
  EXPECT_FALSE(mem.ConfirmSave(db.Box(), {3, 9, 0}, 0));
  EXPECT_TRUE(mem.ConfirmSave(db.Box(), {3, 9, 0}, 0));
  EXPECT_TRUE(db.Io().Texts("ask")[0].startsWith(QStringLiteral("Внимание! По данному платежному поручению уже сформирована пачка!")));
}

}  // namespace

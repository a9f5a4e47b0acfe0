// The register tab of additional contributions and its two dialogs, driven
// by their controls: "Редактировать" on an empty list adds, a new payment
// order is entered from the contribution dialog (a letter in its number is
// dropped with a beep), the same order twice is refused, a row is deleted
// after the question, and the person's save writes the rows.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "dues/add_pays.h"
#include "dues/pay_charge.h"
#include "person/add_pays_part.h"
#include "person/card_parts.h"
#include "person/person_card.h"
#include "storage/data_box.h"
#include "support/temp_database.h"
#include "ui/dues/add_pays_tab.h"
#include "ui/ui_test_support.h"

namespace {

// Selects everything, deletes it, and then types key by key, so the control's input rules apply to
// each character, which setText would skip.
void Retype(QWidget* dialog, const char* name, const QString& text) {
  auto* e = Find<QLineEdit>(dialog, QString::fromLatin1(name));
  ASSERT_NE(e, nullptr) << name;
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

// A screenshot is saved only when KVARIS_SHOTS names a folder.
void Shot(QWidget* w, const QString& name) {
  const QString folder = qEnvironmentVariable("KVARIS_SHOTS");
  if (!folder.isEmpty()) w->grab().save(folder + "/" + name + ".png");
}

class AddPaysTabTest : public ::testing::Test {
protected:
  // Work mode 8, report year 2009, one person with a number and a full name, then the card parts,
  // and the add-pays part found among them.
  void SetUp() override {
    db.Box().SetWorkMode(8);
    db.Box().SetReportYear(2009);
    person = db.AddPersons(1).front();
    TDbTable& p = db.T("Dbf_PersInfo");
    ASSERT_TRUE(p.Locate("UNIQNUM", QVariant(person)));
    p.Edit();
    p.SetString("PFNUM", "11223344595");
    p.SetString("FAM", QStringLiteral("ИВАНОВ"));
    p.SetString("NAME1", QStringLiteral("ИВАН"));
    p.SetString("NAME2", QStringLiteral("ИВАНОВИЧ"));
    p.Post();
    db.Box().ScopeChildren();
    Person::AddCardParts(card, parts);
    part = card.FindPart<Person::TAddPaysPart>();
    ASSERT_NE(part, nullptr);
    // The card is put into editing before the tab is built on the part's rows.
    ASSERT_TRUE(card.Edit());
    tab = std::make_unique<TAddPaysTab>(db.Box(), part->Mem());
    // beforeChange always allows a change, and every Changed signal is counted.
    tab->beforeChange = [] { return true; };
    QObject::connect(tab.get(), &TAddPaysTab::Changed, [this] { ++changes; });
    tab->resize(760, 260);
    tab->show();
  }

  QTableView* Grid() { return Find<QTableView>(tab.get(), "DBG_AddPays"); }
  QPushButton* Button(const char* name) { return Find<QPushButton>(tab.get(), QString::fromLatin1(name)); }

  TTempDatabase db;
  qint64 person = 0;
  Person::TPersonCard card{db.Box()};
  std::vector<std::unique_ptr<Person::TCardPart>> parts;
  Person::TAddPaysPart* part = nullptr;
  std::unique_ptr<TAddPaysTab> tab;
  int changes = 0;
};

TEST_F(AddPaysTabTest, NewOrderFromTheRowDialogDuplicateRefusedDeleteAndSave) {
  EXPECT_FALSE(Button("BBa_Edit")->isEnabled());
  EXPECT_FALSE(Button("BBa_Del")->isEnabled());
  EXPECT_TRUE(Button("BBa_Add")->isEnabled());

  // 1. "Редактировать" on the empty list opens the dialog for a new row;
  // the order is entered from there.
  bool saveOffered = true, orderSaveOffered = true;
  QString orderCaption, chosen;
  // The handler for the order dialog is registered inside the row dialog's handler, before the
  // click that opens it, because the order dialog opens modally from the row dialog.
  OnNextDialogNamed("TFormAddPaysEdit", [&](QWidget* d) {
    saveOffered = Find<QPushButton>(d, "BB_Save")->isEnabled();
    OnNextDialogNamed("TAddPayChargeForm", [&](QWidget* o) {
      orderCaption = o->windowTitle();
      auto* number = Find<QLineEdit>(o, "E_PayNum");
      number->selectAll();
      QTest::keyClick(number, Qt::Key_Delete);
      // The letter is dropped with one beep, giving "123".
      QTest::keyClicks(number, "12a3");
      Find<QDateEdit>(o, "DE_PayDate")->setDate(QDate(2009, 4, 1));
      // Save is read before the make date and the sum are entered, and is expected to be off at
      // that point.
      orderSaveOffered = Find<QPushButton>(o, "BB_Save")->isEnabled();
      Find<QDateEdit>(o, "DE_MakeDate")->setDate(QDate(2009, 4, 2));
      // "150.30" is stored as 15030, in kopecks.
      Retype(o, "CE_TotalSum", "150.30");
      Shot(o, "add_pay_charge_form");
      QTest::mouseClick(Find<QPushButton>(o, "BB_Save"), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>(d, "BB_AddPayCharge"), Qt::LeftButton);
    // The new order is chosen in the row dialog's list as " № 123 от 01.04.2009".
    chosen = Find<QComboBox>(d, "LE_PayCharge")->currentText();
    // Both a comma and a dot are accepted as the decimal sign: "100,10" shows as "100,10", and
    // "50.20" is kept as 5020.
    Retype(d, "CE_Sum", "100,10");
    Retype(d, "CE_SumOrg", "50.20");
    Shot(d, "form_add_pays_edit");
    QTest::mouseClick(Find<QPushButton>(d, "BB_Save"), Qt::LeftButton);
  });
  // The button is off on an empty list; the command itself still adds.
  tab->Edit();
  EXPECT_FALSE(saveOffered);
  EXPECT_FALSE(orderSaveOffered);
  EXPECT_EQ(orderCaption, QStringLiteral("Новое платежное поручение"));
  EXPECT_EQ(db.Io().beeps, 1);
  EXPECT_EQ(chosen, QStringLiteral(" № 123 от 01.04.2009"));
  const std::vector<TPayCharge> orders = PayChargeStore::List(db.Box());
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].totalSum, 15030);
  ASSERT_EQ(Grid()->model()->rowCount(), 1);
  EXPECT_EQ(Grid()->model()->index(0, 0).data().toString(), QStringLiteral(" № 123"));
  EXPECT_EQ(Grid()->model()->index(0, 1).data().toString(), QStringLiteral("100,10"));
  EXPECT_TRUE(Button("BBa_Edit")->isEnabled());
  // Adding the row emits Changed exactly once.
  EXPECT_EQ(changes, 1);

  // 2. The same order for a second row is refused, the dialog stays open.
  bool stayed = false;
  OnNextDialogNamed("TFormAddPaysEdit", [&](QWidget* d) {
    auto* orders = Find<QComboBox>(d, "LE_PayCharge");
    // Index 0 is the order the first row already uses.
    orders->setCurrentIndex(0);
    Retype(d, "CE_Sum", "5");
    QTest::mouseClick(Find<QPushButton>(d, "BB_Save"), Qt::LeftButton);
    stayed = d->isVisible();
    QTest::mouseClick(Find<QPushButton>(d, "BB_Cancel"), Qt::LeftButton);
  });
  QTest::mouseClick(Button("BBa_Add"), Qt::LeftButton);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(db.Io().Texts("warning").size(), 1);
  EXPECT_TRUE(db.Io().Texts("warning")[0].startsWith(QStringLiteral("Запись по указанному платежному поручению")));
  EXPECT_EQ(Grid()->model()->rowCount(), 1);

  // 3. Editing the row keeps its order; the person's save writes it.
  OnNextDialogNamed("TFormAddPaysEdit", [&](QWidget* d) {
    EXPECT_EQ(Find<QLineEdit>(d, "CE_Sum")->text(), QStringLiteral("100,10"));
    Retype(d, "CE_Sum", "200");
    QTest::mouseClick(Find<QPushButton>(d, "BB_Save"), Qt::LeftButton);
  });
  // Editing the selected row shows its sum as "100,10"; retyped as "200", it is kept as 20000.
  Grid()->selectRow(0);
  QTest::mouseClick(Button("BBa_Edit"), Qt::LeftButton);
  Shot(tab.get(), "add_pays_tab");
  // Saving the card writes the row: the order's key, 20000 and 5020, the organisation's part
  // unchanged.
  ASSERT_TRUE(card.Save()) << card.Outcome().message.toStdString();
  EXPECT_EQ(AddPayStore::Load(db.Box(), person, 2009),
            (std::vector<TAddPay>{{orders[0].uniqNum, 20000, 5020}}));

  // 4. "Удалить" asks; No keeps the row, Yes removes it.
  ASSERT_TRUE(card.Edit());
  tab->Refresh();
  // The answers are used in order: the first deletion gets No and keeps the row, the second gets
  // Yes and removes it.
  db.Io().answers = {false, true};
  QTest::mouseClick(Button("BBa_Del"), Qt::LeftButton);
  EXPECT_EQ(Grid()->model()->rowCount(), 1);
  QTest::mouseClick(Button("BBa_Del"), Qt::LeftButton);
  EXPECT_EQ(Grid()->model()->rowCount(), 0);
  EXPECT_FALSE(Button("BBa_Del")->isEnabled());
  ASSERT_TRUE(card.Save());
  // Once the card is saved, nothing is stored for the person and year.
  EXPECT_TRUE(AddPayStore::Load(db.Box(), person, 2009).empty());
}

// An order number and date that exist already: the new-order dialog
// refuses, and cancelling it leaves the existing order chosen.
TEST_F(AddPaysTabTest, ExistingOrderIsChosenAfterCancel) {
  // Two existing orders; the test below repeats the first one's number and date.
  ASSERT_TRUE(PayChargeStore::Save(db.Box(), {0, "55", QDate(2009, 3, 1), QDate(2009, 3, 1), 100}, false,
                                   QDate(2009, 6, 1)).close);
  ASSERT_TRUE(PayChargeStore::Save(db.Box(), {0, "77", QDate(2009, 3, 2), QDate(2009, 3, 2), 100}, false,
                                   QDate(2009, 6, 1)).close);
  QString chosen;
  OnNextDialogNamed("TFormAddPaysEdit", [&](QWidget* d) {
    OnNextDialogNamed("TAddPayChargeForm", [&](QWidget* o) {
      // The same number and date as order 55: Save reports the error and the dialog stays open.
      Retype(o, "E_PayNum", "55");
      Find<QDateEdit>(o, "DE_PayDate")->setDate(QDate(2009, 3, 1));
      Find<QDateEdit>(o, "DE_MakeDate")->setDate(QDate(2009, 3, 1));
      Retype(o, "CE_TotalSum", "1");
      QTest::mouseClick(Find<QPushButton>(o, "BB_Save"), Qt::LeftButton);
      EXPECT_TRUE(o->isVisible());
      QTest::mouseClick(Find<QPushButton>(o, "BB_Cancel"), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>(d, "BB_AddPayCharge"), Qt::LeftButton);
    // After the cancel, the list shows the existing order 55.
    chosen = Find<QComboBox>(d, "LE_PayCharge")->currentText();
    QTest::mouseClick(Find<QPushButton>(d, "BB_Cancel"), Qt::LeftButton);
  });
  QTest::mouseClick(Button("BBa_Add"), Qt::LeftButton);
  EXPECT_EQ(chosen, QStringLiteral(" № 55 от 01.03.2009"));
  EXPECT_EQ(db.Io().Texts("error"), QStringList{QStringLiteral("Такое платежное поручение уже есть ")});
  // The refused order is not stored, so there are still two.
  EXPECT_EQ(PayChargeStore::List(db.Box()).size(), 2u);
}

}  // namespace

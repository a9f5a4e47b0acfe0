// The classifier editor window driven through its controls.
#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "dues/pay_charge.h"
#include "storage/data_box.h"
#include "storage/db_set.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"
#include "ui/codes/codes_commands.h"
#include "ui/codes/codes_form.h"
#include "ui/main/main_form.h"
#include "ui/ui_test_support.h"

namespace {

// Replaces a line edit's text with select-all, Delete and typing, so the field's input rules act
// on the new text. It does not give the field focus first.
void Retype(QWidget* root, const char* name, const QString& text) {
  auto* e = Find<QLineEdit>(root, QString::fromLatin1(name));
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  TypeText(e, text);
}

class CodesFormTest : public ::testing::Test {
protected:
  // One category, valid from 2002 to 2010 and with a description, is added while the clock is
  // pinned to mid-2010.
  CodesFormTest() : pin_(QDate(2010, 6, 15)) {
    TDbTable& cat = db_.T("Dbf_CLCateg");
    cat.Append();
    cat.SetString("ST_CODE", "НР");
    cat.SetString("Name", "НАЕМНЫЕ РАБОТНИКИ");
    cat.SetDate("D_BEGIN", QDate(2002, 1, 1));
    cat.SetDate("D_END", QDate(2010, 12, 31));
    cat.SetMemo("DESCRIPT", "Работающие по трудовому договору");
    cat.Post();
  }
  int Rows(TCodesForm& f) { return Find<QTableView>(&f, "DBG_Codes")->model()->rowCount(); }
  void Shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("KVARIS_SHOTS");
    // A picture is saved only when KVARIS_SHOTS names a folder.
    if (!dir.isEmpty()) w->grab().save(dir + '/' + name + ".png");
  }

  // Declared before db_, so the pin is in place while the fixture row is written.
  TClockPin pin_;
  TTempDatabase db_;
};

TEST_F(CodesFormTest, GeneratedEditorsFollowTheFields) {
  TCodesForm form(db_.Box(), "Dbf_CLCateg", "Категории застрахованных лиц");
  form.resize(900, 520);
  form.show();
  auto* memo = Find<QPlainTextEdit>(&form, "ME_DESCRIPT");
  ASSERT_NE(memo, nullptr);
  // The memo field gets a plain text editor 100 pixels high that is read-only while the form is
  // viewing.
  EXPECT_EQ(memo->height(), 100);
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->toPlainText(), "Работающие по трудовому договору");
  EXPECT_EQ(Find<QDateEdit>(&form, "DE_D_BEGIN")->date(), QDate(2002, 1, 1));
  // Each field gets its own generated control: ST_CODE a 4-character line edit, D_BEGIN a date
  // edit with its label L_D_BEGIN.
  EXPECT_EQ(Find<QLineEdit>(&form, "ED_ST_CODE")->maxLength(), 4);
  EXPECT_EQ(Find<QLineEdit>(&form, "ED_ST_CODE")->text(), "НР");
  EXPECT_EQ(Find<QLabel>(&form, "L_D_BEGIN")->text(), "Срок действия с");
  EXPECT_EQ(Find<QLabel>(&form, "L_D_BEGIN")->font().pointSize(), 10);
  EXPECT_FALSE(Find<QLineEdit>(&form, "ED_ST_CODE")->isEnabled());  // viewing
  EXPECT_EQ(Rows(form), 1);
  Shot(&form, "codes_form");
}

TEST_F(CodesFormTest, AddSaveAndDeleteThroughTheCommands) {
  TCodesForm form(db_.Box(), "Dbf_CLCntr", "Страны");
  form.show();
  QTest::mouseClick(Find<QToolButton>(&form, "SB_Insert"), Qt::LeftButton);
  // Insert switches the form to adding, as shown in L_Mode, and enables the code editor.
  EXPECT_EQ(Find<QLabel>(&form, "L_Mode")->text(), "Добавление записи");
  auto* code = Find<QLineEdit>(&form, "ED_CODE");
  auto* name = Find<QLineEdit>(&form, "ED_COUNTRY");
  ASSERT_TRUE(code->isEnabled());
  // The code is set directly while the name is typed, so only the name goes through the
  // uppercasing input.
  code->setText("643");
  name->setFocus();
  TypeText(name, "россия");
  EXPECT_EQ(name->text(), "РОССИЯ");
  Shot(&form, "codes_form_adding");
  // Posting clears the mode label, adds the grid row and makes the country known to the box by its
  // numeric code.
  QTest::mouseClick(Find<QToolButton>(&form, "SB_Post"), Qt::LeftButton);
  EXPECT_EQ(Find<QLabel>(&form, "L_Mode")->text(), "");
  EXPECT_EQ(Rows(form), 1);
  EXPECT_EQ(db_.Box().CountryName(643), "РОССИЯ");

  // Deleting asks first (the data module's TUserIo answers here); No keeps the row.
  db_.Io().answers = {false};
  QTest::mouseClick(Find<QToolButton>(&form, "SB_Delete"), Qt::LeftButton);
  EXPECT_EQ(Rows(form), 1);
  // Each press takes one answer from the queue; a second confirmation is asked, and true deletes
  // the row.
  db_.Io().answers = {true};
  QTest::mouseClick(Find<QToolButton>(&form, "SB_Delete"), Qt::LeftButton);
  EXPECT_EQ(db_.Io().Texts("ask").last(), "Вы действительно хотите удалить данную запись ?");
  EXPECT_EQ(Rows(form), 0);
}

TEST_F(CodesFormTest, OrganisationsAreEditedThroughTheCardOnly) {
  // The extra argument receives the new organisation row, sets a short name and a working folder,
  // and returns true.
  TCodesForm form(db_.Box(), "Dbf_Organiz", "Предприятия",
                  [](TDbTable& t) {
                    t.SetString("SHORTNAME", "ВТОРАЯ");
                    t.SetString("WDIR", "Org2\\");
                    return true;
                  });
  form.show();
  EXPECT_FALSE(Find<QLineEdit>(&form, "ED_REGNUM")->isEnabled());
  QTest::mouseClick(Find<QToolButton>(&form, "SB_Insert"), Qt::LeftButton);
  // Insert adds the row at once through that function, and the form stays in viewing, so the
  // fields never unlock.
  EXPECT_EQ(Rows(form), 2);
  EXPECT_EQ(form.Editor().State(), Workspace::TClassifierEditor::kViewing);
  EXPECT_FALSE(Find<QLineEdit>(&form, "ED_REGNUM")->isEnabled());
}

// A long organisation name is readable whole: the grid cell and the
// editor carry it as their tooltip.
TEST_F(CodesFormTest, LongOrganisationNamesAreShownWholeAsTooltips) {
  const QString name = QStringLiteral(
      "ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ \"ТВЕРСКОЙ ЗАВОД ЭЛЕКТРОТЕХНИЧЕСКОГО ОБОРУДОВАНИЯ\"");
  TDbTable& org = db_.T("Dbf_Organiz");
  org.First();
  // The first organisation's full name is replaced before the form opens, so the form reads the
  // long value.
  org.Edit();
  org.SetString("FULLNAME", name);
  org.Post();
  TCodesForm form(db_.Box(), "Dbf_Organiz", "Предприятия");
  form.resize(700, 400);
  form.show();
  auto* grid = Find<QTableView>(&form, "DBG_Codes");
  int column = -1;
  // The name's column is found by value rather than by index; if several columns match, the last
  // one wins.
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (grid->model()->index(0, c).data().toString() == name) column = c;
  ASSERT_GE(column, 0) << "the grid shows the name";
  EXPECT_EQ(grid->model()->index(0, column).data(Qt::ToolTipRole).toString(), name);
  auto* edit = Find<QLineEdit>(&form, "ED_FULLNAME");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->toolTip(), name);
}

TEST_F(CodesFormTest, MainMenuListsTheClassifiersInGroups) {
  TMainForm main(db_.Box(), db_.Io());
  RegisterCodesCommands(main, db_.Box());
  main.FirstRun();
  auto* menu = Find<QMenu>(&main, "MM_Codes");
  ASSERT_NE(menu, nullptr);
  QStringList items;
  // Separators are recorded as "-" so the group layout can be compared.
  for (QAction* a : menu->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
  // The classifiers in three groups, then the payment orders on their own.
  EXPECT_EQ(items.size(), 17);
  EXPECT_EQ(items.first(), "Страны");
  EXPECT_EQ(items.count("-"), 3);
  EXPECT_EQ(items.mid(items.size() - 2), (QStringList{"-", "Платежные поручения"}));
  menu->adjustSize();
  Shot(menu, "codes_menu");
  EXPECT_TRUE(menu->menuAction()->isEnabled());
  EXPECT_TRUE(Find<QAction>(&main, "TB_CLOrganiz")->isEnabled());
  // The handler rejects the dialog so that trigger returns; it also checks that the title matches
  // the menu entry.
  OnNextModal([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Категории застрахованных лиц");
    static_cast<QDialog*>(w)->reject();
  });
  Find<QAction>(&main, "MM_Code_CLCateg")->trigger();
}

// The payment orders open in the editor with their own dialog: "Добавить"
// and "Редактировать" go through it, a repeated order is refused there and
// leaves no row, and Cancel leaves the table as it was.
TEST_F(CodesFormTest, PaymentOrdersAreAddedAndEditedThroughTheirDialog) {
  TMainForm main(db_.Box(), db_.Io());
  main.FirstRun();
  const QDate d(2010, 3, 1);
  // Reads the stored payment orders straight from the data box, bypassing the form.
  auto rows = [this] { return PayChargeStore::List(db_.Box()); };
  // Results are gathered inside the handlers and checked only after trigger returns.
  bool editorsLocked = false, refusedStayed = false;
  QString addCaption, editCaption, editNumber;
  int rowsAfterAdd = -1, rowsAfterRefusal = -1;

  // Each payment dialog handler is queued just before the button that opens that dialog.
  OnNextDialogNamed("TCodesForm", [&](QWidget* w) {
    auto* form = static_cast<TCodesForm*>(w);
    w->resize(900, 420);
    // The generated editors stay locked; payment orders change only through their own dialog.
    editorsLocked = !Find<QLineEdit>(w, "ED_PAYNUM")->isEnabled();

    // 1. A new order.
    OnNextDialogNamed("TAddPayChargeForm", [&](QWidget* o) {
      addCaption = o->windowTitle();
      Retype(o, "E_PayNum", "123");
      Find<QDateEdit>(o, "DE_PayDate")->setDate(d);
      Find<QDateEdit>(o, "DE_MakeDate")->setDate(d.addDays(2));
      // The sum uses a comma as the decimal separator. The later 200 is stored as 20000, so sums
      // are kept in hundredths.
      Retype(o, "CE_TotalSum", "150,30");
      Shot(o, "codes_pay_charge_dialog");
      QTest::mouseClick(Find<QPushButton>(o, "BB_Save"), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QToolButton>(w, "SB_Insert"), Qt::LeftButton);
    rowsAfterAdd = Rows(*form);
    Shot(w, "codes_pay_charges");

    // 2. The same number and date again: refused, the dialog stays; Cancel drops the row.
    OnNextDialogNamed("TAddPayChargeForm", [&](QWidget* o) {
      // The same number and pay date as the first order make this a repeat, even with a different
      // make date and sum.
      Retype(o, "E_PayNum", "123");
      Find<QDateEdit>(o, "DE_PayDate")->setDate(d);
      Find<QDateEdit>(o, "DE_MakeDate")->setDate(d);
      Retype(o, "CE_TotalSum", "1");
      QTest::mouseClick(Find<QPushButton>(o, "BB_Save"), Qt::LeftButton);
      // Checked before Cancel: the refusal keeps the dialog open.
      refusedStayed = o->isVisible();
      QTest::mouseClick(Find<QPushButton>(o, "BB_Cancel"), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QToolButton>(w, "SB_Insert"), Qt::LeftButton);
    // Still one row after Cancel, so the refused insert left nothing behind.
    rowsAfterRefusal = Rows(*form);

    // 3. Editing shows the order and changes it in place.
    OnNextDialogNamed("TAddPayChargeForm", [&](QWidget* o) {
      editCaption = o->windowTitle();
      editNumber = Find<QLineEdit>(o, "E_PayNum")->text();
      Retype(o, "CE_TotalSum", "200");
      QTest::mouseClick(Find<QPushButton>(o, "BB_Save"), Qt::LeftButton);
    });
    // Selects the first row so that Edit opens that order.
    Find<QTableView>(w, "DBG_Codes")->setCurrentIndex(Find<QTableView>(w, "DBG_Codes")->model()->index(0, 0));
    QTest::mouseClick(Find<QToolButton>(w, "SB_Edit"), Qt::LeftButton);
    // Editing through the dialog leaves the editor in viewing, just as inserting does.
    EXPECT_EQ(form->Editor().State(), Workspace::TClassifierEditor::kViewing);
    QTest::mouseClick(Find<QPushButton>(w, "BB_Exit"), Qt::LeftButton);
  });
  RegisterCodesCommands(main, db_.Box());
  Find<QAction>(&main, "MM_Code_PayCharges")->trigger();

  EXPECT_TRUE(editorsLocked);
  EXPECT_EQ(addCaption, "Новое платежное поручение");
  EXPECT_EQ(rowsAfterAdd, 1);
  EXPECT_TRUE(refusedStayed);
  // Exactly one error, from the refused repeat; the add and the edit report none.
  EXPECT_EQ(db_.Io().Texts("error"), QStringList{"Такое платежное поручение уже есть "});
  EXPECT_EQ(rowsAfterRefusal, 1);
  EXPECT_EQ(editCaption, "Платежное поручение");
  EXPECT_EQ(editNumber, "123");
  const std::vector<TPayCharge> stored = rows();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_GT(stored[0].uniqNum, 0);
  EXPECT_EQ(stored[0].payNum, "123");
  EXPECT_EQ(stored[0].payDate, d);
  EXPECT_EQ(stored[0].makeDate, d.addDays(2));
  // The 200 typed in the edit step is stored as 20000, replacing 150,30.
  EXPECT_EQ(stored[0].totalSum, 20000);
  // The key came from the counter of payment orders: the next one follows it.
  qint64 next = 0;
  ASSERT_TRUE(db_.Box().DBSet().GenerateKey(TDBSet::kPayChg, next));
  // The next key from the payment order counter is above the stored order's key.
  EXPECT_GT(next, stored[0].uniqNum);
}

// "Срок действия с/по" left empty take typed digits, and their calendar
// opens on the reporting year, not on the editor's minimum date.
TEST_F(CodesFormTest, EmptyValidityDatesTakeTypedDigitsAndOpenOnTheReportingYear) {
  // Report year 2009 differs from the pinned 2010, so the calendar check can tell them apart.
  db_.Box().SetReportYear(2009);
  TCodesForm form(db_.Box(), "Dbf_CLCateg", "Категории застрахованных лиц");
  form.resize(900, 520);
  form.show();
  QTest::mouseClick(Find<QToolButton>(&form, "SB_Insert"), Qt::LeftButton);
  Retype(&form, "ED_ST_CODE", "ТСТ");
  auto* from = Find<QDateEdit>(&form, "DE_D_BEGIN");
  auto* to = Find<QDateEdit>(&form, "DE_D_END");
  // A new row's empty date is shown as the editor's minimum date.
  ASSERT_EQ(from->date(), from->minimumDate()) << "a new row's dates are empty";
  from->setFocus();
  // Digits alone, in day-month-year order, fill the empty date: 15032010 gives 15 March 2010.
  QTest::keyClicks(from, "15032010");
  EXPECT_EQ(from->date(), QDate(2010, 3, 15));

  // The arrow at the right end opens the calendar.
  QTest::mouseClick(to, Qt::LeftButton, {}, QPoint(to->width() - 6, to->height() / 2));
  QCalendarWidget* calendar = to->calendarWidget();
  ASSERT_TRUE(calendar->isVisible());
  // January of the reporting year, not the minimum date and not the pinned day in June 2010.
  EXPECT_EQ(calendar->yearShown(), 2009);
  EXPECT_EQ(calendar->monthShown(), 1);
  Shot(calendar->window(), "codes_form_calendar");
  QTest::keyClick(calendar->window(), Qt::Key_Escape);

  QTest::mouseClick(Find<QToolButton>(&form, "SB_Post"), Qt::LeftButton);
  TDbTable& cat = db_.T("Dbf_CLCateg");
  // Filtering is turned off before Locate, so the new row is searched among all rows.
  cat.SetFiltered(false);
  ASSERT_TRUE(cat.Locate("ST_CODE", QString::fromUtf8("ТСТ")));
  EXPECT_EQ(cat.GetDate("D_BEGIN"), QDate(2010, 3, 15));
  EXPECT_TRUE(cat.GetDate("D_END").isNull()) << "the end left untouched stays empty";
}

}  // namespace

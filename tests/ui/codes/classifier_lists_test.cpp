// A classifier edited through its editor reaches the person card's look-up
// list as soon as the editor closes, and a code the classifier no longer
// holds is refused by the card's save.
#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "storage/data_box.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"
#include "ui/codes/code_lookup.h"
#include "ui/codes/codes_commands.h"
#include "ui/main/main_form.h"
#include "ui/main/person_list_model.h"
#include "ui/person/person_card_view.h"
#include "ui/ui_test_support.h"

namespace {

// fromUtf8 turns the UTF-8 source literals holding Cyrillic codes into QStrings.
QString U(const char* s) { return QString::fromUtf8(s); }

class ClassifierLists : public ::testing::Test {
protected:
  // Both categories are valid from 2002 to 2010, so both are offered for the year 2010 chosen in
  // SetUp.
  ClassifierLists() : pin_(QDate(2010, 6, 15)) {
    TDbTable& cat = db_.T("Dbf_CLCateg");
    for (const char* code : {"НР", "ВЖНР"}) {
      cat.Append();
      cat.SetString("ST_CODE", U(code));
      cat.SetString("Name", U(code) + U(" НАИМЕНОВАНИЕ"));
      cat.SetDate("D_BEGIN", QDate(2002, 1, 1));
      cat.SetDate("D_END", QDate(2010, 12, 31));
      cat.Post();
    }
  }
  void SetUp() override {
    form_ = std::make_unique<TMainForm>(db_.Box(), db_.Io());
    RegisterCodesCommands(*form_, db_.Box());
    // Commands are registered before FirstRun, so the classifier menu actions exist when the tests
    // trigger them.
    form_->FirstRun();
    view_ = new TPersonCardView(*form_);
    form_->resize(1100, 720);
    form_->show();
    form_->SwitchMode(5);
    // The form is shown, switched to mode 5 and set to year 2010 before each test body runs.
    form_->ChooseYear(2010);
  }
  QAction* Action(const char* name) { return Find<QAction>(form_.get(), QString::fromLatin1(name)); }
  // Clears the field with select-all and Delete, then types. The field's own input handling
  // therefore applies; typed "тст" is later found as ТСТ.
  void Type(QWidget* root, const char* control, const QString& text) {
    auto* e = Find<QLineEdit>(root, QString::fromLatin1(control));
    ASSERT_NE(e, nullptr) << control;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    TypeText(e, text);
  }
  // The codes the category list offers (sorted), opened as the user opens it (F4).
  QStringList OfferedCategories() {
    // The category field sits on a tab page; making that page current lets the field take focus
    // and the F4 key.
    Find<QTabWidget>(form_.get(), "PC_PFRData")->setCurrentWidget(Find<QWidget>(form_.get(), "TS_Vznos"));
    auto* edit = Find<QLineEdit>(form_.get(), "LE2_CatCode");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F4);
    // Reads the first column of the popup row by row. The popup is hidden afterwards so the next
    // call opens it afresh.
    QTreeView* popup = TCodeLookup::Of(edit)->Popup();
    QStringList codes;
    for (int r = 0; r < popup->model()->rowCount(); ++r) codes << popup->model()->index(r, 0).data().toString();
    if (const QString dir = qEnvironmentVariable("KVARIS_SHOTS"); !dir.isEmpty())
      form_->grab().save(dir + "/card_category_list_" + QString::number(++shots_) + ".png");
    popup->hide();
    // Sorting makes the comparison independent of the popup's order.
    codes.sort();
    return codes;
  }
  // Row of the editor's grid that shows this text in any column.
  static int RowWith(QTableView* grid, const QString& text) {
    // Cells are trimmed before comparing, so padded values still match. The function returns -1
    // when no cell matches.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->index(r, c).data().toString().trimmed() == text) return r;
    return -1;
  }

  // Declared before db_, so the clock is pinned before the database and its category rows are
  // made.
  TClockPin pin_;
  TTempDatabase db_;
  std::unique_ptr<TMainForm> form_;
  TPersonCardView* view_ = nullptr;
  int shots_ = 0;
};

TEST_F(ClassifierLists, EditorChangesReachTheCardListAtOnce) {
  // A new card is opened before the list is read and is dropped with Undo afterwards.
  Action("MM_Insert")->trigger();
  EXPECT_EQ(OfferedCategories(), (QStringList{U("ВЖНР"), U("НР")}));
  Action("SB_Undo")->trigger();

  // Справочники → Категории застрахованных лиц: add ТСТ for 2010, delete ВЖНР.
  bool edited = false;
  // The handler runs before trigger returns, so the edits and the edited flag are complete when it
  // is checked below.
  OnNextDialogNamed("TCodesForm", [&](QWidget* w) {
    QTest::mouseClick(Find<QToolButton>(w, "SB_Insert"), Qt::LeftButton);
    Type(w, "ED_ST_CODE", U("тст"));
    Type(w, "ED_NAME", U("тестовая"));
    Find<QDateEdit>(w, "DE_D_BEGIN")->setDate(QDate(2010, 1, 1));
    Find<QDateEdit>(w, "DE_D_END")->setDate(QDate(2010, 12, 31));
    QTest::mouseClick(Find<QToolButton>(w, "SB_Post"), Qt::LeftButton);
    auto* grid = Find<QTableView>(w, "DBG_Codes");
    const int row = RowWith(grid, U("ВЖНР"));
    EXPECT_GE(row, 0);
    grid->setCurrentIndex(grid->model()->index(row, 0));
    // Delete asks for confirmation through the data module's io; one true answer lets it proceed.
    db_.Io().answers = {true};
    QTest::mouseClick(Find<QToolButton>(w, "SB_Delete"), Qt::LeftButton);
    // Checked inside the handler, while the editor's grid still exists.
    edited = RowWith(grid, U("ВЖНР")) < 0 && RowWith(grid, U("ТСТ")) >= 0;
    QTest::mouseClick(Find<QPushButton>(w, "BB_Exit"), Qt::LeftButton);
  });
  Action("MM_Code_CLCateg")->trigger();
  ASSERT_TRUE(edited);

  Action("MM_Insert")->trigger();
  // The card's list shows ТСТ and no longer shows ВЖНР, without a restart of the form.
  EXPECT_EQ(OfferedCategories(), (QStringList{U("НР"), U("ТСТ")}));

  // The deleted code typed by hand is refused, naming the field; ТСТ is saved.
  Type(form_.get(), "LE2_Fam", U("иванов"));
  Type(form_.get(), "LE2_Name1", U("иван"));
  Type(form_.get(), "ME2_PFNum", "11223344595");
  Type(form_.get(), "LE2_CatCode", U("ВЖНР"));
  // Messages are cleared so that only the errors from this save are compared.
  db_.Io().messages.clear();
  Action("SB_Post")->trigger();
  EXPECT_EQ(db_.Io().Texts("error"),
            QStringList{U("Поле \"Категория застрахованного лица\": код ВЖНР отсутствует в справочнике")});
  EXPECT_EQ(form_->RecordState(), 2) << "the card stays in adding";
  // No person is listed after the refused save.
  EXPECT_EQ(form_->ListModel().rowCount(), 0);
  Type(form_.get(), "LE2_CatCode", U("ТСТ"));
  db_.Io().messages.clear();
  Action("SB_Post")->trigger();
  // On failure, the error texts are joined with "|" so they all appear in the test output.
  EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join("|").toStdString();
  TDbTable& due = db_.Box().Get("Dbf_PersDue");
  due.First();
  ASSERT_FALSE(due.Eof());
  // CATCODE is trimmed because the stored value may be padded.
  EXPECT_EQ(due.GetString("CATCODE").trimmed(), U("ТСТ"));
}

}  // namespace

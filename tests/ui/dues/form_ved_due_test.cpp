// The statement window driven through its controls: recalculation, the
// row dialog, deleting, the checks of "Далее" and the save, and its menu
// command in the main window.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "dues/pers_due_store.h"
#include "dues/statement_store.h"
#include "support/temp_database.h"
#include "ui/dues/form_ved_due.h"
#include "ui/main/main_form.h"
#include "ui/ui_test_support.h"

namespace {

// The report year, for both the database and the statement form.
constexpr int kYear = 2005;

class FormVedDueTest : public ::testing::Test {
protected:
  // Mode 5, year 2005, and two categories valid until 2099.
  void SetUp() override {
    db_.Box().SetReportYear(kYear);
    db_.Box().SetWorkMode(5);
    TDbTable& cat = db_.T("Dbf_CLCateg");
    for (const char* code : {"НР", "СХ"}) {
      cat.Append();
      cat.SetString("ST_CODE", QString::fromUtf8(code));
      cat.SetString("Name", QStringLiteral("Категория ") + QString::fromUtf8(code));
      cat.SetDate("D_END", QDate(2099, 12, 31));
      cat.Post();
    }
    // Three persons with dues in kopecks; the two НР persons sum to 3001.05 insurance and 400.55
    // accumulation, and the СХ person has 9.99.
    const QList<qint64> keys = db_.AddPersons(3);
    const struct {
      const char* cat;
      qint64 ins, acc;
    } dues[] = {{"НР", 100055, 30025}, {"НР", 200050, 10030}, {"СХ", 999, 0}};
    for (int i = 0; i < 3; ++i) {
      TPersDue d = PersDueRules::NewRecord(keys[i], kYear, 5);
      d.catCode = QString::fromUtf8(dues[i].cat);
      d.insurPart = dues[i].ins;
      d.accumPart = dues[i].acc;
      PersDueStore::Save(db_.Box(), d);
    }
    // The form is given the same date the clock is pinned to.
    form_ = std::make_unique<TFormVedDue>(db_.Box(), kYear, QDate(2006, 1, 20));
    form_->show();
  }
  // Finds a named control and records a non-fatal failure when it is missing, returning null in
  // that case.
  template <class T>
  T* W(const char* name) {
    T* w = Find<T>(form_.get(), QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Assumes an item exists at that row and column.
  QString Cell(const char* grid, int row, int col) { return W<QTableWidget>(grid)->item(row, col)->text(); }
  // Adds a paid row through the row dialog.
  void AddPaid(const QString& year, const QString& ins, const QString& refusedYear = QString()) {
    // The handler runs when the click below opens the row dialog; when a refused year is given it
    // is tried first, and the dialog must stay open.
    OnNextModal([year, ins, refusedYear](QWidget* dialog) {
      if (!refusedYear.isEmpty()) {
        Find<QLineEdit>(dialog, "ED_Year")->setText(refusedYear);
        QTest::mouseClick(Find<QPushButton>(dialog, "BB_Save"), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible()) << "a year outside the range keeps the dialog open";
      }
      Find<QLineEdit>(dialog, "ED_Year")->setText(year);
      Find<QLineEdit>(dialog, "CE_InsPart")->setText(ins);
      QTest::mouseClick(Find<QPushButton>(dialog, "BB_Save"), Qt::LeftButton);
    });
    QTest::mouseClick(W<QPushButton>("SB_PayIns"), Qt::LeftButton);
  }

  // Declared first, so it is built before the database and the form and outlives both.
  TClockPin pin_{QDate(2006, 1, 20)};
  TTempDatabase db_;
  std::unique_ptr<TFormVedDue> form_;
};

TEST_F(FormVedDueTest, RecalculateEditAndFinish) {
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Ведомость уплаты страховых взносов"));
  EXPECT_FALSE(W<QPushButton>("SB_PayEdit")->isEnabled());
  EXPECT_FALSE(W<QPushButton>("SB_PayDel")->isEnabled());
  EXPECT_FALSE(W<QLineEdit>("CE_AddTarif")->isEnabled());
  // For a January date the form type is "ПОЛНАЯ".
  EXPECT_EQ(W<QComboBox>("CB_FormType")->currentText(), QStringLiteral("ПОЛНАЯ")) << "January";
  EXPECT_EQ(W<QComboBox>("CB_Tarif")->currentText(), QStringLiteral("Р"));

  // Recalculating shows the first category, НР: 1000.55 + 2000.50 = 3001.05, 300.25 + 100.30 =
  // 400.55, and 2 persons.
  Find<QAction>(form_.get(), "MI_ReCalcAll")->trigger();
  EXPECT_EQ(W<QComboBox>("LE_CatCode")->currentText(), QStringLiteral("НР"));
  EXPECT_EQ(W<QLineEdit>("CE_InsPart")->text(), QStringLiteral("3001.05"));
  EXPECT_EQ(W<QLineEdit>("CE_AccPart")->text(), QStringLiteral("400.55"));
  EXPECT_EQ(W<QLineEdit>("Ed_Cnt")->text(), QStringLiteral("2"));
  // End debt 2002-2005, the year's in whole roubles.
  ASSERT_EQ(W<QTableWidget>("DBG_EndDolg")->rowCount(), 4);
  EXPECT_EQ(Cell("DBG_EndDolg", 3, 1), QStringLiteral("3001.00"));
  EXPECT_EQ(Cell("DBG_EndDolg", 3, 2), QStringLiteral("401.00"));

  // A year outside the range is refused in the dialog; the row is then given.
  db_.Io().beeps = 0;
  // 2001 lies outside 2002 to 2005, so it is refused with a beep before 2005 is accepted.
  AddPaid(QStringLiteral("2005"), QStringLiteral("1000,50"), QStringLiteral("2001"));
  EXPECT_EQ(db_.Io().beeps, 1);
  ASSERT_EQ(W<QTableWidget>("DBG_DuePay")->rowCount(), 1);
  EXPECT_EQ(Cell("DBG_DuePay", 0, 1), QStringLiteral("1000.00")) << "shown in whole roubles (halves to even)";
  EXPECT_EQ(Cell("DBG_EndDolg", 3, 1), QStringLiteral("2001.00")) << "3001.05 - 1000.50 = 2000.55";
  EXPECT_TRUE(W<QPushButton>("SB_PayEdit")->isEnabled());
  // A row whose amounts are all 0 is not added.
  AddPaid(QStringLiteral("2003"), QStringLiteral("0"));
  EXPECT_EQ(W<QTableWidget>("DBG_DuePay")->rowCount(), 1) << "all amounts 0: the row is dropped";
  AddPaid(QStringLiteral("2004"), QStringLiteral("5"));
  ASSERT_EQ(W<QTableWidget>("DBG_DuePay")->rowCount(), 2);
  EXPECT_EQ(Cell("DBG_DuePay", 0, 0), QStringLiteral("2004")) << "sorted by year";
  // 2004 had no debt, so paying 5 leaves -5.00, and the sort puts 2004 on row 0.
  EXPECT_EQ(Cell("DBG_EndDolg", 2, 1), QStringLiteral("-5.00"));

  // Yes to the deletion question: the 2004 row is struck out rather than removed, and its 5 no
  // longer counts, giving 0.00.
  db_.Io().answers = {true};
  W<QTableWidget>("DBG_DuePay")->setCurrentCell(0, 0);
  QTest::mouseClick(W<QPushButton>("SB_PayDel"), Qt::LeftButton);
  EXPECT_TRUE(Find<QTableWidget>(form_.get(), "DBG_DuePay")->item(0, 0)->font().strikeOut());
  EXPECT_EQ(Cell("DBG_EndDolg", 2, 1), QStringLiteral("0.00"));

  form_->grab().save(QStringLiteral("/tmp/kvaris_form_ved_due.png"));

  // A pack count of 0 is refused with an error, and the form stays open.
  QTest::keyClicks(W<QLineEdit>("Ed_In4XCount"), "0");
  QTest::mouseClick(W<QPushButton>("BB_Next"), Qt::LeftButton);
  EXPECT_EQ(db_.Io().Texts("error"),
            QStringList{QStringLiteral("Поле \"Количество пачек с документами\" должно быть отлично от 0")});
  EXPECT_TRUE(form_->isVisible());
  W<QLineEdit>("Ed_In4XCount")->clear();
  // The field is cleared first, so the typed "3" replaces the "0".
  QTest::keyClicks(W<QLineEdit>("Ed_In4XCount"), "3");
  QTest::mouseClick(W<QPushButton>("BB_Next"), Qt::LeftButton);
  EXPECT_EQ(form_->result(), QDialog::Accepted);

  // The stored statement keeps the exact paid amount, 100050, and the insurance part 300105; the
  // struck-out row is not stored.
  const auto saved = StatementStore::ByCategory(db_.Box(), kYear, QStringLiteral("НР"));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->in4xCount, 3);
  EXPECT_EQ(saved->insPart, 300105);
  ASSERT_EQ(saved->paid.size(), 1u);
  EXPECT_EQ(saved->paid[0].ins, 100050);
  ASSERT_EQ(saved->endDebt.size(), 1u) << "rows of zero roubles are not kept";
  EXPECT_EQ(saved->endDebt[0].ins, 200100) << "the computed debt rounded: 2000.55 -> 2001";
}

TEST_F(FormVedDueTest, ChoosingAnotherCategoryLoadsItsStatement) {
  Find<QAction>(form_.get(), "MI_ReCalcAll")->trigger();
  // Choosing СХ loads its statement: 9.99 and 1 person.
  W<QComboBox>("LE_CatCode")->setCurrentText(QStringLiteral("СХ"));
  EXPECT_EQ(W<QLineEdit>("CE_InsPart")->text(), QStringLiteral("9.99"));
  EXPECT_EQ(W<QLineEdit>("Ed_Cnt")->text(), QStringLiteral("1"));
  QTest::mouseClick(W<QPushButton>("BB_Exit"), Qt::LeftButton);
  // Exit rejects the dialog but still stores the tariff for СХ.
  EXPECT_EQ(form_->result(), QDialog::Rejected) << "Выход saves but forms no pack";
  EXPECT_EQ(StatementStore::ByCategory(db_.Box(), kYear, QStringLiteral("СХ"))->tarif, QStringLiteral("Р"));
}

TEST_F(FormVedDueTest, MainWindowMenuOpensTheStatementInItsModes) {
  // The fixture's form is removed, so only the one opened from the menu exists.
  form_.reset();
  TMainForm main(db_.Box(), db_.Io());
  main.FirstRun();
  // Adds the statement's command to the main window's menu.
  RegisterStatementCommands(main, db_.Box());
  QAction* item = Find<QAction>(&main, "MM_VedDue");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  OnNextModal([](QWidget* w) {
    EXPECT_EQ(w->objectName(), QStringLiteral("TFormVedDue"));
    QTest::mouseClick(Find<QPushButton>(w, "BB_Exit"), Qt::LeftButton);
  });
  // Opening and leaving the statement leaves the report year as it was.
  const int year = db_.Box().ReportYear();
  item->trigger();
  EXPECT_EQ(db_.Box().ReportYear(), year);
  // Switching to the questionnaire mode disables the command.
  Find<QAction>(&main, "MM_Anketa")->trigger();
  EXPECT_FALSE(item->isEnabled()) << "only in modes 4 and 5";
}

}  // namespace

namespace {

// "Далее" from the main window's menu forms the statement's pack.
TEST_F(FormVedDueTest, NextFromTheMenuFormsTheStatementPack) {
  form_.reset();
  // The configuration is set before the main window is built.
  db_.Box().Cfg().MakePrintForms = false;
  db_.Box().Cfg().OutPutFormat = 0;
  TMainForm main(db_.Box(), db_.Io());
  main.FirstRun();
  RegisterStatementCommands(main, db_.Box());
  // Inside the opened statement: recalculate, a pack count of 1, the tariff "Р", then "Далее".
  OnNextModal([](QWidget* w) {
    Find<QAction>(w, "MI_ReCalcAll")->trigger();
    Find<QLineEdit>(w, "Ed_In4XCount")->setText(QStringLiteral("1"));
    Find<QComboBox>(w, "CB_Tarif")->setCurrentText(QStringLiteral("Р"));
    QTest::mouseClick(Find<QPushButton>(w, "BB_Next"), Qt::LeftButton);
  });
  // Messages are cleared so that only the pack's own report is counted.
  db_.Io().messages.clear();
  Find<QAction>(&main, "MM_VedDue")->trigger();
  const QStringList info = db_.Io().Texts("info");
  // Exactly one info message, naming the document type and one document in the pack.
  ASSERT_EQ(info.size(), 1) << db_.Io().Texts().join('\n').toStdString();
  EXPECT_TRUE(info[0].contains(QStringLiteral("Тип документа: ")));
  EXPECT_TRUE(info[0].contains(QStringLiteral("Документов в пачке: 1")));
}

}  // namespace

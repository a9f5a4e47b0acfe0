/*
 * Checks how the main window first opens over a temporary database of three persons with the clock
 * pinned, and saves a screenshot of it.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "storage/data_box.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"
#include "ui/main_form.h"
#include "ui/person_list_model.h"
#include "ui_test_support.h"
#include "workspace/work_mode_view.h"

namespace {

// A main window over a temporary database, on a fixed date so that every
// year of the lists is known.
class MainFormTest : public ::testing::Test {
protected:
  // pin_ is declared before db_, so the date is pinned before the database is built; by default
  // the database holds three persons.
  explicit MainFormTest(int persons = 3) : pin_(QDate(2010, 6, 15)), db_(persons) {}
  void SetUp() override { Open(); }

  void Open() {
    form_ = std::make_unique<TMainForm>(db_.Box(), db_.Io());
    form_->FirstRun();
    form_->show();
  }
  void Close() {
    form_.reset();
  }

  QTableView* List() { return Find<QTableView>(form_.get(), "DBG_FIO"); }
  QString CountLabel() { return Find<QLabel>(form_.get(), "L_CountRec")->text(); }
  // Object names of the visible tabs in tab order; hidden tabs are skipped.
  QStringList VisibleTabs() {
    auto* pc = Find<QTabWidget>(form_.get(), "PC_PFRData");
    QStringList tabs;
    for (int i = 0; i < pc->count(); ++i)
      if (pc->isTabVisible(i)) tabs << pc->widget(i)->objectName();
    return tabs;
  }
  QAction* Action(const QString& name) { return Find<QAction>(form_.get(), name); }

  TClockPin pin_;
  TTempDatabase db_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(MainFormTest, OpensInIndividualInformationModeWhenNoModeWasSaved) {
  // Work mode 5 is the first entry of the mode combo box.
  EXPECT_EQ(form_->WorkMode(), 5);
  EXPECT_EQ(Find<QComboBox>(form_.get(), "CB_WorkMode")->currentIndex(), 0);
  EXPECT_EQ(VisibleTabs(), (QStringList{"TS_IndSved", "TS_Stage", "TS_Vznos", "TS_UnLoad"}));
  EXPECT_TRUE(Action("MM_Individual")->isChecked());
  // The count label reflects the fixture's three persons.
  EXPECT_EQ(CountLabel(), "Всего 3 человека");
  EXPECT_EQ(form_->windowTitle().left(TMainForm::kCaption.size()), TMainForm::kCaption);
}

// Asserts nothing; it only writes the picture to /tmp after a 50 ms wait.
TEST_F(MainFormTest, Screenshot) {
  form_->resize(1100, 700);
  QTest::qWait(50);
  form_->grab().save("/tmp/kvaris_main.png");
}

}  // namespace

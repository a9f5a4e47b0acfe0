// The filter and search windows driven through their controls over a main
// window.
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "storage/data_box.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"
#include "ui/main/filter_commands.h"
#include "ui/main/form_find.h"
#include "ui/main/form_set_fltr.h"
#include "ui/main/main_form.h"
#include "ui/main/person_list_model.h"
#include "ui/common/qt_user_io.h"
#include "workspace/person_filter.h"
#include "ui/ui_test_support.h"
#include "workspace/filter_dat.h"

namespace {

void Shot(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("KVARIS_SHOTS");
  if (!dir.isEmpty()) w->grab().save(dir + '/' + name + ".png");
}

class FilterWindowsTest : public ::testing::Test {
protected:
  FilterWindowsTest() : pin_(QDate(2010, 6, 15)) {}
  void SetUp() override {
    struct {
      const char* fam;
      const char* office;
      int clock;
    } persons[] = {{"СИДОРОВ", "ЦЕХ 2", 30}, {"АНДРЕЕВ", "ЦЕХ 1", 10}, {"ПЕТРОВ", "ЦЕХ 1", 20}, {"ЯКОВЛЕВ", "ОТДЕЛ", 40}};
    TDbTable& p = db_.T("Dbf_PersInfo");
    for (const auto& x : persons) {
      p.Append();
      p.SetString("FAM", QString::fromUtf8(x.fam));
      p.SetString("NAME1", "ИВАН");
      p.SetString("OFFICE", QString::fromUtf8(x.office));
      p.SetNumber("CLOCKNUM", x.clock);
      // The clock number is zero-padded to 11 digits: 40 becomes "00000000040", which the search
      // test types.
      p.SetString("PFNUM", QStringLiteral("%1").arg(x.clock, 11, 10, QChar('0')));
      p.Post();
    }
    // The window is built after the rows are posted, so FirstRun lists all four.
    form_ = std::make_unique<TMainForm>(db_.Box(), db_.Io());
    RegisterFilterCommands(*form_, db_.Box());
    form_->FirstRun();
    form_->show();
  }
  void TearDown() override { form_.reset(); }

  // Surnames in the model's row order; unfiltered it runs АНДРЕЕВ, ПЕТРОВ, СИДОРОВ, ЯКОВЛЕВ, which
  // the row comments below rely on.
  QStringList Listed() {
    QStringList out;
    for (int r = 0; r < form_->ListModel().rowCount(); ++r) out << form_->ListModel().List().Row(r).fam;
    return out;
  }
  // The status panel shows "ФИЛЬТР" while a filter is on and is empty otherwise.
  QString FilterPanel() { return Find<QLabel>(form_.get(), "SP_Filter")->text(); }

  TClockPin pin_;
  TTempDatabase db_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(FilterWindowsTest, ConditionsFilterTheListAndCancelingRemovesIt) {
  OnNextModal([](QWidget* w) {
    auto* dlg = qobject_cast<TFormSetFltr*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(Find<QRadioButton>(w, "RB_Filter1")->isChecked());  // nothing selected
    EXPECT_TRUE(Find<QCheckBox>(w, "CheckBox4")->isChecked());
    auto* office = Find<QComboBox>(w, "LE_OFFICE");
    EXPECT_GE(office->findText("ЦЕХ 1"), 0);
    // Typed in lower case; it still matches, and the saved office is upper case.
    office->setCurrentText("цех 1");
    // Ticking a period box unticks "Со всеми видами стажа", and back.
    Find<QCheckBox>(w, "CheckBox1")->setChecked(true);
    EXPECT_FALSE(Find<QCheckBox>(w, "CheckBox4")->isChecked());
    Find<QCheckBox>(w, "CheckBox4")->setChecked(true);
    EXPECT_FALSE(Find<QCheckBox>(w, "CheckBox1")->isChecked());
    Shot(w, "form_set_fltr");
    QTest::mouseClick(Find<QPushButton>(w, "BB_Ok"), Qt::LeftButton);
  });
  // SetFilterCommand returns the dialog's result.
  EXPECT_EQ(SetFilterCommand(*form_, db_.Box()), QDialog::Accepted);
  EXPECT_EQ(Listed(), (QStringList{"АНДРЕЕВ", "ПЕТРОВ"}));
  EXPECT_EQ(FilterPanel(), "ФИЛЬТР");
  EXPECT_TRUE(Find<QAction>(form_.get(), "MM_CancelFiltr")->isEnabled());
  // The conditions are kept in the organisation folder; cancelling later removes that store.
  EXPECT_EQ(Workspace::TFilterDat::Read(db_.Box().OrgFolder()).office, "ЦЕХ 1");
  Shot(form_.get(), "main_form_filtered");

  // Opening again shows the kept conditions; "Отказаться" removes the filter.
  OnNextModal([](QWidget* w) {
    EXPECT_EQ(Find<QComboBox>(w, "LE_OFFICE")->currentText(), "ЦЕХ 1");
    QTest::mouseClick(Find<QPushButton>(w, "BB_Cancel"), Qt::LeftButton);
  });
  EXPECT_EQ(SetFilterCommand(*form_, db_.Box()), QDialog::Rejected);
  // Rejecting the window drops the filter, so all four return.
  EXPECT_EQ(Listed().size(), 4);
  EXPECT_EQ(FilterPanel(), "");
  EXPECT_FALSE(Workspace::TFilterDat::Exists(db_.Box().OrgFolder()));
}

TEST_F(FilterWindowsTest, NobodyFoundKeepsTheWindowOpen) {
  OnNextModal([](QWidget* w) {
    Find<QComboBox>(w, "LE_OFFICE")->setCurrentText("СКЛАД");
    QTest::mouseClick(Find<QPushButton>(w, "BB_Ok"), Qt::LeftButton);
    // With nobody matching, OK reports it and the window stays open for new conditions.
    EXPECT_TRUE(w->isVisible());
    Find<QComboBox>(w, "CB_UnLoad")->setCurrentIndex(2);  // "Не Выгруженные"
    Find<QComboBox>(w, "LE_OFFICE")->setCurrentText("");
    QTest::mouseClick(Find<QPushButton>(w, "BB_Ok"), Qt::LeftButton);
  });
  EXPECT_EQ(SetFilterCommand(*form_, db_.Box()), QDialog::Accepted);
  // Only the one "nothing found" message is shown over the whole run.
  EXPECT_EQ(db_.Io().Texts("info"), QStringList{"Не найдено записей, удовлетворяющих заданному условию"});
  EXPECT_EQ(Listed().size(), 4);
  // The second OK sets a filter that keeps all four, yet the panel still shows it is on.
  EXPECT_EQ(FilterPanel(), "ФИЛЬТР");
}

TEST_F(FilterWindowsTest, SelectedRowsBecomeTheFilterAndTheSelectionIsCleared) {
  form_->SetCurrentRow(3);  // ЯКОВЛЕВ
  form_->SelectOne();
  form_->SetCurrentRow(0);  // АНДРЕЕВ
  form_->SelectOne();
  // SelectOne adds the current row, so two rows are selected.
  ASSERT_EQ(form_->SelectedRows().size(), 2);
  OnNextModal([](QWidget* w) {
    // With rows selected the window opens on the selected-rows choice, with the conditions group
    // disabled.
    EXPECT_TRUE(Find<QRadioButton>(w, "RB_Filter0")->isChecked());
    EXPECT_FALSE(Find<QWidget>(w, "GB_Conditions")->isEnabled());
    QTest::mouseClick(Find<QPushButton>(w, "BB_Ok"), Qt::LeftButton);
  });
  EXPECT_EQ(SetFilterCommand(*form_, db_.Box()), QDialog::Accepted);
  // The filtered list keeps the list's order, not the order of selecting.
  EXPECT_EQ(Listed(), (QStringList{"АНДРЕЕВ", "ЯКОВЛЕВ"}));
  EXPECT_TRUE(form_->SelectedRows().isEmpty());

  // With nothing selected, choosing the selected rows beeps and goes back.
  OnNextModal([this](QWidget* w) {
    const int beeps = db_.Io().beeps;
    Find<QRadioButton>(w, "RB_Filter0")->setChecked(true);
    // Choosing selected rows with none selected beeps once and goes back to conditions.
    EXPECT_EQ(db_.Io().beeps, beeps + 1);
    EXPECT_TRUE(Find<QRadioButton>(w, "RB_Filter1")->isChecked());
    EXPECT_TRUE(Find<QWidget>(w, "GB_Conditions")->isEnabled());
    // done(Rejected) closes the window; the command's result is not checked here.
    static_cast<QDialog*>(w)->done(QDialog::Rejected);
  });
  SetFilterCommand(*form_, db_.Box());
}

// The selected rows' filter is in force after the program starts again,
// even when no filter by conditions was ever set before.
TEST_F(FilterWindowsTest, SelectedRowsFilterSurvivesARestart) {
  ASSERT_FALSE(Workspace::TFilterDat::Exists(db_.Box().OrgFolder()));
  form_->SetCurrentRow(2);  // СИДОРОВ
  form_->SelectOne();
  form_->SetCurrentRow(1);  // ПЕТРОВ
  form_->SelectOne();
  OnNextModal([](QWidget* w) { QTest::mouseClick(Find<QPushButton>(w, "BB_Ok"), Qt::LeftButton); });
  ASSERT_EQ(SetFilterCommand(*form_, db_.Box()), QDialog::Accepted);
  EXPECT_EQ(Listed(), (QStringList{"ПЕТРОВ", "СИДОРОВ"}));

  // The window is destroyed before the database reopens, and then rebuilt as in SetUp.
  form_.reset();
  db_.Reopen();
  form_ = std::make_unique<TMainForm>(db_.Box(), db_.Io());
  RegisterFilterCommands(*form_, db_.Box());
  form_->FirstRun();
  form_->show();
  EXPECT_EQ(Listed(), (QStringList{"ПЕТРОВ", "СИДОРОВ"}));
  EXPECT_EQ(FilterPanel(), "ФИЛЬТР");
  EXPECT_TRUE(Find<QAction>(form_.get(), "MM_CancelFiltr")->isEnabled());
}

// Escape during filtering with the program's own dialogue: the run's
// question comes once, and Yes leaves no filter.
TEST_F(FilterWindowsTest, EscapeDuringFilteringAsksOnce) {
  // The real Qt dialogues are used here instead of the fixture's recorded io.
  TQtUserIo io;
  // The posted Escape is delivered only once ApplyConditions lets the event loop run.
  QCoreApplication::postEvent(form_.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  // The question's default is "Нет": the user clicks "Да".
  QStringList asked;
  QTimer yes;
  yes.setInterval(20);
  // Every 20 ms the timer looks for a visible modal message box, records its text and clicks its
  // BB_Yes button; once answered no box stays, so the text is recorded once.
  QObject::connect(&yes, &QTimer::timeout, [&asked] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    asked << box->text();
    QTest::mouseClick(box->findChild<QPushButton*>("BB_Yes"), Qt::LeftButton);
  });
  yes.start();
  // Empty conditions are applied.
  const Workspace::TFilterRun run = Workspace::TPersonFilter(db_.Box(), &io).ApplyConditions({});
  EXPECT_TRUE(run.cancelled);
  EXPECT_EQ(asked, QStringList{"Прервать обработку данных ?"});
  EXPECT_FALSE(db_.Box().FilterOn());
}

TEST_F(FilterWindowsTest, SearchMovesTheListToThePerson) {
  struct TCase {
    const char* field;
    QString text;
    QString expected;
    int beeps;
  };
  // Each case gives the field, what is typed, whose row should become current and how many beeps
  // are expected.
  const std::vector<TCase> cases = {{"ME1_ClockNum", "20", "ПЕТРОВ", 0},
                                    {"ME1_ClockNum", "25", "СИДОРОВ", 1},  // the next clock number
                                    {"ME2_PFNum", "00000000040", "ЯКОВЛЕВ", 0},
                                    {"LE1_Fam", "АНДРЕЕВ", "АНДРЕЕВ", 0}};
  for (const TCase& c : cases) {
    const int beeps = db_.Io().beeps;
    // c is captured by reference; the handler runs inside FindCommand in this iteration, while c
    // is still alive.
    OnNextModal([&c](QWidget* w) {
      if (QString(c.field) == "LE1_Fam") {
        auto* fam = Find<QComboBox>(w, "LE1_Fam");
        EXPECT_GE(fam->findText("ЯКОВЛЕВ"), 0);
        // The surname list holds every surname.
        TypeText(fam->lineEdit(), c.text);
      } else {
        auto* e = Find<QLineEdit>(w, c.field);
        e->setFocus();
        // The cursor goes to the start so the typed text fills the field from its beginning.
        e->setCursorPosition(0);
        QTest::keyClicks(e, c.text);
      }
      Shot(w, "form_find");
      QTest::mouseClick(Find<QPushButton>(w, "BB_Ok"), Qt::LeftButton);
    });
    EXPECT_EQ(FindCommand(*form_, db_.Box()), QDialog::Accepted);
    // The current row's surname shows where the search moved the list.
    EXPECT_EQ(form_->ListModel().List().Row(form_->CurrentRow()).fam, c.expected) << c.field << c.text.toStdString();
    // Only beeps made during this case are counted.
    EXPECT_EQ(db_.Io().beeps - beeps, c.beeps) << c.field << c.text.toStdString();
  }
}

TEST_F(FilterWindowsTest, SearchFieldsClearEachOtherAndRefuseLatinInSurnames) {
  TFormFind form(db_.Box(), db_.Io());
  form.show();
  auto* fam = Find<QComboBox>(&form, "LE1_Fam");
  auto* clock = Find<QLineEdit>(&form, "ME1_ClockNum");
  EXPECT_TRUE(fam->currentText().isEmpty());
  const int beeps = db_.Io().beeps;
  // "F" and "1" are each refused with a beep, leaving "П" and two more beeps.
  TypeText(fam->lineEdit(), "ПF1");
  EXPECT_EQ(fam->currentText(), "П");
  EXPECT_EQ(db_.Io().beeps, beeps + 2);
  clock->setFocus();
  clock->setCursorPosition(0);
  QTest::keyClicks(clock, "7");
  // Typing in the clock field clears the surname, and the request then carries only the clock
  // number.
  EXPECT_TRUE(fam->currentText().isEmpty());
  EXPECT_EQ(form.Request().clockNum, "7");
}

// With the surname list open under the field, the keys go to the list
// first: a Latin letter or a digit is refused there too, and so is a paste.
TEST_F(FilterWindowsTest, LatinIsRefusedInTheSurnameWhileItsListIsOpen) {
  TFormFind form(db_.Box(), db_.Io());
  form.show();
  // The completer's popup appears only for the active window.
  QApplication::setActiveWindow(&form);
  auto* fam = Find<QComboBox>(&form, "LE1_Fam");
  fam->lineEdit()->setFocus();
  TypeText(fam->lineEdit(), "П");
  QWidget* popup = fam->completer()->popup();
  // Waits up to 2000 ms for the popup to show.
  QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 2000);
  const int beeps = db_.Io().beeps;
  // The keys go to the open popup; "F" and "7" are refused there too, two beeps.
  TypeText(popup, "F7");
  EXPECT_EQ(fam->currentText(), "П");
  EXPECT_EQ(db_.Io().beeps, beeps + 2);
  TypeText(popup, "Е");
  EXPECT_EQ(fam->currentText(), "ПЕ") << "Cyrillic still passes";
  fam->lineEdit()->insert("Petrov");
  // The pasted Latin text is refused whole, and the field keeps "ПЕ".
  EXPECT_EQ(fam->currentText(), "ПЕ");
}

}  // namespace

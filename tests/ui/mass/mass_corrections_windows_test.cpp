// The mass-correction windows of work periods and contributions over the
// real main window: the list filtered to two of four persons, the window
// filled with keys and clicks, then the tables read for whose rows changed.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "dues/mass_corrections.h"
#include "dues/pers_due_store.h"
#include "dues/stage_store.h"
#include "platform/error.h"
#include "storage/data_box.h"
#include "support/temp_database.h"
#include "ui/codes/code_lookup.h"
#include "ui/common/qt_user_io.h"
#include "ui/main/filter_commands.h"
#include "ui/main/main_form.h"
#include "ui/main/person_list_model.h"
#include "ui/person/person_card_view.h"
#include "ui/ui_test_support.h"

namespace {

// Saves a picture of the widget into the folder named by KVARIS_SHOTS, or into /tmp when that
// variable is unset or empty.
void Shot(QWidget* w, const QString& name) {
  QString dir = qEnvironmentVariable("KVARIS_SHOTS");
  if (dir.isEmpty()) dir = QStringLiteral("/tmp");
  w->grab().save(dir + '/' + name + ".png");
}

// A click on a radio button's own circle (the widget may be wider than
// its text, and a click beyond the text does not count).
void Choose(QRadioButton* r) { QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2)); }

// Key presses carrying their text; QTest's own typing knows only ASCII.
void Type(QWidget* w, const QString& text) {
  // The click gives the field focus before any key arrives.
  QTest::mouseClick(w, Qt::LeftButton);
  for (QChar ch : text) {
    // For ASCII, the key code is the upper-case character, which matches Qt's letter and digit key
    // codes. Any other character, Cyrillic included, is sent as Key_unknown and arrives only
    // through the event text.
    const int key = ch.unicode() < 128 ? ch.toUpper().unicode() : int(Qt::Key_unknown);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &release);
  }
}

class MassCorrectionWindows : public ::testing::Test {
protected:
  MassCorrectionWindows() : pin_(QDate(2010, 6, 15)) {}
  void SetUp() override {
    const char* names[] = {"АНДРЕЕВ", "БОРИСОВ", "ВАСИЛЬЕВ", "ГРИГОРЬЕВ"};
    TDbTable& p = db_.T("Dbf_PersInfo");
    for (int i = 0; i < 4; ++i) {
      p.Append();
      p.SetString("FAM", QString::fromUtf8(names[i]));
      p.SetString("NAME1", "ИВАН");
      // Registration numbers are the person's position padded to 11 digits, so the first person
      // gets 00000000001.
      p.SetString("PFNUM", QStringLiteral("%1").arg(i + 1, 11, 10, QChar('0')));
      p.Post();
      // UNIQNUM is read after Post, so keys_[i] is the key of the i-th person appended.
      keys_ << p.GetInt("UNIQNUM");
    }
    TDbTable& cat = db_.T("Dbf_CLCateg");
    // Two categories valid from 2002 to 2030, so any report year in that span sees both; the
    // contributions test expects exactly these two in its lookup.
    for (const char* code : {"НР", "СДП"}) {
      cat.Append();
      cat.SetString("ST_CODE", QString::fromUtf8(code));
      cat.SetString("Name", QString::fromUtf8(code));
      cat.SetDate("D_BEGIN", QDate(2002, 1, 1));
      cat.SetDate("D_END", QDate(2030, 12, 31));
      cat.Post();
    }
    qtIo_.SetParentWindow(nullptr);
    form_ = std::make_unique<TMainForm>(db_.Box(), qtIo_);
    // The filter commands are registered and FirstRun is called before the person card view is
    // attached and the window is shown.
    RegisterFilterCommands(*form_, db_.Box());
    form_->FirstRun();
    new TPersonCardView(*form_);
    form_->resize(1100, 720);
    form_->show();
    // The report year is taken after switching to mode 5; Periods, Date and the stores all use it.
    form_->SwitchMode(5);
    year_ = form_->ReportYear();
  }
  void TearDown() override {
    // The write hook is global, so clearing it here keeps the disk test's throwing hook from
    // reaching later tests.
    MassCorrections::BeforeWrite() = nullptr;
    form_.reset();
  }
  QAction* Action(const char* name) { return Find<QAction>(form_.get(), QString::fromLatin1(name)); }
  // The list filtered to the second and the fourth person, as the filter
  // window makes it from two selected rows.
  void FilterToSecondAndFourth() {
    // Rows 1 and 3 are the second and fourth persons; each is made current and then selected.
    form_->SetCurrentRow(1);
    form_->SelectOne();
    form_->SetCurrentRow(3);
    form_->SelectOne();
    OnNextModal([](QWidget* w) { QTest::mouseClick(Find<QPushButton>(w, "BB_Ok"), Qt::LeftButton); });
    // An ASSERT in this helper returns only from the helper, so the calling test goes on even if
    // the filter failed.
    ASSERT_EQ(SetFilterCommand(*form_, db_.Box()), QDialog::Accepted);
    ASSERT_EQ(form_->ListModel().rowCount(), 2);
  }
  // Stage rows of person i for the report year in mode 5.
  std::vector<TStageRow> Periods(int i) { return StageStore::Load(db_.Box(), keys_[i], year_, 5); }
  // With a report year of 2010, Date(1, 7) gives 01.07.2010.
  QString Date(int day, int month) const { return QDate(year_, month, day).toString("dd.MM.yyyy"); }

  TTempDatabase db_;
  TClockPin pin_;
  TQtUserIo qtIo_;
  std::unique_ptr<TMainForm> form_;
  QList<qint64> keys_;
  int year_ = 0;
};

TEST_F(MassCorrectionWindows, BothMenuItemsAreUsableWithRowsAndNoSelection) {
  ASSERT_TRUE(form_->SelectedRows().isEmpty());
  // Both actions are enabled while persons are listed, even though nothing is selected.
  EXPECT_TRUE(Action("N4")->isEnabled());
  EXPECT_TRUE(Action("MM_ApplyForSelected")->isEnabled());
}

TEST_F(MassCorrectionWindows, PeriodsWindowAddsAPeriodToExactlyTheListedPersons) {
  FilterToSecondAndFourth();
  // One yes for the confirmation asked before the change is made.
  db_.Io().answers = {true};
  bool shown = false;
  OnNextDialogNamed("TStgMassForm", [&](QWidget* w) {
    shown = true;
    EXPECT_EQ(w->windowTitle(), "Массовая корректировка записей о стаже");
    Choose(Find<QRadioButton>(w, "RB_Add"));
    Type(Find<QLineEdit>(w, "PER_BEGIN"), Date(1, 7));
    Type(Find<QLineEdit>(w, "PER_END"), Date(31, 12));
    Type(Find<QLineEdit>(w, "TER_COND"), "РКС");
    EXPECT_TRUE(Find<QCheckBox>(w, "CH_TER_COND")->isChecked()) << "typing a value ticks its field";
    EXPECT_FALSE(Find<QCheckBox>(w, "CB_OnlyIfSingle")->isEnabled());
    EXPECT_NE(TCodeLookup::Of(Find<QLineEdit>(w, "SPEC_COND")), nullptr) << "codes are chosen from their classifier";
    Shot(w, "stg_mass_form");
    QTest::mouseClick(Find<QPushButton>(w, "BB_Run"), Qt::LeftButton);
  });
  Action("N4")->trigger();
  ASSERT_TRUE(shown);
  EXPECT_EQ(db_.Io().Texts("ask"),
            QStringList{"Новая запись о стаже будет добавлена всем сотрудникам, представленным в списке (с учетом фильтра)."});
  EXPECT_EQ(db_.Io().Texts("info"), QStringList{"Операция успешно завершена"});
  // Expected row count per person: only the second and fourth, the listed ones, get a period.
  const int changed[] = {0, 1, 0, 1};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto rows = Periods(i);
    ASSERT_EQ(int(rows.size()), changed[i]);
    if (!changed[i]) continue;
    // Dates are stored as yyyymmdd numbers: in 2010, 1 July is 20100701 and 31 December is
    // 20101231.
    EXPECT_EQ(rows[0].perBegin, year_ * 10000 + 701);
    EXPECT_EQ(rows[0].perEnd, year_ * 10000 + 1231);
    EXPECT_EQ(rows[0].terCond, "РКС");
    // uniqLev1 ties the period to the person's key.
    EXPECT_EQ(rows[0].uniqLev1, keys_[i]);
  }

  // Then all periods deleted the same way: only the listed persons had any.
  db_.Io().answers = {true};
  OnNextDialogNamed("TStgMassForm", [](QWidget* w) {
    Choose(Find<QRadioButton>(w, "RB_Delete"));
    EXPECT_TRUE(Find<QRadioButton>(w, "RB_Delete")->isChecked());
    // In delete mode the date fields are disabled.
    EXPECT_FALSE(Find<QLineEdit>(w, "PER_BEGIN")->isEnabled());
    QTest::mouseClick(Find<QPushButton>(w, "BB_Run"), Qt::LeftButton);
  });
  Action("N4")->trigger();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Periods(i).empty()) << i;
}

TEST_F(MassCorrectionWindows, EscapeClosesTheWindowAndNothingIsAsked) {
  OnNextDialogNamed("TStgMassForm", [](QWidget* w) {
    // No filter is set in this test, and a date is typed first; Escape must still close the window
    // with nothing asked and no period written for any of the four persons.
    Type(Find<QLineEdit>(w, "PER_BEGIN"), "01.07.2010");
    QTest::keyClick(w, Qt::Key_Escape);
  });
  Action("N4")->trigger();
  EXPECT_TRUE(db_.Io().Texts("ask").isEmpty());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Periods(i).empty());
}

TEST_F(MassCorrectionWindows, AFailingDiskLeavesEveryPersonAsBefore) {
  FilterToSecondAndFourth();
  int writes = 0;
  // The hook runs before each write; the first write passes and the second throws. Afterwards
  // neither listed person may have a row, so the first write must not survive either.
  MassCorrections::BeforeWrite() = [&writes](const QString&) {
    if (++writes == 2) throw TKvError(QStringLiteral("Ошибка записи в файл"));
  };
  db_.Io().answers = {true};
  OnNextDialogNamed("TVznosMassForm", [](QWidget* w) {
    Type(Find<QLineEdit>(w, "ACCUMPART"), "100,50");
    QTest::mouseClick(Find<QPushButton>(w, "BB_Run"), Qt::LeftButton);
  });
  Action("MM_ApplyForSelected")->trigger();
  // Exactly two writes: the run stops at the first failure.
  EXPECT_EQ(writes, 2);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(PersDueStore::Find(db_.Box(), keys_[i], year_)) << i;
  // One error message, ending with the note that the data were not changed.
  ASSERT_EQ(db_.Io().Texts("error").size(), 1);
  EXPECT_TRUE(db_.Io().Texts("error")[0].endsWith("Данные не изменены."));
}

TEST_F(MassCorrectionWindows, ContributionsWindowSetsTheTickedFieldsOfTheListedPersons) {
  // The first person has a row already; it is outside the list and stays.
  TPersDue first = PersDueRules::NewRecord(keys_[0], year_, 5);
  // The first person, outside the list, starts with insurPart 500; the second, inside it, starts
  // with 700.
  first.insurPart = 500;
  PersDueStore::Save(db_.Box(), first);
  TPersDue second = PersDueRules::NewRecord(keys_[1], year_, 5);
  second.insurPart = 700;
  PersDueStore::Save(db_.Box(), second);
  FilterToSecondAndFourth();
  db_.Io().answers = {true};
  OnNextDialogNamed("TVznosMassForm", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Параметры массовой корректировки страховых взносов");
    TCodeLookup* categories = TCodeLookup::Of(Find<QLineEdit>(w, "CATCODE"));
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->Count(), 2) << "the categories of the classifier are offered";
    // The comma is the decimal separator, and 100,50 is stored as 10050, in hundredths.
    Type(Find<QLineEdit>(w, "ACCUMPART"), "100,50");
    auto* dop = Find<QComboBox>(w, "DOPCODE");
    dop->setFocus();
    // One step down in the combo box changes the chosen entry; it is stored below as dopCode 1.
    QTest::keyClick(dop, Qt::Key_Down);
    EXPECT_EQ(dop->currentText(), "АВИА");
    EXPECT_TRUE(Find<QCheckBox>(w, "CH_DOPCODE")->isChecked()) << "choosing a value ticks its field";
    Shot(w, "vznos_mass_form");
    QTest::mouseClick(Find<QPushButton>(w, "BB_Run"), Qt::LeftButton);
  });
  Action("MM_ApplyForSelected")->trigger();
  EXPECT_EQ(db_.Io().Texts("ask"), QStringList{"Данные о страховых взносах всех выбранных сотрудников будут заменены"});
  EXPECT_EQ(db_.Io().Texts("info"), QStringList{"Операция успешно завершена"});
  const auto a = PersDueStore::Find(db_.Box(), keys_[0], year_);
  const auto b = PersDueStore::Find(db_.Box(), keys_[1], year_);
  ASSERT_TRUE(a && b);
  // The first person's row is untouched: accumPart stays 0 and insurPart stays 500.
  EXPECT_EQ(a->accumPart, 0);
  EXPECT_EQ(a->insurPart, 500);
  EXPECT_EQ(b->accumPart, 10050);
  EXPECT_EQ(b->insurPart, 700) << "an unticked field keeps its value";
  EXPECT_EQ(b->dopCode, 1);
  EXPECT_FALSE(PersDueStore::Find(db_.Box(), keys_[2], year_)) << "outside the list";
  const auto d = PersDueStore::Find(db_.Box(), keys_[3], year_);
  ASSERT_TRUE(d) << "a listed person without a row receives one";
  EXPECT_EQ(d->accumPart, 10050);
  EXPECT_EQ(d->dopCode, 1);
  Shot(form_.get(), "main_form_after_mass_dues");
}

}  // namespace

// The person card in the real main window, offscreen: controls found by
// name, typed into with QTest, saved with the window's commands.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "checks/full_inf_set.h"
#include "codes/clock.h"
#include "person/person_bindings.h"
#include "storage/data_box.h"
#include "support/person_card_cases.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"
#include "ui/common/qt_user_io.h"
#include "ui/main/main_form.h"
#include "ui/main/person_list_model.h"
#include "ui/person/pers_hint_form.h"
#include "ui/person/person_card_view.h"
#include "ui/ui_test_support.h"

namespace {

// Builds a QString from a UTF-8 literal, used for the Cyrillic texts.
QString U(const char* s) { return QString::fromUtf8(s); }

// Unlike the tabs fixture, this one adds no persons; the form starts in mode 5 on an empty
// database.
class PersonCardView : public ::testing::Test {
protected:
  // The clock is pinned before anything else is built. Checks that depend on the year (FULLINFSET
  // for 2010, the update window's year) rely on it.
  PersonCardView() : pin_(QDate(2010, 6, 15)) {}
  void SetUp() override {
    qtIo_.SetParentWindow(nullptr);
    form_ = std::make_unique<TMainForm>(db_.Box(), qtIo_);
    form_->FirstRun();
    view_ = new TPersonCardView(*form_);
    form_->resize(1100, 720);
    form_->show();
  }

  QAction* Action(const char* name) { return Find<QAction>(form_.get(), QString::fromLatin1(name)); }
  template <class T>
  T* W(const char* name) {
    T* w = Find<T>(form_.get(), QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Type(const char* control, const QString& text) {
    auto* e = W<QLineEdit>(control);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    TypeText(e, text);
  }
  // Key presses carrying their text; QTest's own typing knows only ASCII.
  static void TypeText(QWidget* w, const QString& text) {
    for (QChar ch : text) {
      // ASCII characters get the key code of their upper-case form, which is how Qt numbers letter
      // keys: 'a' gives Qt::Key_A and '1' gives Qt::Key_1. Anything else gets Key_unknown and is
      // carried only by the text.
      const int key = ch.unicode() < 128 ? ch.toUpper().unicode() : int(Qt::Key_unknown);
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
      // A release follows each press.
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &release);
    }
  }
  int Persons() { return form_->ListModel().rowCount(); }
  QString FirstError() { return db_.Io().Texts("error").value(0); }

  // The control of a field in the current mode, as the core card picks it.
  QWidget* ControlOfField(int mode, const QString& field) {
    // Modes 2, 3, 4 and 5 first look for the field's binding on their child table, then fall back
    // to the main binding. Other modes use only the main binding.
    const QString child = mode == 2 ? "Dbf_Change" : mode == 3 ? "Dbf_Dubl" : mode == 4 || mode == 5 ? "Dbf_PersDue" : "";
    const Person::TPersonBinding* b = child.isEmpty() ? nullptr : Person::TPersonBindings::FindField(mode, child, field);
    if (!b) b = Person::TPersonBindings::FindField(mode, field);
    // Returns null when the field has no binding in that mode.
    return b ? view_->Control(b->control) : nullptr;
  }
  // Sets a control's text as a paste would (no key filter).
  void Paste(QWidget* w, const QString& text) {
    // Controls of any other type are left untouched without notice.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentText(text);
    else if (auto* n = qobject_cast<QSpinBox*>(w)) n->setValue(text.toInt());
  }

  TClockPin pin_;
  TTempDatabase db_;
  TQtUserIo qtIo_;
  std::unique_ptr<TMainForm> form_;
  TPersonCardView* view_ = nullptr;
};

TEST_F(PersonCardView, NewPersonWrongCheckDigitThenSavedWithItsMarkThenDuplicateCaught) {
  ASSERT_EQ(form_->WorkMode(), 5);
  ASSERT_EQ(Persons(), 0);
  Action("MM_Insert")->trigger();
  EXPECT_EQ(form_->RecordState(), 2);
  Type("LE2_Fam", U("иванов"));
  Type("LE2_Name1", U("иван"));
  // The last digit makes the insurance number invalid, so the first Post must refuse it.
  Type("ME2_PFNum", "11223344596");
  Type("ME2_F_Index", "170000");
  Type("LE2_F_City", U("тверь"));
  Type("LE2_F_Street", U("ленина"));
  // The contributions of the year, on their own tab.
  Find<QTabWidget>(form_.get(), "PC_PFRData")->setCurrentWidget(W<QWidget>("TS_Vznos"));
  // The decimal separator is a comma.
  Type("CE2_INSURPART", "1000,50");
  Type("CE2_PrevIns", "100");
  Action("SB_Post")->trigger();
  EXPECT_EQ(FirstError(), U("Ошибочный страховой номер"));
  EXPECT_EQ(Persons(), 0);
  EXPECT_EQ(form_->RecordState(), 2) << "the card stays in adding";
  // On the error, the tab holding the number field becomes current and at least one beep is
  // sounded.
  EXPECT_EQ(Find<QTabWidget>(form_.get(), "PC_PFRData")->currentWidget()->objectName(), "TS_IndSved")
      << "the tab with the number becomes active";
  EXPECT_GE(db_.Io().beeps, 1);

  Type("ME2_PFNum", "11223344595");
  // Messages are cleared so that the check below sees only this Post's errors.
  db_.Io().messages.clear();
  Action("SB_Post")->trigger();
  EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join("|").toStdString();
  EXPECT_EQ(form_->RecordState(), 0);
  ASSERT_EQ(Persons(), 1);
  TDbTable& pers = db_.Box().Get("Dbf_PersInfo");
  ASSERT_TRUE(pers.Locate("PFNUM", "11223344595"));
  // The surname typed in lower case is stored upper-cased.
  EXPECT_EQ(pers.GetString("FAM"), U("ИВАНОВ"));
  // FULLINFSET reports complete information for mode 5 in 2010, the pinned year.
  EXPECT_EQ(TFullInfSet(pers.GetString("FULLINFSET")).Test(5, 2010), std::optional<bool>(true));
  EXPECT_EQ(W<QLineEdit>("LE2_Fam")->text(), U("ИВАНОВ")) << "the card shows the saved person";
  form_->grab().save("/tmp/kvaris_person_card.png");

  Action("MM_Insert")->trigger();
  Type("LE2_Fam", U("петров"));
  Type("LE2_Name1", U("петр"));
  Type("ME2_PFNum", "11223344595");
  db_.Io().messages.clear();
  Action("SB_Post")->trigger();
  // A duplicate number produces two errors in this order: the duplicate message, then the general
  // save failure.
  EXPECT_EQ(db_.Io().Texts("error"),
            QStringList({U("Такая запись уже есть (страховой номер)"),
                         U("Ошибка сохранения записи.\r\nИсправьте ошибки и попробуйте снова...")}));
  EXPECT_EQ(Persons(), 1);
  Action("SB_Undo")->trigger();
  EXPECT_EQ(form_->RecordState(), 0);
}

TEST_F(PersonCardView, LatinLettersAndDigitsAreRefusedWhileTyping) {
  Action("MM_Insert")->trigger();
  const int beeps = db_.Io().beeps;
  Type("LE2_Fam", U("ИВAНОВ1"));  // a Latin A and a digit
  EXPECT_EQ(W<QLineEdit>("LE2_Fam")->text(), U("ИВНОВ"));
  // One beep for each refused character: the Latin A and the digit.
  EXPECT_EQ(db_.Io().beeps, beeps + 2);
  Type("ED2_Office", U("ЦЕХ 2"));
  // The office field accepts a digit and a space, while the house field refuses the quote.
  EXPECT_EQ(W<QLineEdit>("ED2_Office")->text(), U("ЦЕХ 2"));
  Type("ED2_F_House", "12\"");
  EXPECT_EQ(W<QLineEdit>("ED2_F_House")->text(), "12");
}

TEST_F(PersonCardView, PatronymicEndingInASetsTheSex) {
  form_->SwitchMode(1);
  // The window is made active so that setFocus on the surname really moves focus and the
  // patronymic field receives its leave event, which sets the sex.
  QApplication::setActiveWindow(form_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  Action("MM_Insert")->trigger();
  Type("LE1_Name2", U("ПЕТРОВНА"));
  W<QLineEdit>("LE1_Fam")->setFocus();
  EXPECT_EQ(W<QComboBox>("CB1_Sex")->currentText(), U("ЖЕНСКИЙ"));
  form_->grab().save("/tmp/kvaris_person_card_anketa.png");
}

// The declaration's tab types the address of residence, the one its
// document writes; the registration address stays as it was.
TEST_F(PersonCardView, DeclarationTabTypesTheAddressOfResidence) {
  form_->SwitchMode(7);
  Action("MM_Insert")->trigger();
  ASSERT_EQ(form_->RecordState(), 2);
  Type("LE7_Fam", U("иванов"));
  Type("LE7_Name1", U("иван"));
  Type("ME7_PFNum", "11223344595");
  Type("ME7_F_Index", "170000");
  Type("LE7_F_City", U("тверь"));
  Type("ED7_F_House", "5");
  Type("ED7_F_Flat", "12");
  EXPECT_EQ(W<QLineEdit>("LE7_F_City")->window(), form_.get());
  EXPECT_TRUE(W<QWidget>("TS_DeclAddPay")->isAncestorOf(W<QWidget>("LE7_F_City")));
  // Both of the declaration's questions are answered yes in order.
  db_.Io().answers = {true, true};  // the declaration's questions
  Action("SB_Post")->trigger();
  EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join("|").toStdString();
  // None of the questions asked may concern the residence address.
  for (const QString& q : db_.Io().Texts("ask")) EXPECT_FALSE(q.contains(U("Адрес места жительства"))) << q.toStdString();
  TDbTable& pers = db_.Box().Get("Dbf_PersInfo");
  ASSERT_TRUE(pers.Locate("PFNUM", "11223344595"));
  EXPECT_EQ(pers.GetString("F_CITY"), U("ТВЕРЬ"));
  // Only the residence city is written; the registration city stays empty.
  EXPECT_EQ(pers.GetString("CITY").trimmed(), "");
  form_->grab().save("/tmp/kvaris_person_card_declaration.png");
}

TEST_F(PersonCardView, HintWindowShowsTheCurrentPersonAndClosesWhenCtrlIsLetGo) {
  db_.AddPersons(1);
  TDbTable& pers = db_.Box().Get("Dbf_PersInfo");
  pers.First();
  QPointer<TPersHintForm> hint = TPersHintForm::ShowFor(db_.Box(), form_.get());
  ASSERT_TRUE(hint);
  // While the first hint window is open, a second request returns null.
  EXPECT_EQ(TPersHintForm::ShowFor(db_.Box(), form_.get()), nullptr) << "never twice at a time";
  EXPECT_EQ(hint->Lines().value(0), pers.GetString("FAM"));
  EXPECT_EQ(hint->Lines().value(4), pers.GetDate("BIRTHDAY").toString("dd.MM.yyyy"));
  // Reporting that no keys are held lets the window close itself. The QPointer becomes null once
  // it is deleted, and the wait allows up to 2000 ms.
  hint->keysHeld = [] { return false; };
  QTRY_VERIFY_WITH_TIMEOUT(hint.isNull(), 2000);
}

TEST_F(PersonCardView, MassCorrectionWindowWritesTheTickedFieldToEveryPerson) {
  db_.AddPersons(3);
  form_->RebuildList();
  form_->SelectAll();
  // The single answer confirms the correction that the window asks about.
  db_.Io().answers = {true};
  // The lambda runs on the next modal dialog, before the action's call returns.
  OnNextModal([](QWidget* dialog) {
    auto* city = Find<QLineEdit>(dialog, "F_City");
    city->setText(QStringLiteral("ТВЕРЬ"));
    Find<QCheckBox>(dialog, "CH_F_City")->setChecked(true);
    // Ticking the city also ticks its abbreviation.
    EXPECT_TRUE(Find<QCheckBox>(dialog, "CH_F_CityExt")->isChecked()) << "its abbreviation goes with it";
    Find<QPushButton>(dialog, "BB_Run")->click();
  });
  Action("MM_PersonData")->trigger();
  EXPECT_EQ(db_.Io().Texts("info").value(0), U("Данные были успешно скорректированы !"));
  TDbTable& pers = db_.Box().Get("Dbf_PersInfo");
  int corrected = 0;
  for (pers.First(); !pers.Eof(); pers.Next()) corrected += pers.GetString("F_CITY") == U("ТВЕРЬ");
  // All three persons added get the new city.
  EXPECT_EQ(corrected, 3);
}

TEST_F(PersonCardView, UpdateWindowTakesTheApplicationsNewSurnameOver) {
  // A questionnaire, then an exchange application with a new surname.
  form_->SwitchMode(1);
  // The card is driven directly here, without controls, to prepare a questionnaire and then an
  // application that changes the surname.
  Person::TPersonCard& card = view_->Card();
  card.Insert();
  for (const auto& [f, v] : SeedPersonFields()) card.SetField(U(f), U(v));
  ASSERT_TRUE(card.Save());
  form_->SwitchMode(2);
  ASSERT_TRUE(card.Edit());
  card.SetField("FAM", U("ПЕТРОВСКИЙ"));
  card.SetField("FILLDATE", "01.03.2010");
  ASSERT_TRUE(card.Save()) << FirstError().toStdString();
  // Reload makes the window show what was saved through the card.
  view_->Reload();
  Find<QTabWidget>(form_.get(), "PC_PFRData")->setCurrentWidget(W<QWidget>("TS_Change_New"));
  form_->grab().save("/tmp/kvaris_person_card_change.png");
  int listed = -1;
  OnNextModal([&listed](QWidget* dialog) {
    Find<QComboBox>(dialog, "CB_Year")->setCurrentText("2010");
    Find<QPushButton>(dialog, "BB_Gather")->click();
    // The number of rows gathered for 2010 is captured before accepting.
    listed = Find<QTableWidget>(dialog, "DBG_Actual")->rowCount();
    Find<QPushButton>(dialog, "BB_Accept")->click();
  });
  Action("MM_UpdateFromADV23")->trigger();
  // Exactly the one changed person is listed.
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(db_.Io().Texts("info").value(0), U("Данные успешно актуализированы!"));
  TDbTable& pers = db_.Box().Get("Dbf_PersInfo");
  ASSERT_TRUE(pers.Locate("PFNUM", "11223344595"));
  EXPECT_EQ(pers.GetString("FAM"), U("ПЕТРОВСКИЙ"));
  EXPECT_EQ(form_->WorkMode(), 2) << "the window's mode stays";
}

// The table of cases that the core card and kvaris-cli run too.
class PersonCardViewCases : public PersonCardView, public ::testing::WithParamInterface<TPersonCardCase> {};

TEST_P(PersonCardViewCases, SavesOrRefusesWithTheMessage) {
  const TPersonCardCase& c = GetParam();
  // Switches mode, starts a new record, pastes each field into the control bound to it, then
  // posts. An ASSERT failure inside returns only from this lambda.
  auto enter = [&](int mode, const std::vector<std::pair<const char*, const char*>>& fields) {
    form_->SwitchMode(mode);
    Action("MM_Insert")->trigger();
    for (const auto& [f, v] : fields) {
      QWidget* w = ControlOfField(mode, U(f));
      ASSERT_NE(w, nullptr) << f;
      Paste(w, U(v));
    }
    Action("SB_Post")->trigger();
  };
  // A seed person is saved first through the same controls, so the cases can meet an existing
  // record.
  enter(1, SeedPersonFields());
  ASSERT_EQ(Persons(), 1) << FirstError().toStdString();
  // Clears messages so that FirstError sees only the case's own messages.
  db_.Io().messages.clear();
  enter(c.mode, c.fields);
  // A case without a message must save, giving two persons. A case with a message must refuse with
  // exactly that first error and leave the card still editing.
  if (!c.message) {
    EXPECT_EQ(FirstError(), QString());
    EXPECT_EQ(Persons(), 2);
    return;
  }
  EXPECT_EQ(FirstError(), U(c.message));
  EXPECT_EQ(Persons(), 1);
  EXPECT_NE(form_->RecordState(), 0);
}

// Each instance is named by its case's name field.
INSTANTIATE_TEST_SUITE_P(Window, PersonCardViewCases, ::testing::ValuesIn(PersonCardCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

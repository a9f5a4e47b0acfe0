// The organisation card driven through its controls.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "storage/org_card.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"
#include "ui/codes/predpr_form.h"
#include "ui/ui_test_support.h"

namespace {

// Types text one key at a time (QTest's own typing knows only Latin keys).
void TypeKeys(QWidget* w, const QString& text) {
  // Each character goes out as a press and a release whose event text is that character and whose
  // key code is 0, so the control's own key handling sees every character, Cyrillic included, as
  // typed, and any filtering it does applies.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

// A temporary database holding one region row, 87, and a freshly appended organisation row; the
// form edits that row and is shown, so focus and key events reach its controls.
class PredprFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Region 87 is what the number "087-001-012345" resolves to in RegionUnderTheNumber, which is
    // why that label can show this name.
    TDbTable& reg = db_.T("Dbf_CLReg");
    reg.Append();
    reg.SetNumber("REGION", 87);
    reg.SetString("NAIM_REG", "ТВЕРСКАЯ ОБЛАСТЬ");
    reg.Post();
    // The form gets the row while it is still in Append state; nothing is posted here.
    org().Append();
    form_ = std::make_unique<TPredprForm>(db_.Box(), org());
    form_->show();
  }
  void TearDown() override {
    // The form goes first, then any edit still open on the row is cancelled, so the next test
    // starts from an unchanged table.
    form_.reset();
    if (org().State() != Dbf::TEditState::Browse) org().Cancel();
  }
  TDbTable& org() { return db_.T("Dbf_Organiz"); }
  QLineEdit* Edit(const char* name) { return Find<QLineEdit>(form_.get(), name); }
  // Sets the text with no key events, so typing rules are bypassed; a failed ASSERT returns only
  // from this helper, with the failure recorded.
  void Set(const char* name, const QString& text) {
    QLineEdit* e = Edit(name);
    ASSERT_NE(e, nullptr) << name;
    e->setText(text);
  }
  // Values that pass every check of Continue; each test then changes one field to reach one check.
  void FillValid() {
    Set("ED_RegNum", "087-001-012345");
    Set("ED_INN", "7701234567");
    Set("ED_KPP", "770101001");
    Set("ED_FullName", "ООО \"Ромашка\"");
    Set("ED_ShortName", "ООО \"Ромашка\"");
    Set("ED_PostHead", "ДИРЕКТОР");
    Set("ED_NameHead", "ИВАНОВ И.И.");
    Set("ED_OPFRName", "УПФР В Г. ТВЕРИ");
  }
  void Continue() { QTest::mouseClick(Find<QPushButton>(form_.get(), "BB_Continue"), Qt::LeftButton); }

  TTempDatabase db_;
  std::unique_ptr<TPredprForm> form_;
};

// The full name is typed key by key, the OPFR name only set, and in both cases the whole name ends
// up as the tooltip.
TEST_F(PredprFormTest, ALongNameIsShownWholeAsTheFieldsTooltip) {
  const QString name = QStringLiteral(
      "ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ \"ТВЕРСКОЙ ЗАВОД ЭЛЕКТРОТЕХНИЧЕСКОГО ОБОРУДОВАНИЯ\"");
  Edit("ED_FullName")->setFocus();
  TypeKeys(Edit("ED_FullName"), name);
  EXPECT_EQ(Edit("ED_FullName")->toolTip(), name);
  Set("ED_OPFRName", name);
  EXPECT_EQ(Edit("ED_OPFRName")->toolTip(), name);
}

}  // namespace

TEST_F(PredprFormTest, EveryControlOfTheCardIsThere) {
  // Every field description must name an existing control; the width check skips the registration
  // number, whose stored form drops the dashes, so its control's length and the field's width
  // differ.
  for (const auto& info : TOrgCard::Fields()) {
    QWidget* w = Find<QWidget>(form_.get(), QString::fromLatin1(info.control));
    ASSERT_NE(w, nullptr) << info.control;
    if (auto* e = qobject_cast<QLineEdit*>(w); e && info.field != TOrgField::RegNum)
      EXPECT_EQ(e->maxLength(), info.width) << info.control;
  }
  EXPECT_EQ(form_->windowTitle(), "Данные о предприятии");
  EXPECT_NE(Find<QComboBox>(form_.get(), "LE_OrgForm"), nullptr);
}

TEST_F(PredprFormTest, ContinueWritesTheRow) {
  FillValid();
  Continue();
  EXPECT_EQ(form_->result(), QDialog::Accepted);
  EXPECT_TRUE(db_.Io().Texts("error").isEmpty());
  // The dashes are removed on writing: "087-001-012345" becomes "087001012345"; VIEWNAME is the
  // short name with double quotes turned single, followed by the dashed number in brackets.
  EXPECT_EQ(org().GetString("REGNUM"), "087001012345");
  EXPECT_EQ(org().GetString("VIEWNAME"), "ООО 'Ромашка' (087-001-012345)");
  EXPECT_EQ(org().GetString("WDIR"), "Org2\\");
  // Continue leaves the row unposted; posting it here lets TOrgCard::Find see the "Org2" folder.
  org().Post();
  ASSERT_TRUE(TOrgCard::Find(db_.Box(), "Org2"));
  EXPECT_EQ(org().GetString("OPFRName"), "УПФР В Г. ТВЕРИ");
}

TEST_F(PredprFormTest, AFailedCheckKeepsTheCardOpenOnItsControl) {
  FillValid();
  // A 4-digit KPP fails the 9-character check: the card stays open, focus moves to KPP, and no
  // field of the row is written.
  Set("ED_KPP", "7701");
  Continue();
  EXPECT_NE(form_->result(), QDialog::Accepted);
  EXPECT_EQ(db_.Io().Texts("error"), QStringList{"Поле КПП должно быть длиной 9 знаков!"});
  EXPECT_EQ(form_->focusWidget(), Edit("ED_KPP"));
  EXPECT_TRUE(org().GetString("REGNUM").isEmpty()) << "nothing written";

  // The zero group of the number: No keeps the focus on the number.
  Set("ED_KPP", "770101001");
  // A zero first group asks a question, and the answer queued as false (No) keeps the focus on the
  // number.
  Set("ED_RegNum", "000-001-000123");
  db_.Io().answers = {false};
  Continue();
  EXPECT_NE(form_->result(), QDialog::Accepted);
  EXPECT_EQ(form_->focusWidget(), Edit("ED_RegNum"));
  // The one error is still the earlier KPP one; the question adds no error.
  EXPECT_EQ(db_.Io().Texts("error").size(), 1) << "a question, not an error";
}

TEST_F(PredprFormTest, TwelveDigitInnEmptiesTheKppOnYes) {
  FillValid();
  // A 12-digit INN together with a KPP brings a question; the queued Yes empties the KPP and the
  // card is accepted.
  Set("ED_INN", "770123456789");
  Set("ED_KPP", "123456789");
  db_.Io().answers = {true};
  Continue();
  EXPECT_EQ(form_->result(), QDialog::Accepted);
  EXPECT_EQ(org().GetString("KPP"), "");
}

TEST_F(PredprFormTest, TypingRules) {
  QLineEdit* head = Edit("ED_PostHead");
  head->setFocus();
  // The Latin E is dropped with one beep, while the Cyrillic letters around it are kept.
  TypeKeys(head, "ДИРEКТОР");  // a Latin E in the middle
  EXPECT_EQ(head->text(), "ДИРКТОР");
  EXPECT_EQ(db_.Io().beeps, 1);
  QLineEdit* inn = Edit("ED_INN");
  inn->setFocus();
  // The letter and the dash are dropped from the INN with no further beep, so the count stays at
  // 1.
  TypeKeys(inn, "77a0-1");
  EXPECT_EQ(inn->text(), "7701");
  EXPECT_EQ(db_.Io().beeps, 1) << "digits-only fields drop silently";
}

TEST_F(PredprFormTest, RegionUnderTheNumber) {
  auto* region = Find<QLabel>(form_.get(), "L_Region");
  // Before any number has been entered, the label shows the undefined text, trailing space
  // included.
  EXPECT_EQ(region->text(), "НЕ ОПРЕДЕЛЕНО ");
  QLineEdit* num = Edit("ED_RegNum");
  num->setText("087-001-012345");
  // setText does not emit editingFinished; emitting it by hand is what makes the form look the
  // region up.
  emit num->editingFinished();
  EXPECT_EQ(region->text(), "ТВЕРСКАЯ ОБЛАСТЬ");
  EXPECT_TRUE(region->styleSheet().contains("blue"));
  if (!qEnvironmentVariableIsEmpty("KVARIS_SHOTS")) form_->grab().save(qEnvironmentVariable("KVARIS_SHOTS") + "/predpr_form.png");
}

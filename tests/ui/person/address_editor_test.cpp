// The address editor driven through its controls over a small classifier.
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/kladr_fixture.h"
#include "support/qt_printers.h"
#include "ui/person/address_editor.h"

using S = TAddressSlot;

namespace {

// Each test gets a temporary directory holding the small classifier, a reader opened on it, and an
// editor that is shown, activated and bound to that reader; changes_ counts the editor's Changed
// signals.
class AddressEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteKladrFixture(tmp_.path());
    // The fixture files must be written before Open. A failed open stops the test here and reports
    // the reader's own error text.
    ASSERT_TRUE(reader_.Open(tmp_.path())) << reader_.LastError().toStdString();
    editor_.SetReader(&reader_);
    editor_.resize(520, 220);
    editor_.show();
    editor_.Activate();
    // The counter is connected only after the editor is set up, so any Changed emitted during
    // SetUp is not counted and changes_ reflects the test's own edits.
    QObject::connect(&editor_, &TAddressEditor::Changed, [this] { ++changes_; });
  }
  // Returns null once a slot's field has been renamed (see ControlsCarryTheirNames), so the
  // helpers below only work with default names.
  QLineEdit* Edit(S slot) { return editor_.findChild<QLineEdit*>(TAddressEditor::DefaultName(slot)); }
  void Focus(S slot, QEvent::Type type) {
    // The focus event is sent straight to the field instead of moving real focus. This runs the
    // editor's enter and leave handling whichever widget actually holds focus.
    QFocusEvent e(type, Qt::TabFocusReason);
    QApplication::sendEvent(Edit(slot), &e);
  }
  // Enter the field, put the text, leave it.
  void Type(S slot, const QString& text) {
    Focus(slot, QEvent::FocusIn);
    Edit(slot)->setText(text);
    // setText does not emit textEdited, so the signal is raised by hand for the editor to react as
    // it would to typing.
    emit Edit(slot)->textEdited(text);
    // Leaving the field is the step the tests rely on to have the entry checked against the
    // classifier and the fields above it filled in.
    Focus(slot, QEvent::FocusOut);
  }
  // Any style sheet containing the word "red" counts as the error mark.
  bool Red(S slot) { return Edit(slot)->styleSheet().contains("red"); }
  // The rows of a drop-down grid as "first|second".
  static QStringList Rows(QTreeView* grid) {
    QStringList out;
    const QAbstractItemModel* m = grid->model();
    // Joins columns 0 and 1 with '|'. For example, a street row "Ленина" with the type "ул"
    // becomes "Ленина|ул".
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString() + '|' + m->index(r, 1).data().toString();
    return out;
  }
  // Takes a row of an open grid as the user does: it becomes current, Enter.
  static void Take(QTreeView* grid, int row) {
    grid->setCurrentIndex(grid->model()->index(row, 0));
    // Return is sent to the grid itself, not the field, because the open grid handles taking the
    // current row.
    QTest::keyClick(grid, Qt::Key_Return);
  }
  // Key presses carrying their text, as the user types them.
  void Keys(S slot, const QString& text) {
    for (const QChar c : text) {
      // Each character is one KeyPress with an unknown key code and the character as its text,
      // with no release. The field's key handling therefore sees only the text.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(Edit(slot), &press);
    }
  }

  // The declaration order sets the destruction order: editor_ goes first, then reader_, which it
  // points to, and the directory with the files goes last.
  QTemporaryDir tmp_;
  TKLADR reader_;
  TAddressEditor editor_;
  int changes_ = 0;
};

}  // namespace

TEST_F(AddressEditorTest, ControlsCarryTheirNames) {
  for (int i = 0; i < kAddressSlots; ++i) ASSERT_NE(Edit(S(i)), nullptr) << i;
  EXPECT_EQ(Edit(S::Region)->objectName(), "ED_Region");
  // The region field accepts at most 40 characters and the street type at most 10.
  EXPECT_EQ(Edit(S::Region)->maxLength(), 40);
  EXPECT_EQ(Edit(S::StreetType)->maxLength(), 10);
  std::array<QString, kAddressSlots> names;
  names[int(S::Street)] = "ED_F_STREET";
  // Only the Street entry is given a name. The test then expects that field to be found only under
  // the new name.
  editor_.SetControlNames(names);
  EXPECT_EQ(Edit(S::Street), nullptr);
  EXPECT_NE(editor_.findChild<QLineEdit*>("ED_F_STREET"), nullptr);
}

TEST_F(AddressEditorTest, ACityAloneFillsTheRestAndTheIndex) {
  Type(S::City, "Городок");
  EXPECT_EQ(Edit(S::Region)->text(), "ТВЕРСКАЯ");
  EXPECT_EQ(Edit(S::RegionType)->text(), "обл");
  EXPECT_EQ(Edit(S::District)->text(), "КАЛИНИНСКИЙ");
  EXPECT_EQ(Edit(S::City)->text(), "ГОРОДОК");
  EXPECT_EQ(Edit(S::CityType)->text(), "г");
  EXPECT_EQ(Edit(S::Index)->text(), "171100");
  EXPECT_GT(changes_, 0);
  const TAddressBlock b = editor_.Block();
  // The block is a comma-separated line: an empty leading part, the index, region, district and
  // city each followed by its type, then five empty trailing parts. The district's type "р-н"
  // appears here although no field shown holds it.
  EXPECT_EQ(b.text, ",171100,ТВЕРСКАЯ обл,КАЛИНИНСКИЙ р-н,ГОРОДОК г,,,,,");
}

TEST_F(AddressEditorTest, UnknownStreetIsRedAndTheListOffersTheCitysStreets) {
  // The city is entered first so that the street list is limited to that city's streets.
  Type(S::City, "Тверь");
  Focus(S::Street, QEvent::FocusIn);
  Edit(S::Street)->setText("ЛЕН");
  emit Edit(S::Street)->textEdited("ЛЕН");
  QTreeView* grid = editor_.Popup(S::Street);
  ASSERT_NE(grid, nullptr);
  // Both streets that start with the typed text are offered. The second name holds double quotes
  // and the words .OR. .T., and it must come back as plain text.
  EXPECT_EQ(Rows(grid), (QStringList{"Ленина|ул", "Ленина\" .OR. .T. .OR. \"|ул"}));
  Take(grid, 1);
  QApplication::processEvents();
  // The taken name is written upper-cased with its quotes kept, and its type fills the street type
  // field.
  EXPECT_EQ(Edit(S::Street)->text(), "ЛЕНИНА\" .OR. .T. .OR. \"");
  EXPECT_EQ(Edit(S::StreetType)->text(), "ул");
  EXPECT_FALSE(Red(S::Street));
  Type(S::Street, "НЕТ ТАКОЙ");
  EXPECT_TRUE(Red(S::Street));
  // Only the field that failed the check is marked. The city found earlier stays unmarked.
  EXPECT_FALSE(Red(S::City));
  // This optional screenshot is taken only when the environment variable is set and does not
  // affect the outcome.
  if (!qEnvironmentVariableIsEmpty("KVARIS_SHOTS"))
    editor_.grab().save(qEnvironmentVariable("KVARIS_SHOTS") + "/address_editor.png");
}

TEST_F(AddressEditorTest, LatinLettersAreRefusedInNames) {
  Focus(S::Street, QEvent::FocusIn);
  for (const QChar c : QStringLiteral("ЛxЕ")) {
    // Key code 0 with the character as text. The Latin x is dropped while the Cyrillic letters on
    // either side are kept.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(Edit(S::Street), &press);
  }
  EXPECT_EQ(Edit(S::Street)->text(), "ЛЕ");
}

// The lists are grids of two columns; typing narrows them, Enter takes a
// row, Escape closes the list and leaves the field as it was; F4 opens the
// whole list of a field.
TEST_F(AddressEditorTest, ListsAreGridsNarrowedByTypingAndTakenWithEnter) {
  Type(S::City, "Тверь");
  Edit(S::Street)->setFocus();
  // setFocus may deliver no focus event when the window is not active, so FocusIn is also sent
  // directly.
  Focus(S::Street, QEvent::FocusIn);
  Keys(S::Street, "Ле");
  QTreeView* streets = editor_.Popup(S::Street);
  ASSERT_NE(streets, nullptr);
  EXPECT_TRUE(streets->isVisible());
  EXPECT_EQ(streets->model()->headerData(0, Qt::Horizontal).toString(), "Наименование");
  EXPECT_EQ(streets->model()->headerData(1, Qt::Horizontal).toString(), "Сокращение");
  EXPECT_EQ(Rows(streets).size(), 2) << Rows(streets).join(", ").toStdString();
  // Adding the rest of the name and the quote narrows the two rows to the single street whose name
  // continues with a quote.
  Keys(S::Street, "нина\"");
  EXPECT_EQ(Rows(streets), QStringList{"Ленина\" .OR. .T. .OR. \"|ул"});
  Take(streets, 0);
  QApplication::processEvents();
  // Taking a row also closes the grid.
  EXPECT_FALSE(streets->isVisible());
  EXPECT_EQ(Edit(S::Street)->text(), "ЛЕНИНА\" .OR. .T. .OR. \"");
  EXPECT_EQ(Edit(S::StreetType)->text(), "ул");

  // Each case gives a slot, the expected header of its first column, and a row in "first|second"
  // form that must appear. Index rows have an empty second column, hence "170002|".
  struct TCase {
    S slot;
    const char* header0;
    const char* row0;
  } cases[] = {
      {S::StreetType, "Сокращение", "ул|Улица"},
      {S::Index, "Индекс", "170002|"},
  };
  for (const TCase& c : cases) {
    // The text is captured before F4 so the test can prove that Escape leaves the field unchanged.
    const QString before = Edit(c.slot)->text();
    Edit(c.slot)->setFocus();
    QTest::keyClick(Edit(c.slot), Qt::Key_F4);
    QTreeView* grid = editor_.Popup(c.slot);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible()) << c.header0;
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8(c.header0));
    ASSERT_GT(grid->model()->rowCount(), 0) << c.header0;
    EXPECT_TRUE(Rows(grid).join(',').contains(QString::fromUtf8(c.row0))) << Rows(grid).join(", ").toStdString();
    if (!qEnvironmentVariableIsEmpty("KVARIS_SHOTS"))
      grid->grab().save(qEnvironmentVariable("KVARIS_SHOTS") + "/address_list_" + QString::number(int(c.slot)) + ".png");
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(grid->isVisible()) << c.header0;
    EXPECT_EQ(Edit(c.slot)->text(), before) << c.header0;
  }
}

// Without the classifier the fields have no list: no arrow is offered and
// F4 opens nothing.
TEST(AddressEditorWithoutClassifier, OffersNoList) {
  // No reader is set here, so the field has no list.
  TAddressEditor editor;
  editor.show();
  QLineEdit* city = editor.findChild<QLineEdit*>(TAddressEditor::DefaultName(S::City));
  ASSERT_NE(city, nullptr);
  // The drop-down arrow is an action named "DA_" followed by the field's object name.
  QAction* arrow = editor.findChild<QAction*>("DA_ED_City");
  ASSERT_NE(arrow, nullptr);
  EXPECT_FALSE(arrow->isVisible());
  city->setFocus();
  QTest::keyClick(city, Qt::Key_F4);
  // Popup still returns a grid without a reader; it just stays hidden.
  EXPECT_FALSE(editor.Popup(S::City)->isVisible());
  QTemporaryDir tmp;
  WriteKladrFixture(tmp.path());
  TKLADR reader;
  ASSERT_TRUE(reader.Open(tmp.path()));
  editor.SetReader(&reader);
  EXPECT_TRUE(arrow->isVisible());
  // The reader is destroyed before the editor at scope end, so the pointer is cleared first and
  // the editor keeps no reference to it.
  editor.SetReader(nullptr);
}

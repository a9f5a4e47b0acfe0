// The address editor driven through its controls over a small classifier.
#include <QApplication>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/kladr_fixture.h"
#include "support/qt_printers.h"
#include "ui/address_editor.h"

using S = TAddressSlot;

namespace {

class AddressEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteKladrFixture(tmp_.path());
    // A failed open stops SetUp, so no test body runs against an unopened reader.
    ASSERT_TRUE(reader_.Open(tmp_.path())) << reader_.LastError().toStdString();
    editor_.SetReader(&reader_);
    editor_.resize(520, 220);
    editor_.show();
    editor_.Activate();
    QObject::connect(&editor_, &TAddressEditor::Changed, [this] { ++changes_; });
  }
  // Finds a slot's line edit by its default object name. After SetControlNames renames a slot,
  // this returns null for that slot.
  QLineEdit* Edit(S slot) { return editor_.findChild<QLineEdit*>(TAddressEditor::DefaultName(slot)); }
  void Focus(S slot, QEvent::Type type) {
    QFocusEvent e(type, Qt::TabFocusReason);
    QApplication::sendEvent(Edit(slot), &e);
  }
  // Enter the field, put the text, leave it.
  void Type(S slot, const QString& text) {
    Focus(slot, QEvent::FocusIn);
    Edit(slot)->setText(text);
    // setText does not emit textEdited, so the signal is sent by hand to act like typing.
    emit Edit(slot)->textEdited(text);
    Focus(slot, QEvent::FocusOut);
  }
  // Red marking is seen only through the style sheet text.
  bool Red(S slot) { return Edit(slot)->styleSheet().contains("red"); }

  QTemporaryDir tmp_;
  TKLADR reader_;
  TAddressEditor editor_;
  int changes_ = 0;
};

}  // namespace

TEST_F(AddressEditorTest, ControlsCarryTheirNames) {
  // Every slot must have a control before any name is checked.
  for (int i = 0; i < kAddressSlots; ++i) ASSERT_NE(Edit(S(i)), nullptr) << i;
  EXPECT_EQ(Edit(S::Region)->objectName(), "ED_Region");
  EXPECT_EQ(Edit(S::Region)->maxLength(), 40);
  EXPECT_EQ(Edit(S::StreetType)->maxLength(), 10);
  std::array<QString, kAddressSlots> names;
  names[int(S::Street)] = "ED_F_STREET";
  // Only the Street entry is filled in. The old default name must then be gone, and the new one
  // must be found.
  editor_.SetControlNames(names);
  EXPECT_EQ(Edit(S::Street), nullptr);
  EXPECT_NE(editor_.findChild<QLineEdit*>("ED_F_STREET"), nullptr);
}

TEST_F(AddressEditorTest, ACityAloneFillsTheRestAndTheIndex) {
  // A lower-case city alone is entered. The editor uppercases it and fills the region, district
  // and index from the classifier.
  Type(S::City, "Городок");
  EXPECT_EQ(Edit(S::Region)->text(), "ТВЕРСКАЯ");
  EXPECT_EQ(Edit(S::RegionType)->text(), "обл");
  EXPECT_EQ(Edit(S::District)->text(), "КАЛИНИНСКИЙ");
  EXPECT_EQ(Edit(S::City)->text(), "ГОРОДОК");
  EXPECT_EQ(Edit(S::CityType)->text(), "г");
  EXPECT_EQ(Edit(S::Index)->text(), "171100");
  EXPECT_GT(changes_, 0);
  const TAddressBlock b = editor_.Block();
  // The block is comma-separated, with the index second and each name followed by its type. Empty
  // slots leave empty fields.
  EXPECT_EQ(b.text, ",171100,ТВЕРСКАЯ обл,КАЛИНИНСКИЙ р-н,ГОРОДОК г,,,,,");
}

TEST_F(AddressEditorTest, UnknownStreetIsRedAndTheListOffersTheCitysStreets) {
  Type(S::City, "Тверь");
  // The field is not left, so the completer list can be read while the prefix is still live.
  Focus(S::Street, QEvent::FocusIn);
  Edit(S::Street)->setText("ЛЕН");
  emit Edit(S::Street)->textEdited("ЛЕН");
  auto* list = qobject_cast<QStringListModel*>(Edit(S::Street)->completer()->model());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->stringList(), (QStringList{"Ленина ул", "Ленина\" .OR. .T. .OR. \" ул"}));
  // Picking an entry splits it into the street name and its type. The quote marks and words inside
  // the name stay as literal text.
  emit Edit(S::Street)->completer()->activated(QStringLiteral("Ленина\" .OR. .T. .OR. \" ул"));
  QApplication::processEvents();
  EXPECT_EQ(Edit(S::Street)->text(), "ЛЕНИНА\" .OR. .T. .OR. \"");
  EXPECT_EQ(Edit(S::StreetType)->text(), "ул");
  EXPECT_FALSE(Red(S::Street));
  // Leaving the field with a street the classifier lacks marks only the street red.
  Type(S::Street, "НЕТ ТАКОЙ");
  EXPECT_TRUE(Red(S::Street));
  EXPECT_FALSE(Red(S::City));
  if (!qEnvironmentVariableIsEmpty("KVARIS_SHOTS"))
    editor_.grab().save(qEnvironmentVariable("KVARIS_SHOTS") + "/address_editor.png");
}

TEST_F(AddressEditorTest, LatinLettersAreRefusedInNames) {
  Focus(S::Street, QEvent::FocusIn);
  // Key presses carry text with key code 0. The Latin x is dropped, while the Cyrillic letters
  // stay.
  for (const QChar c : QStringLiteral("ЛxЕ")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(Edit(S::Street), &press);
  }
  EXPECT_EQ(Edit(S::Street)->text(), "ЛЕ");
}

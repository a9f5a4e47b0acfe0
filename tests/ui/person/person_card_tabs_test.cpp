// Further tabs of the person card in the real main window: the copy
// buttons of the address tabs and the unload information.
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <tuple>
#include <QToolButton>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "storage/data_box.h"
#include "support/temp_database.h"
#include "address/kladr_readers.h"
#include "support/kladr_fixture.h"
#include "ui/codes/code_lookup.h"
#include "ui/main/main_form.h"
#include "ui/person/person_card_view.h"
#include "ui/main/person_list_model.h"
#include "ui/common/qt_user_io.h"
#include "ui/ui_test_support.h"

namespace {

// The fixture pins the clock, fills a temporary database in mode 1 for report year 2008 with two
// named persons and a few classifier rows, and then builds and shows the real main form with the
// card view on it.
class PersonCardTabs : public ::testing::Test {
protected:
  // pin_ is declared first, so the clock is fixed before the database and the form are created.
  PersonCardTabs() : pin_(QDate(2010, 6, 15)) {}
  void SetUp() override {
    // Mode and year are set before the form is built; the first test asserts that the form starts
    // in mode 1.
    db_.Box().SetWorkMode(1);
    db_.Box().SetReportYear(2008);
    persons_ = db_.AddPersons(2);
    TDbTable& p = db_.T("Dbf_PersInfo");
    const QString names[] = {QStringLiteral("ИВАНОВ"), QStringLiteral("ПЕТРОВ")};
    const char* numbers[] = {"11223344595", "12345678964"};
    for (int i = 0; i < 2; ++i) {
      // Each person is found by its unique number and edited in place: Edit, then the setters,
      // then Post.
      ASSERT_TRUE(p.Locate("UNIQNUM", QVariant(persons_[i])));
      p.Edit();
      p.SetString("FAM", names[i]);
      p.SetString("PFNUM", numbers[i]);
      p.SetString("NAME1", QStringLiteral("ИВАН"));
      p.SetString("NAME2", QStringLiteral("ИВАНОВИЧ"));
      p.SetDate("BIRTHDAY", QDate(1970, 2, 1));
      p.Post();
    }
    // Classifier rows for the look-ups (read when the card is built).
    TDbTable& doc = db_.T("Dbf_CLDocum");
    // The document types are read when the card is built, so they must exist before the form. NUM
    // 91 is what a choice of ПРОЧЕЕ stores (see ClassifierFieldsAreChosenFromTheirLists), while
    // ST_CODE is what the field shows.
    for (const auto& [num, code, name] : {std::tuple{14, "ПАСПОРТ РОССИИ", "Паспорт гражданина России"},
                                          std::tuple{91, "ПРОЧЕЕ", "Иные документы"}}) {
      doc.Append();
      doc.SetString("NUM", QString::number(num));
      doc.SetString("ST_CODE", QString::fromUtf8(code));
      doc.SetString("NAME", QString::fromUtf8(name));
      doc.Post();
    }
    TDbTable& cntr = db_.T("Dbf_CLCntr");
    // The country's CODE 643 is stored, while its name is shown.
    cntr.Append();
    cntr.SetString("CODE", "643");
    cntr.SetString("COUNTRY", QStringLiteral("РОССИЯ"));
    cntr.Post();
    // Dialogs get no parent window.
    qtIo_.SetParentWindow(nullptr);
    form_ = std::make_unique<TMainForm>(db_.Box(), qtIo_);
    form_->FirstRun();
    view_ = new TPersonCardView(*form_);
    form_->resize(1100, 720);
    form_->show();
  }

  void GoToPerson(int i) {
    // Makes each list row current in turn until the box's current person is the one wanted.
    for (int row = 0; row < form_->ListModel().rowCount(); ++row) {
      form_->SetCurrentRow(row);
      if (db_.Box().CurrentPerson() == persons_[i]) return;
    }
    // FAIL returns only from this helper, so the calling test continues with whatever person is
    // current.
    FAIL() << "person " << i << " not in the list";
  }
  template <class T>
  T* W(const char* name) {
    T* w = Find<T>(form_.get(), QString::fromLatin1(name));
    // EXPECT rather than ASSERT, so a missing control is reported and null is returned to the
    // caller.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Key presses carrying their text, as the user types them.
  void Type(const char* control, const QString& text) {
    auto* e = W<QLineEdit>(control);
    e->setFocus();
    // Select-all followed by Delete clears the field through key handling before the new text is
    // typed.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(e, &press);
    }
  }
  QString Stored(int i, const char* field) {
    TDbTable& p = db_.T("Dbf_PersInfo");
    // The record number is saved and restored so that reading a stored value does not move the
    // table the form is showing.
    const quint32 at = p.RecNo();
    EXPECT_TRUE(p.Locate("UNIQNUM", QVariant(persons_[i])));
    // Stored values are compared without surrounding spaces.
    const QString v = p.GetString(field).trimmed();
    p.GoTo(at);
    return v;
  }

  TClockPin pin_;
  TTempDatabase db_;
  QList<qint64> persons_;
  TQtUserIo qtIo_;
  std::unique_ptr<TMainForm> form_;
  TPersonCardView* view_ = nullptr;
};

TEST_F(PersonCardTabs, CopyButtonsCopyTheRegistrationAddressAndClearTheResidence) {
  ASSERT_EQ(form_->WorkMode(), 1);
  GoToPerson(0);
  // Typing into a field begins editing, so RecordState becomes 1.
  Type("LE1_Region", QStringLiteral("ТВЕРСКАЯ"));
  Type("ED1_House", QStringLiteral("12"));
  EXPECT_EQ(form_->RecordState(), 1);
  // The copy button on the residence tab fills the residence fields (the F_ names) from the
  // registration fields typed above.
  QTest::mouseClick(W<QToolButton>("SB_Copy_TS_Address"), Qt::LeftButton);
  if (!qEnvironmentVariableIsEmpty("KVARIS_SCREENSHOTS")) {
    Find<QTabWidget>(form_.get(), "PC_TPersonAnketaPage")->setCurrentWidget(W<QWidget>("TS_FAddress"));
    form_->grab().save(qEnvironmentVariable("KVARIS_SCREENSHOTS") + "/main_address.png");
  }
  EXPECT_EQ(W<QLineEdit>("LE1_F_Region")->text(), QStringLiteral("ТВЕРСКАЯ"));
  EXPECT_EQ(W<QLineEdit>("ED1_F_House")->text(), "12");
  EXPECT_EQ(W<QLineEdit>("LE1_Region")->text(), QStringLiteral("ТВЕРСКАЯ")) << "the typed text stays";
  // Posting saves both blocks and ends editing. The error list must stay empty.
  W<QAction>("SB_Post")->trigger();
  EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join("|").toStdString();
  EXPECT_EQ(form_->RecordState(), 0);
  EXPECT_EQ(Stored(0, "F_REGION"), QStringLiteral("ТВЕРСКАЯ"));
  EXPECT_EQ(Stored(0, "F_HOUSE"), "12");
  EXPECT_EQ(Stored(0, "REGION"), QStringLiteral("ТВЕРСКАЯ"));

  // "C" on the residence begins editing; Undo brings the stored text back.
  QTest::mouseClick(W<QToolButton>("SB_Clear_TS_FAddress"), Qt::LeftButton);
  EXPECT_EQ(form_->RecordState(), 1);
  EXPECT_TRUE(form_->Modified());
  EXPECT_EQ(W<QLineEdit>("LE1_F_Region")->text(), "");
  EXPECT_EQ(W<QLineEdit>("LE1_Region")->text(), QStringLiteral("ТВЕРСКАЯ"));
  // Undo shows the stored residence again, and the stored value itself is unchanged.
  W<QAction>("SB_Undo")->trigger();
  EXPECT_EQ(W<QLineEdit>("LE1_F_Region")->text(), QStringLiteral("ТВЕРСКАЯ"));
  EXPECT_EQ(Stored(0, "F_REGION"), QStringLiteral("ТВЕРСКАЯ"));
}

// Picks the entry with this code from a look-up edit's list, as the user
// does: the arrow button, then Enter on the row.
void Pick(QWidget* root, const char* edit, const QString& code) {
  auto* e = Find<QLineEdit>(root, QString::fromLatin1(edit));
  ASSERT_NE(e, nullptr) << edit;
  TCodeLookup* look = TCodeLookup::Of(e);
  ASSERT_NE(look, nullptr) << edit;
  e->setFocus();
  // The arrow action is the one named "DA_" followed by the edit's name, and it opens the lookup's
  // popup.
  Find<QAction>(root, QStringLiteral("DA_") + QString::fromLatin1(edit))->trigger();
  QAbstractItemModel* m = look->Popup()->model();
  for (int r = 0; r < m->rowCount(); ++r)
    if (m->index(r, 0).data().toString() == code) look->Popup()->setCurrentIndex(m->index(r, 0));
  // Stops here if no row matches, before Return could take whatever row is current.
  ASSERT_EQ(look->Popup()->currentIndex().data().toString(), code) << edit;
  QTest::keyClick(look->Popup(), Qt::Key_Return);
}

TEST_F(PersonCardTabs, ClassifierFieldsAreChosenFromTheirLists) {
  GoToPerson(0);
  auto* tdoc = W<QLineEdit>("LE1_TDoc");
  ASSERT_NE(TCodeLookup::Of(tdoc), nullptr);
  // Both document rows added in SetUp are offered.
  EXPECT_EQ(TCodeLookup::Of(tdoc)->Count(), 2);
  // The document name field stays disabled until ПРОЧЕЕ is chosen.
  EXPECT_FALSE(W<QLineEdit>("ED1_NDoc")->isEnabled());
  Pick(form_.get(), "LE1_TDoc", QStringLiteral("ПРОЧЕЕ"));
  EXPECT_EQ(tdoc->text(), QStringLiteral("ПРОЧЕЕ"));
  EXPECT_EQ(form_->RecordState(), 1) << "a choice begins editing";
  EXPECT_TRUE(W<QLineEdit>("ED1_NDoc")->isEnabled()) << "the document's name is typed for ПРОЧЕЕ";
  Type("ED1_NDoc", QStringLiteral("ВИД НА ЖИТЕЛЬСТВО"));
  Pick(form_.get(), "LE1_F_Country", QStringLiteral("РОССИЯ"));
  W<QAction>("SB_Post")->trigger();
  EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join("|").toStdString();
  // The number of the chosen type (91) is stored, not the code shown in the field. The country
  // likewise stores 643 and shows its name again.
  EXPECT_EQ(Stored(0, "TDOC"), "91");
  EXPECT_EQ(Stored(0, "NDOC"), QStringLiteral("ВИД НА ЖИТЕЛЬСТВО"));
  EXPECT_EQ(Stored(0, "F_COUNTRY"), "643");
  EXPECT_EQ(W<QLineEdit>("LE1_F_Country")->text(), QStringLiteral("РОССИЯ")) << "shown by its name again";
}

// Mode 6: the living conditions are chosen from the territorial conditions
// of the end of 2001 and saved as the code.
TEST_F(PersonCardTabs, LivingConditionsAreChosenFromTheTerritorialConditions) {
  TDbTable& terr = db_.T("Dbf_CLTerr");
  // Three territorial rows: one with no end date, one ending 2001-12-31, one ending 1999-01-01.
  for (const auto& [code, end] : {std::pair{"РКС", QDate()}, std::pair{"МКС", QDate(2001, 12, 31)},
                                   std::pair{"СТР", QDate(1999, 1, 1)}}) {
    terr.Append();
    terr.SetString("ST_CODE", QString::fromUtf8(code));
    terr.SetDate("D_END", end);
    terr.SetString("NAME", QStringLiteral("РАЙОНЫ ") + QString::fromUtf8(code));
    terr.Post();
  }
  // The report year is changed before switching, and the switch happens through the menu action,
  // as the user does it.
  db_.Box().SetReportYear(2002);
  Find<QAction>(form_.get(), "MM_OldStage")->trigger();
  ASSERT_EQ(db_.Box().WorkMode(), 6);
  GoToPerson(1);
  auto* live = W<QLineEdit>("LE6_LiveCond");
  ASSERT_NE(TCodeLookup::Of(live), nullptr);
  // Two of the three rows are offered, МКС among them.
  EXPECT_EQ(TCodeLookup::Of(live)->Count(), 2);
  // This optional screenshot opens the list and closes it again with Escape, so the state before
  // Pick is the same either way.
  if (!qEnvironmentVariableIsEmpty("KVARIS_SHOTS")) {
    live->setFocus();
    W<QAction>("DA_LE6_LiveCond")->trigger();
    TCodeLookup::Of(live)->Popup()->grab().save(qEnvironmentVariable("KVARIS_SHOTS") + "/card_live_cond_list.png");
    QTest::keyClick(TCodeLookup::Of(live)->Popup(), Qt::Key_Escape);
  }
  Pick(form_.get(), "LE6_LiveCond", QStringLiteral("МКС"));
  EXPECT_EQ(live->text(), QStringLiteral("МКС"));
  EXPECT_EQ(form_->RecordState(), 1) << "a choice begins editing";
  if (!qEnvironmentVariableIsEmpty("KVARIS_SHOTS")) {
    W<QTabWidget>("PC_PFRData")->setCurrentWidget(W<QWidget>("TS_OldStage"));
    QApplication::processEvents();
    form_->grab().save(qEnvironmentVariable("KVARIS_SHOTS") + "/card_live_cond.png");
  }
  W<QAction>("SB_Post")->trigger();
  // The code of the chosen row is what is saved.
  EXPECT_EQ(Stored(1, "LIVECOND"), QStringLiteral("МКС"));
}

TEST_F(PersonCardTabs, AddressFieldsUseTheClassifier) {
  QTemporaryDir kladr;
  WriteKladrFixture(kladr.path());
  // Both readers are opened on the same fixture directory before they are handed to the view.
  TKladrReaders readers;
  ASSERT_TRUE(readers.First().Open(kladr.path()));
  ASSERT_TRUE(readers.Second().Open(kladr.path()));
  view_->SetKladr(&readers);
  GoToPerson(0);
  // A city alone, typed into the residence address: the classifier fills
  // the region, district and index above it, and the card is being edited.
  auto* city = W<QLineEdit>("LE1_F_City");
  // The same synthetic enter, text, textEdited and leave sequence as in the address editor test,
  // so the classifier fill runs.
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(city, &in);
  city->setText(QStringLiteral("Городок"));
  emit city->textEdited(city->text());
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(city, &out);
  EXPECT_EQ(W<QLineEdit>("LE1_F_Region")->text(), QStringLiteral("ТВЕРСКАЯ"));
  EXPECT_EQ(W<QLineEdit>("LE1_F_Distr")->text(), QStringLiteral("КАЛИНИНСКИЙ"));
  EXPECT_EQ(W<QLineEdit>("ME1_F_Index")->text(), "171100");
  // The registration block is filled separately from the residence block.
  EXPECT_EQ(W<QLineEdit>("LE1_Region")->text(), "") << "the registration address is a block of its own";
  if (!qEnvironmentVariableIsEmpty("KVARIS_SHOTS")) {
    // Bring the residence address forward through the tabs that hold it.
    for (QWidget* w = city; w; w = w->parentWidget())
      if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
        if (tabs->indexOf(w) >= 0) tabs->setCurrentWidget(w);
    QApplication::processEvents();
    for (QWidget* w = city; w; w = w->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(W<QLineEdit>("LE1_F_Street"));
    form_->grab().save(qEnvironmentVariable("KVARIS_SHOTS") + "/card_address_tab.png");
  }
  EXPECT_EQ(form_->RecordState(), 1);
  W<QAction>("SB_Post")->trigger();
  EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join("|").toStdString();
  EXPECT_EQ(Stored(0, "F_REGION"), QStringLiteral("ТВЕРСКАЯ"));
  EXPECT_EQ(Stored(0, "F_CITY"), QStringLiteral("ГОРОДОК"));
  EXPECT_EQ(Stored(0, "F_INDEX"), "171100");
  // The readers are local to this test, so the view is detached from them before they are
  // destroyed.
  view_->SetKladr(nullptr);
}

TEST_F(PersonCardTabs, UnloadTabListsThePacksOfThePersonsDocument) {
  // A single unload record belonging to the second person: pack 7, dated 2008-03-14, document
  // АНКТ, number 3 in the pack, information type 1.
  TDbTable& exp = db_.T("Dbf_ExpPack");
  exp.Append();
  exp.SetString("UNIQLEV1", QString::number(persons_[1]));
  exp.SetString("InfoYear", "2008");
  exp.SetString("DOCTYPE", QStringLiteral("АНКТ"));
  exp.SetString("PACKNUM", "7");
  exp.SetString("NUMINPACK", "3");
  exp.SetString("INFOTYPE", "1");
  exp.SetDate("DATE", QDate(2008, 3, 14));
  exp.Post();
  GoToPerson(0);
  auto* grid = W<QTableWidget>("DBG_UnLoad");
  // The first person has no pack, so the grid is empty.
  EXPECT_EQ(grid->rowCount(), 0);
  GoToPerson(1);
  ASSERT_EQ(grid->rowCount(), 1);
  // The columns are pack number, date as dd.MM.yyyy, document type, then number in the pack.
  EXPECT_EQ(grid->item(0, 0)->text(), "7");
  EXPECT_EQ(grid->item(0, 1)->text(), "14.03.2008");
  EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("АНКТ"));
  EXPECT_EQ(grid->item(0, 3)->text(), "3");
  auto* info = W<QListWidget>("LB0_InfoType");
  ASSERT_GE(info->count(), 2);
  for (int i = 0; i < info->count(); ++i)
    EXPECT_EQ(info->item(i)->checkState() == Qt::Checked, info->item(i)->data(Qt::UserRole).toInt() == 1) << i;
  GoToPerson(0);
  // Moving back to the first person empties the grid again, so rows do not remain from the
  // previous person.
  EXPECT_EQ(grid->rowCount(), 0);

  if (!qEnvironmentVariableIsEmpty("KVARIS_SCREENSHOTS")) {
    GoToPerson(1);
    Find<QTabWidget>(form_.get(), "PC_PFRData")->setCurrentWidget(form_->TabPage("TS_UnLoad"));
    form_->grab().save(qEnvironmentVariable("KVARIS_SCREENSHOTS") + "/main_unload.png");
  }
}

}  // namespace

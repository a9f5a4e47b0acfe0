// The work periods inside the real main window: the tab edits the working
// copy of the person shown, the card goes into editing first, the save
// writes the periods (and refuses an overlap), Undo and leaving the person
// without saving drop them, and kvaris-cli shows what the window saved.
#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "dues/stage_editor.h"
#include "dues/stage_store.h"
#include "storage/data_box.h"
#include "support/cli_runner.h"
#include "support/temp_database.h"
#include "ui/codes/code_lookup.h"
#include "ui/common/qt_user_io.h"
#include "ui/main/main_form.h"
#include "ui/main/person_list_model.h"
#include "ui/person/person_card_view.h"
#include "ui/ui_test_support.h"

namespace {

// Types a text into a field of the entry window and leaves it with Enter.
void Type(QWidget* dialog, const char* name, const QString& text) {
  // The field is found by object name under the dialog. A missing or disabled field ends only this
  // helper through ASSERT, and the caller goes on. Select-all plus Delete empties the field
  // through key events. The text is then inserted directly, which takes Cyrillic as well as Latin
  // characters.
  auto* e = Find<QLineEdit>(dialog, QString::fromLatin1(name));
  ASSERT_NE(e, nullptr) << name;
  ASSERT_TRUE(e->isEnabled()) << name;
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  e->insert(text);
  QTest::keyClick(e, Qt::Key_Return);
}

// Sends a real left-button click to the button found by object name, so its clicked signal fires
// as it would for a user.
void Click(QWidget* dialog, const char* button) {
  QTest::mouseClick(Find<QPushButton>(dialog, QString::fromLatin1(button)), Qt::LeftButton);
}

// "Сохранить"; a window that stays open fails the test with its messages.
void Save(QWidget* d) {
  // An accepted entry window closes. A window still visible after the click was refused, so its
  // RE_Error text is reported. The Cancel click then ends the modal loop, so the caller's trigger
  // can return.
  Click(d, "BB_Save");
  if (d->isVisible()) {
    ADD_FAILURE() << "not saved: " << Find<QTextEdit>(d, "RE_Error")->toPlainText().toStdString();
    Click(d, "BB_Cancel");
  }
}

// Builds a database with two named persons, opens the real main form on the first one and shows
// its work-period tab.
class StageInMainWindow : public ::testing::Test {
protected:
  // pin_ is declared before db_ and form_, so the clock is fixed at 15.06.2010 before either of
  // them is constructed.
  StageInMainWindow() : pin_(QDate(2010, 6, 15)) {}
  void SetUp() override {
    // Mode 5 and year 2005 are the same ones that Stored and the command-line call read back with.
    db_.Box().SetWorkMode(5);
    db_.Box().SetReportYear(2005);
    db_.Box().Cfg().CheckCross = 2;
    // AddPersons returns the new ids. Each one is located by UNIQNUM and given the number and
    // surname at the same index of the two arrays.
    persons_ = db_.AddPersons(2);
    const char* numbers[] = {"11223344595", "12345678964"};
    const QString names[] = {QStringLiteral("ИВАНОВ"), QStringLiteral("ПЕТРОВ")};
    TDbTable& p = db_.T("Dbf_PersInfo");
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(p.Locate("UNIQNUM", QVariant(persons_[i])));
      p.Edit();
      p.SetString("PFNUM", numbers[i]);
      p.SetString("FAM", names[i]);
      p.SetString("NAME1", QStringLiteral("ИВАН"));
      p.SetString("NAME2", QStringLiteral("ИВАНОВИЧ"));
      p.Post();
    }
    qtIo_.SetParentWindow(nullptr);
    form_ = std::make_unique<TMainForm>(db_.Box(), qtIo_);
    form_->FirstRun();
    view_ = new TPersonCardView(*form_);
    form_->resize(1100, 720);
    form_->show();
    // Guards that the form took year 2005 from the box; otherwise the stored counts and the
    // command line would look at another year.
    ASSERT_EQ(form_->ReportYear(), 2005);
    // The person comes first and the tab second, so Grid and the stage actions act on person 0's
    // periods.
    GoToPerson(0);
    Tabs()->setCurrentWidget(form_->TabPage("TS_Stage"));
  }

  QTabWidget* Tabs() { return Find<QTabWidget>(form_.get(), "PC_PFRData"); }
  QTableView* Grid() { return Find<QTableView>(form_.get(), "DBG_Stage"); }
  QAction* Action(const char* name) { return Find<QAction>(form_.get(), QString::fromLatin1(name)); }
  qint64 Current() { return db_.Box().CurrentPerson(); }
  // Walks the list rows until the box's current person matches, so no row order is assumed. FAIL
  // ends only this helper.
  void GoToPerson(int i) {
    for (int row = 0; row < form_->ListModel().rowCount(); ++row) {
      form_->SetCurrentRow(row);
      if (Current() == persons_[i]) return;
    }
    FAIL() << "person " << i << " not in the list";
  }
  // Counts the rows in storage, not in the working copy, for mode 5 and year 2005.
  size_t Stored(int i) { return StageStore::Load(db_.Box(), persons_[i], 2005, 5).size(); }

  // A main period on the proposed begin, ending on end.
  void AddMain(const QString& end) {
    // The entry window runs modally and trigger returns only after it closes. The dialog handler
    // must therefore be armed first, and its timer fires inside the dialog's own loop. The begin
    // date is left as proposed.
    OnNextModal([end](QWidget* d) {
      Type(d, "DE_PER_END", end);
      Save(d);
    });
    Action("MI_InsStage")->trigger();
  }

  TClockPin pin_;
  TTempDatabase db_{0, QStringLiteral(KVARIS_VERSION)};
  QList<qint64> persons_;
  TQtUserIo qtIo_;
  std::unique_ptr<TMainForm> form_;
  TPersonCardView* view_ = nullptr;
};

TEST_F(StageInMainWindow, APeriodAddedPutsTheCardIntoEditingAndIsSavedAndShownByTheCommandLine) {
  // RecordState is 0 while the card is only shown and 1 while it is being edited.
  ASSERT_EQ(form_->RecordState(), 0);
  AddMain("30062005");
  ASSERT_EQ(Grid()->model()->rowCount(), 1);
  EXPECT_EQ(form_->RecordState(), 1) << "the card is being edited";
  EXPECT_TRUE(form_->Modified());
  EXPECT_EQ(Stored(0), 0u) << "nothing is written before the save";

  // SB_Post saves the whole card; the store then holds the period and the card leaves editing.
  Action("SB_Post")->trigger();
  EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join("|").toStdString();
  EXPECT_EQ(form_->RecordState(), 0);
  ASSERT_EQ(Stored(0), 1u);
  EXPECT_EQ(Current(), persons_[0]);
  EXPECT_EQ(Grid()->model()->rowCount(), 1) << "the saved period stays on show";

  // The totals tab of the window and the command line agree.
  QWidget* calc = form_->TabPage("TS_StageCalc");
  // 01.01.2005 to 30.06.2005 is six whole months, so the totals field reads "6".
  const QString months = Find<QLineEdit>(calc, "IE8_TotalStageM")->text();
  EXPECT_EQ(months, "6");
  // The command line gets the temporary database's ini and base folder, so it reads the files the
  // window has just written.
  const TCliResult r = RunCli({"--ini", db_.ProgramFolder() + "KVARIS.INI", "--base", db_.BaseFolder(), "--json",
                               "person", "show", QString::number(persons_[0]), "--mode", "5", "--year", "2005"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject shown = QJsonDocument::fromJson(r.out.toUtf8()).object();
  const QJsonArray stage = shown["stage"].toArray();
  ASSERT_EQ(stage.size(), 1) << r.out.toStdString();
  // The command line shows dates as dd.MM.yyyy, while the working copy keeps them as yyyymmdd
  // integers.
  EXPECT_EQ(stage[0].toObject()["PER_BEGIN"].toString(), "01.01.2005");
  EXPECT_EQ(stage[0].toObject()["PER_END"].toString(), "30.06.2005");
  const QJsonObject total = shown["stageTotals"].toArray()[0].toObject();
  EXPECT_EQ(total["months"].toInt(), months.toInt());
}

TEST_F(StageInMainWindow, UndoAndCancelLoseNothingStoredAndKeepNothingNew) {
  AddMain("30062005");
  Action("SB_Post")->trigger();
  ASSERT_EQ(Stored(0), 1u);

  // A cancelled entry changes nothing and leaves the card unmodified.
  Grid()->selectRow(0);
  // The end is changed and the window is then cancelled, so the edit must not reach the working
  // copy.
  OnNextModal([](QWidget* d) {
    Type(d, "DE_PER_END", "31032005");
    Click(d, "BB_Cancel");
  });
  QTest::mouseClick(Find<QPushButton>(form_.get(), "BB2_EditStage"), Qt::LeftButton);
  // The end is still 30.06.2005, here held as the integer 20050630.
  EXPECT_EQ(db_.Box().MemStage().Row(0).perEnd, 20050630);
  EXPECT_FALSE(form_->Modified());

  // A second period and the first one deleted, then undone: as stored.
  AddMain("31122005");
  // The queued answer "yes" confirms the delete prompt. A deleted row stays in the working copy
  // with its deleted flag set.
  db_.Io().answers = {true};
  Grid()->selectRow(0);
  QTest::mouseClick(Find<QPushButton>(form_.get(), "BB2_DelStage"), Qt::LeftButton);
  ASSERT_TRUE(db_.Box().MemStage().Row(0).deleted);
  // Undo drops both the unsaved second period and the deletion: one row is left, not deleted, and
  // it matches the stored one.
  Action("SB_Undo")->trigger();
  EXPECT_EQ(form_->RecordState(), 0);
  ASSERT_EQ(Grid()->model()->rowCount(), 1);
  EXPECT_FALSE(db_.Box().MemStage().Row(0).deleted);
  const auto stored = StageStore::Load(db_.Box(), persons_[0], 2005, 5);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].perEnd, 20050630);
}

TEST_F(StageInMainWindow, LeavingThePersonAsksAboutAChangedPeriod) {
  // An answer of "no" to the save question stores nothing; "yes" stores the one period.
  const struct {
    bool answer;
    size_t stored;
  } cases[] = {{false, 0}, {true, 1}};
  for (const auto& c : cases) {
    GoToPerson(0);
    AddMain("30062005");
    // Old messages are cleared so that only this case's question is checked. The single queued
    // answer is used by that question.
    db_.Io().messages.clear();
    db_.Io().answers = {c.answer};
    GoToPerson(1);
    EXPECT_TRUE(db_.Io().Texts().contains(QStringLiteral("Сохранить изменения ?"))) << c.answer;
    EXPECT_EQ(Stored(0), c.stored) << c.answer;
    EXPECT_EQ(Stored(1), 0u);
    EXPECT_EQ(form_->RecordState(), 0);
    // Whatever the answer, the form ends outside editing and shows person 1, who has no periods.
    EXPECT_EQ(Grid()->model()->rowCount(), 0) << "the other person's periods are on show";
  }
}

TEST_F(StageInMainWindow, ChangingModeOrYearAsksAboutAChangedPeriodFirst) {
  const struct {
    const char* name;
    std::function<void(TMainForm&)> leave;
  } cases[] = {{"mode", [](TMainForm& f) { f.SwitchMode(1); }}, {"year", [](TMainForm& f) { f.ChooseYear(2006); }}};
  for (const auto& c : cases) {
    // The previous case left the form in another mode or year, so both are reset and the stage tab
    // is shown again before the entry.
    form_->SwitchMode(5);
    form_->ChooseYear(2005);
    GoToPerson(0);
    Tabs()->setCurrentWidget(form_->TabPage("TS_Stage"));
    AddMain("31012005");
    db_.Io().messages.clear();
    db_.Io().answers = {true};
    c.leave(*form_);
    EXPECT_TRUE(db_.Io().Texts().contains(QStringLiteral("Сохранить изменения ?"))) << c.name;
    EXPECT_EQ(Stored(0), 1u) << c.name << ": saved in the year and mode it was typed in";
    // Clear for the next case.
    form_->SwitchMode(5);
    form_->ChooseYear(2005);
    GoToPerson(0);
    db_.Io().answers = {true};
    Grid()->selectRow(0);
    QTest::mouseClick(Find<QPushButton>(form_.get(), "BB2_DelStage"), Qt::LeftButton);
    Action("SB_Post")->trigger();
    ASSERT_EQ(Stored(0), 0u);
  }
}

TEST_F(StageInMainWindow, TheEntryWindowOffersTheCodesValidForThePeriod) {
  // Both codes begin in 1990. РКС has no end date; МКС ends 31.12.2001, before the 2005 period
  // that is proposed.
  for (const auto& [code, end] : {std::pair{QStringLiteral("РКС"), QDate()}, std::pair{QStringLiteral("МКС"), QDate(2001, 12, 31)}}) {
    TDbTable& t = db_.T("Dbf_CLTerr");
    t.Append();
    t.SetString("ST_CODE", code);
    t.SetDate("D_BEGIN", QDate(1990, 1, 1));
    t.SetDate("D_END", end);
    t.SetString("NAME", QStringLiteral("Районы Крайнего Севера"));
    t.Post();
  }
  // -1 shows that the dialog handler never ran.
  int offered = -1;
  QString picked;
  OnNextModal([&](QWidget* d) {
    auto* edit = Find<QLineEdit>(d, "LE_TER_COND");
    TCodeLookup* look = TCodeLookup::Of(edit);
    ASSERT_NE(look, nullptr);
    offered = look->Count();
    // The arrow button opens the whole list; Enter takes the entry.
    edit->setFocus();
    // The arrow action opens the full list. Row 0 is chosen, and Enter puts it into the field.
    Find<QAction>(d, "DA_LE_TER_COND")->trigger();
    ASSERT_TRUE(look->Popup()->isVisible());
    look->Popup()->setCurrentIndex(look->Popup()->model()->index(0, 0));
    QTest::keyClick(look->Popup(), Qt::Key_Return);
    picked = edit->text();
    Save(d);
  });
  Action("MI_InsStage")->trigger();
  EXPECT_EQ(offered, 1) << "the code ended in 2001 is not offered for 2005";
  EXPECT_EQ(picked, QStringLiteral("РКС"));
  ASSERT_EQ(Grid()->model()->rowCount(), 1);
  EXPECT_EQ(db_.Box().MemStage().Row(0).terCond, QStringLiteral("РКС"));
}

TEST_F(StageInMainWindow, AnOverlapStopsTheSaveOnThePeriodTab) {
  AddMain("30062005");
  // The next one is proposed from 01.07; moved back a day it shares 30.06.
  OnNextModal([](QWidget* d) {
    Type(d, "DE_PER_BEGIN", "30062005");
    Save(d);
  });
  Action("MI_InsStage")->trigger();
  ASSERT_EQ(Grid()->model()->rowCount(), 2);
  // Saving from another tab shows that the refusal brings the stage tab forward again.
  Tabs()->setCurrentWidget(form_->TabPage("TS_Vznos"));
  db_.Io().messages.clear();
  Action("SB_Post")->trigger();
  // The overlap is the only error. The card stays in editing and nothing is written to storage.
  EXPECT_EQ(db_.Io().Texts("error"), QStringList{TStageEditor::kOverlap});
  EXPECT_EQ(Tabs()->currentWidget()->objectName(), "TS_Stage");
  EXPECT_EQ(form_->RecordState(), 1);
  EXPECT_EQ(Stored(0), 0u);

  // Screenshots are taken only when KVARIS_SCREENSHOTS names a folder. qWait(0) lets the resize be
  // laid out before the grab.
  if (!qEnvironmentVariableIsEmpty("KVARIS_SCREENSHOTS")) {
    const QString dir = qEnvironmentVariable("KVARIS_SCREENSHOTS");
    form_->resize(1280, 760);
    QTest::qWait(0);
    form_->grab().save(dir + "/main_stage.png");
    Tabs()->setCurrentWidget(form_->TabPage("TS_Vznos"));
    form_->grab().save(dir + "/main_vznos.png");
  }
}

}  // namespace

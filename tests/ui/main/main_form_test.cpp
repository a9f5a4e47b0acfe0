/*
 * Checks the main window over a temporary database of three persons, with the clock pinned to 15
 * June 2010. Each test gets a freshly opened window from the fixture. It drives the window through
 * menu actions, combo boxes and key presses. It then checks three things: the widgets found by
 * object name, the state kept in the database box (work mode, report year, highlight marks, sort
 * order), and the texts the test user io collected. Close and Open rebuild the window over the
 * same database, so stored state can be checked after a restart.
 */
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "storage/data_box.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"
#include "ui/main/main_form.h"
#include "ui/main/person_list_model.h"
#include "ui/main/print_commands.h"
#include "ui/person/person_card_view.h"
#include "ui/ui_test_support.h"
#include "workspace/work_mode_view.h"

namespace {

// A main window over a temporary database, on a fixed date so that every
// year of the lists is known.
class MainFormTest : public ::testing::Test {
protected:
  // Members are built in declaration order, so the clock is pinned before the database is made,
  // and the form is destroyed before the database it reads. The person count defaults to three;
  // the screenshot fixture passes zero and fills its own rows.
  explicit MainFormTest(int persons = 3) : pin_(QDate(2010, 6, 15)), db_(persons) {}
  void SetUp() override { Open(); }

  void Open() {
    // FirstRun runs before the window is shown, and every test starts from what the window looks
    // like right after it.
    form_ = std::make_unique<TMainForm>(db_.Box(), db_.Io());
    form_->FirstRun();
    form_->show();
    form_->activateWindow();
    (void)QTest::qWaitForWindowActive(form_.get());
  }
  void Close() {
    // Only the window goes; the database and its tables stay, so a later Open reads whatever the
    // window stored.
    form_.reset();
  }

  QTableView* List() { return Find<QTableView>(form_.get(), "DBG_FIO"); }
  QString CountLabel() { return Find<QLabel>(form_.get(), "L_CountRec")->text(); }
  // Returns the object names of the pages whose tabs are visible, in tab order, so it compares
  // directly with a mode's expected tab list.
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

// With no saved mode the window takes mode 5, which sits first in the mode combo box: combo
// positions do not follow mode numbers.
TEST_F(MainFormTest, OpensInIndividualInformationModeWhenNoModeWasSaved) {
  EXPECT_EQ(form_->WorkMode(), 5);
  EXPECT_EQ(Find<QComboBox>(form_.get(), "CB_WorkMode")->currentIndex(), 0);
  EXPECT_EQ(VisibleTabs(), (QStringList{"TS_IndSved", "TS_Stage", "TS_Vznos", "TS_UnLoad"}));
  EXPECT_TRUE(Action("MM_Individual")->isChecked());
  EXPECT_EQ(CountLabel(), "Всего 3 человека");
  EXPECT_EQ(form_->windowTitle().left(TMainForm::kCaption.size()), TMainForm::kCaption);
}

// One mode switch: the menu item to trigger, the mode number it must set, that mode's position in
// CB_WorkMode, and the first and last year CB_Year must then offer.
struct TModeSwitch {
  QString menuItem;
  int mode;
  int comboPos;
  int firstYear, lastYear;
};

// Positions and numbers differ (mode 4 is at combo position 5, mode 6 at position 4). The last
// case goes back to mode 5, leaving the window as it opened.
TEST_F(MainFormTest, ModeMenuItemsSwitchTabsYearsAndMarks) {
  const std::vector<TModeSwitch> cases = {{"MM_Anketa", 1, 1, 2002, 2010},     {"MM_Obmen", 2, 2, 2002, 2010},
                                          {"MM_Duble", 3, 3, 2002, 2010},      {"MM_OldIndSved", 4, 5, 1996, 2001},
                                          {"MM_OldStage", 6, 4, 2002, 2010},   {"MM_DeclAddPay", 7, 6, 2008, 2010},
                                          {"MM_AddPaysRegistry", 8, 7, 2008, 2010}, {"MM_Individual", 5, 0, 2002, 2010}};
  auto* years = Find<QComboBox>(form_.get(), "CB_Year");
  for (const TModeSwitch& c : cases) {
    int signalled = 0;
    // The slot writes to a variable local to this pass. It is disconnected right after the trigger
    // so it never outlives that variable, and each pass sees only its own signal.
    auto conn = QObject::connect(form_.get(), &TMainForm::ModeChanged, [&](int m) { signalled = m; });
    Action(c.menuItem)->trigger();
    QObject::disconnect(conn);
    EXPECT_EQ(form_->WorkMode(), c.mode) << c.menuItem.toStdString();
    EXPECT_EQ(signalled, c.mode);
    EXPECT_EQ(db_.Box().WorkMode(), c.mode);
    EXPECT_EQ(Find<QComboBox>(form_.get(), "CB_WorkMode")->currentIndex(), c.comboPos);
    EXPECT_EQ(VisibleTabs(), Workspace::TabsOf(c.mode)) << c.menuItem.toStdString();
    // Exactly one of the eight mode actions is checked: the one of the mode just chosen.
    for (int m = 1; m <= 8; ++m) EXPECT_EQ(Action(Workspace::ModeView(m).menuItem)->isChecked(), m == c.mode);
    // Years end at the pinned year 2010 in most modes. Mode 4 offers 1996 to 2001, and modes 7 and
    // 8 start at 2008.
    EXPECT_EQ(years->itemText(0).toInt(), c.firstYear);
    EXPECT_EQ(years->itemText(years->count() - 1).toInt(), c.lastYear);
    EXPECT_EQ(Action("MM_VedDue")->isEnabled(), false);  // no statement window in the program yet
  }
}

TEST_F(MainFormTest, ChoosingTheModeInTheComboBoxAndTheYearRebuildsTheMarks) {
  // The first person complete for ADV-1 in 2008 only.
  TDbTable& p = db_.T("Dbf_PersInfo");
  // Clearing the completeness set of the first record makes its mark read "НД" in mode 1.
  p.First();
  p.Edit();
  p.SetString("FULLINFSET", "");
  p.Post();
  auto* modes = Find<QComboBox>(form_.get(), "CB_WorkMode");
  // setCurrentIndex does not emit activated, so the test emits it by hand, as a user's choice
  // would.
  modes->setCurrentIndex(1);
  emit modes->activated(1);
  EXPECT_EQ(form_->WorkMode(), 1);
  EXPECT_EQ(form_->ListModel().List().Row(0).flags, "НД");

  auto* years = Find<QComboBox>(form_.get(), "CB_Year");
  const int i2008 = years->findText("2008");
  // findText gives -1 when 2008 is not offered, and the index would then be meaningless.
  ASSERT_GE(i2008, 0);
  years->setCurrentIndex(i2008);
  emit years->activated(i2008);
  EXPECT_EQ(db_.Box().ReportYear(), 2008);
}

TEST_F(MainFormTest, YearChangeInTheStageModeWarnsFirst) {
  // In mode 6 the year still changes the report year, but only after the warning.
  Action("MM_OldStage")->trigger();
  form_->ChooseYear(2005);
  EXPECT_EQ(db_.Io().Texts("warning"),
            QStringList{"Сведения в данном режиме не зависят от выбора года.\r\nОт выбора года зависит только "
                        "информация о выгрузке."});
  EXPECT_EQ(db_.Box().ReportYear(), 2005);
}

TEST_F(MainFormTest, SelectionCountBesideThePersonCount) {
  auto* selected = Find<QLabel>(form_.get(), "L_CountSel");
  EXPECT_TRUE(selected->isHidden());
  EXPECT_FALSE(Action("PM_UnSelectAll")->isEnabled());
  // PM_SelectOne selects the current row and moves on, so two triggers from row 0 select rows 0
  // and 1.
  form_->SetCurrentRow(0);
  Action("PM_SelectOne")->trigger();
  Action("PM_SelectOne")->trigger();
  EXPECT_EQ(form_->SelectedRows(), (QList<int>{0, 1}));
  EXPECT_EQ(selected->text(), "(выбрано: 2)");
  EXPECT_TRUE(Action("PM_UnSelectAll")->isEnabled());
  Action("PM_SelectAll")->trigger();
  EXPECT_EQ(selected->text(), "(выбрано: 3)");
  // Unselecting hides the selection label again, and the person count beside it is untouched.
  Action("PM_UnSelectAll")->trigger();
  EXPECT_TRUE(selected->isHidden());
  EXPECT_EQ(CountLabel(), "Всего 3 человека");
}

TEST_F(MainFormTest, SelectionAndHighlightAreKeptApart) {
  form_->SetCurrentRow(1);
  // Marking goes to the box's marks, not to the selection. The current row moves from 1 to 2, and
  // row 1 shows the highlight role.
  Action("MI_MarkOne")->trigger();
  EXPECT_TRUE(form_->SelectedRows().isEmpty());
  EXPECT_EQ(db_.Box().Marks().Items().size(), 1u);
  EXPECT_EQ(form_->CurrentRow(), 2);  // moved on
  EXPECT_TRUE(form_->ListModel().data(form_->ListModel().index(1, 0), TPersonListModel::kHighlightRole).toBool());
  // Selecting and unselecting everything leaves the one mark in place; only MI_UnMarkAll clears
  // it.
  Action("PM_SelectAll")->trigger();
  Action("PM_UnSelectAll")->trigger();
  EXPECT_EQ(db_.Box().Marks().Items().size(), 1u);
  Action("MI_UnMarkAll")->trigger();
  EXPECT_TRUE(db_.Box().Marks().Items().empty());
}

TEST_F(MainFormTest, HighlightMarksSurviveARestart) {
  form_->SetCurrentRow(2);
  Action("MI_MarkOne")->trigger();
  // The mark is matched by the person's uniqNum, which stays the same across a reopen where row
  // positions could change.
  const qint64 marked = form_->ListModel().List().Row(2).uniqNum;
  // The window is closed before the database reopens, so no window holds the old tables.
  Close();
  db_.Reopen();
  Open();
  ASSERT_EQ(db_.Box().Marks().Items().size(), 1u);
  EXPECT_EQ(db_.Box().Marks().Items()[0].uniqNum, marked);
  EXPECT_TRUE(form_->ListModel().data(form_->ListModel().index(2, 0), TPersonListModel::kHighlightRole).toBool());
  EXPECT_FALSE(form_->ListModel().data(form_->ListModel().index(0, 0), TPersonListModel::kHighlightRole).toBool());
}

TEST_F(MainFormTest, QuickSearchByTypingIntoTheList) {
  TDbTable& p = db_.T("Dbf_PersInfo");
  // The three new surnames starting with "П" sort before the fixture's ФАМИЛИЯ rows.
  for (const char* fam : {"ПЕТРОВ", "ПЕТРОВСКИЙ", "СИДОРОВ"}) {
    p.Append();
    p.SetString("FAM", QString::fromUtf8(fam));
    p.SetString("NAME1", "ИВАН");
    p.Post();
  }
  // Appended rows reach the list only after a rebuild.
  form_->RebuildList();
  form_->SetCurrentRow(0);
  QTableView* list = List();
  list->setFocus();
  // A letter typed into the list opens the search edit in upper case and jumps to the first
  // surname starting with it: ПЕТРОВ comes before ПЕТРОВСКИЙ.
  TypeText(list, "п");
  auto* edit = Find<QLineEdit>(form_.get(), "ED_QuickSearch");
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->text(), "П");
  EXPECT_EQ(form_->ListModel().List().Row(form_->CurrentRow()).fam, "ПЕТРОВ");
  // Narrowing to "ПЕТРОВС" passes ПЕТРОВ and lands on ПЕТРОВСКИЙ.
  TypeText(edit, "етровс");
  EXPECT_EQ(edit->text(), "ПЕТРОВС");
  EXPECT_EQ(form_->ListModel().List().Row(form_->CurrentRow()).fam, "ПЕТРОВСКИЙ");
  // The person table follows the list.
  EXPECT_EQ(db_.T("Dbf_PersInfo").GetString("FAM"), "ПЕТРОВСКИЙ");
  // A digit or a Latin letter is refused with a beep.
  const int beeps = db_.Io().beeps;
  // Each of the two refused keys beeps once, so the counter grows by two and the text stays.
  TypeText(edit, "x1");
  EXPECT_EQ(edit->text(), "ПЕТРОВС");
  EXPECT_EQ(db_.Io().beeps, beeps + 2);
  // Nothing at or after the text: a beep, the list stays.
  TypeText(edit, "Я");
  EXPECT_EQ(db_.Io().beeps, beeps + 3);
  // Escape hides the edit and gives the focus back to the list.
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_TRUE(list->hasFocus());
  EXPECT_FALSE(edit->isVisible());
}

TEST_F(MainFormTest, SortOrderMenuReordersAndIsRemembered) {
  // Starting from order 0 makes MI_Sort2 a real change that has to be stored.
  db_.Box().Cfg().ViewSortOrder = 0;
  TDbTable& p = db_.T("Dbf_PersInfo");
  // Clock numbers in the reverse of the surnames.
  int clock = 3;
  // Walking from the first record, the persons get clock numbers 3, 2, 1.
  for (p.First(); !p.Eof(); p.Next()) {
    p.Edit();
    p.SetNumber("CLOCKNUM", clock--);
    p.Post();
  }
  // After MI_Sort2, ФАМИЛИЯ3 is on top; MI_Sort0 brings ФАМИЛИЯ1 back first.
  Action("MI_Sort2")->trigger();
  EXPECT_EQ(db_.Box().Cfg().ViewSortOrder, 2);
  EXPECT_TRUE(Action("MI_Sort2")->isChecked());
  EXPECT_EQ(form_->ListModel().List().Row(0).fam, "ФАМИЛИЯ3");
  Action("MI_Sort0")->trigger();
  EXPECT_EQ(form_->ListModel().List().Row(0).fam, "ФАМИЛИЯ1");
}

TEST_F(MainFormTest, CommandsOfWindowsNotInTheProgramStayVisibleAndDisabled) {
  // None of these commands has a handler yet, so each must be present and visible but disabled.
  for (const char* name : {"MM_Packs", "TB_Packs", "MM_SetFiltr", "MM_Find", "MM_Import", "MM_Reindex"}) {
    QAction* a = Action(name);
    ASSERT_NE(a, nullptr) << name;
    EXPECT_TRUE(a->isVisible()) << name;
    EXPECT_FALSE(a->isEnabled()) << name;
  }
  int opened = 0;
  // Registering a handler for MM_Packs also enables the toolbar's TB_Packs, and triggering the
  // toolbar action runs the same handler.
  form_->SetCommand("MM_Packs", [&] { ++opened; });
  EXPECT_TRUE(Action("MM_Packs")->isEnabled());
  EXPECT_TRUE(Action("TB_Packs")->isEnabled());
  Action("TB_Packs")->trigger();
  EXPECT_EQ(opened, 1);
  // While a record is edited, the packs are out of reach.
  form_->SetRecordState(1);
  EXPECT_FALSE(Action("MM_Packs")->isEnabled());
  EXPECT_EQ(form_->StatusText(), "Редактирование записи");
  // In edit state MM_Insert has no shortcut.
  EXPECT_TRUE(Action("MM_Insert")->shortcut().isEmpty());
}

// The menu names the keys as the keyboard does; both Enter keys work.
TEST_F(MainFormTest, MenuShowsEnterAndCtrlEnterAndBothEnterKeysWork) {
  // MM_Post is checked in both record states: its keys must not depend on the state.
  const struct {
    const char* command;
    const char* shown;
    int state;
  } cases[] = {{"MM_Edit", "Enter", 0}, {"MM_Post", "Ctrl+Enter", 1}, {"MM_Post", "Ctrl+Enter", 0}};
  for (const auto& c : cases) {
    form_->SetRecordState(c.state);
    const QList<QKeySequence> keys = Action(c.command)->shortcuts();
    ASSERT_FALSE(keys.isEmpty()) << c.command;
    EXPECT_EQ(keys.first().toString(QKeySequence::NativeText), QString::fromLatin1(c.shown)) << c.command;
    // Qt names the keypad key "Enter" and the main one "Return", so "Ctrl+Enter" becomes
    // "Ctrl+Return" for the second shortcut each action must carry.
    const QString ret = QString::fromLatin1(c.shown).replace("Enter", "Return");
    EXPECT_TRUE(keys.contains(QKeySequence(ret))) << c.command << " also on the main Return key";
  }
  form_->SetRecordState(0);
  int edits = 0;
  form_->SetCommand("MM_Edit", [&] { ++edits; });
  List()->setFocus();
  // One press of each Enter key on the list runs MM_Edit's handler, two calls in all.
  QTest::keyClick(List(), Qt::Key_Return);
  QTest::keyClick(List(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(edits, 2);
}

TEST_F(MainFormTest, DeletingSelectedWithNothingSelectedOnlyWarns) {
  // With nothing selected, nothing is asked and nothing is deleted: one warning, three persons
  // still.
  Action("MM_DeleteAll")->trigger();
  EXPECT_EQ(db_.Io().Texts("warning"), QStringList{"Нет выбранных записей!"});
  EXPECT_EQ(CountLabel(), "Всего 3 человека");
}

TEST_F(MainFormTest, DeletingSelectedPersonsRefreshesTheList) {
  form_->SetCurrentRow(0);
  Action("PM_SelectOne")->trigger();
  // The one queued answer agrees to the deletion question.
  db_.Io().answers = {true};
  Action("MM_DeleteAll")->trigger();
  EXPECT_EQ(CountLabel(), "Всего 2 человека");
  EXPECT_TRUE(form_->SelectedRows().isEmpty());
  // With ФАМИЛИЯ1 deleted, ФАМИЛИЯ2 is now first, and the selection is emptied.
  EXPECT_EQ(form_->ListModel().List().Row(0).fam, "ФАМИЛИЯ2");
}

TEST_F(MainFormTest, BusyHoldsTheCountUntilItEnds) {
  // While busy, a rebuild over five persons still shows three. Ending the busy state shows five,
  // with the plural "человек" instead of "человека".
  form_->SetBusy(1);
  db_.AddPersons(2);
  form_->RebuildList();
  EXPECT_EQ(CountLabel(), "Всего 3 человека");
  form_->SetBusy(0);
  EXPECT_EQ(CountLabel(), "Всего 5 человек");
}

TEST_F(MainFormTest, ProgressIsClampedIntoTheStatusBar) {
  auto* bar = Find<QProgressBar>(form_.get(), "SP_Progress");
  ASSERT_NE(bar, nullptr);
  // Values are clamped to 0..100: 40 stays, -5 shows 0, 250 shows 100.
  for (const auto& [given, shown] : std::vector<std::pair<int, int>>{{40, 40}, {-5, 0}, {250, 100}}) {
    form_->ShowProgress(given);
    EXPECT_EQ(bar->value(), shown) << given;
  }
}

// A filled database for a look at the window.
class MainFormScreenshot : public MainFormTest {
protected:
  // Zero persons, so the count checked at the end is only the 24 rows added here.
  MainFormScreenshot() : MainFormTest(0) {}
};

TEST_F(MainFormScreenshot, FilledDatabase) {
  const char* fams[] = {"ИВАНОВ", "ПЕТРОВА", "СИДОРОВ", "КУЗНЕЦОВА", "СМИРНОВ", "ВАСИЛЬЕВ", "ПОПОВА", "СОКОЛОВ",
                        "МИХАЙЛОВ", "НОВИКОВА", "ФЕДОРОВ", "МОРОЗОВА", "ВОЛКОВ", "АЛЕКСЕЕВ", "ЛЕБЕДЕВА", "СЕМЕНОВ",
                        "ЕГОРОВА", "ПАВЛОВ", "КОЗЛОВ", "СТЕПАНОВА", "НИКОЛАЕВ", "ОРЛОВА", "АНДРЕЕВ", "МАКАРОВ"};
  const char* names[] = {"ИВАН", "МАРИЯ", "ПЕТР", "ЕЛЕНА", "СЕРГЕЙ", "АНДРЕЙ", "ОЛЬГА", "ДМИТРИЙ"};
  TDbTable& p = db_.T("Dbf_PersInfo");
  int n = 0;
  for (const char* f : fams) {
    p.Append();
    p.SetString("FAM", QString::fromUtf8(f));
    p.SetString("NAME1", QString::fromUtf8(names[n % 8]));
    p.SetString("NAME2", n % 2 ? "ПЕТРОВНА" : "СЕРГЕЕВИЧ");
    // Insurance numbers step by 101 and are zero-padded to eleven digits, e.g. n = 2 gives
    // 11223344702.
    p.SetString("PFNUM", QString("%1").arg(11223344500 + n * 101, 11, 10, QChar('0')));
    p.SetNumber("CLOCKNUM", 100 + n);
    p.SetString("OFFICE", n % 3 ? "Бухгалтерия" : "Цех №1");
    // Rows 1, 5, 9 and every fourth after stay without a full completeness set, so the picture
    // shows both kinds of mark.
    if (n % 4 != 1) p.SetString("FULLINFSET", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    p.Post();
    ++n;
  }
  form_->RebuildList();
  form_->SetCurrentRow(4);
  form_->resize(1100, 700);
  QTest::qWait(50);
  // Writes the window's picture to a fixed file under /tmp.
  form_->grab().save("/tmp/kvaris_main.png");
  EXPECT_EQ(CountLabel(), "Всего 24 человека");
}

}  // namespace

TEST_F(MainFormTest, EmptyFormsAndTheCurrentDocumentOpenInThePrintPreview) {
  // The print commands read their templates from this folder.
  db_.Box().Cfg().TemplatePath = QStringLiteral(KVARIS_SOURCE_DIR "/resources/reports/");
  RegisterPrintCommands(*form_, db_.Box());
  // Runs a print command and returns the object name of the modal window it opened. That window is
  // closed from the handler, so the trigger returns.
  const auto previewOf = [&](const char* command) {
    QString seen;
    OnNextModal([&](QWidget* w) {
      seen = w->objectName();
      w->close();
    });
    Action(command)->trigger();
    return seen;
  };
  ASSERT_TRUE(Action("MM_BlankADV1")->isEnabled());
  EXPECT_EQ(previewOf("MM_BlankADV1"), "TPreviewForm");
  EXPECT_EQ(previewOf("MM_BlankSZV41"), "TPreviewForm");
  // The current person's questionnaire, from the list's current row.
  Action("MM_Anketa")->trigger();
  ASSERT_TRUE(Action("MM_PrintIndSv")->isEnabled());
  EXPECT_EQ(previewOf("MM_PrintIndSv"), "TPreviewForm");
  EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join(" | ").toStdString();

  // A missing template is told by name, and nothing opens.
  db_.Box().Cfg().TemplatePath = QStringLiteral("/nonexistent/");
  // Both the template folder and the program folder point nowhere, so no template can be found.
  db_.Box().Cfg().ProgramFolder = QStringLiteral("/nonexistent/");
  Action("MM_BlankADV2")->trigger();
  ASSERT_EQ(db_.Io().Texts("error").size(), 1);
  EXPECT_TRUE(db_.Io().Texts("error").first().startsWith("Не найден шаблон формы:\n"));
}

TEST_F(MainFormTest, AnEmptyFormsPreviewIsTitledWithTheFormsName) {
  db_.Box().Cfg().TemplatePath = QStringLiteral(KVARIS_SOURCE_DIR "/resources/reports/");
  RegisterPrintCommands(*form_, db_.Box());
  // Each preview's title must end with its menu text and carry no "EMP".
  for (const char* command : {"MM_BlankADV1", "MM_BlankSZV42"}) {
    QString title;
    OnNextModal([&](QWidget* w) {
      title = w->windowTitle();
      w->close();
    });
    Action(command)->trigger();
    EXPECT_TRUE(title.endsWith(Action(command)->text())) << title.toStdString();
    EXPECT_FALSE(title.contains("EMP")) << title.toStdString();
  }
}

TEST_F(MainFormTest, NoColumnCaptionOfTheListIsClipped) {
  QHeaderView* header = List()->horizontalHeader();
  // The last column stretches to the edge; the others must hold their caption.
  for (int c = 0; c < List()->model()->columnCount() - 1; ++c) {
    const QString caption = List()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_GT(header->sectionSize(c), header->fontMetrics().horizontalAdvance(caption)) << caption.toStdString();
  }
}

TEST(MainFormSize, FitsALaptopScreenInEveryMode) {
  // A separate database of two persons, with its own window and a person card view made on it.
  TTempDatabase db(2);
  TMainForm form(db.Box(), db.Io());
  new TPersonCardView(form);
  form.FirstRun();
  for (int mode = 1; mode <= 8; ++mode) {
    // Each of the eight modes is checked against a 1366 by 768 screen less the desktop panel: at
    // most 720 high and 1300 wide.
    form.SwitchMode(mode);
    // A 1366×768 screen less the desktop's panel.
    EXPECT_LE(form.minimumSizeHint().height(), 720) << "mode " << mode;
    EXPECT_LE(form.minimumSizeHint().width(), 1300) << "mode " << mode;
  }
}

// The main window acts only on the person it shows. A user chooses a
// person with the mouse, runs something that walks the persons (forming a
// pack, clearing unload marks, auto-correction, packing the tables, a
// filter, a preview, the statement's recalculation, mass corrections, the
// actualisation), and then deletes or edits and saves: the tables must
// show that exactly the chosen person was deleted or changed.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/prepared_report.h"
#include "support/temp_database.h"
#include "ui/common/qt_user_io.h"
#include "ui/common/report_preview.h"
#include "ui/main/main_form.h"
#include "ui/main/main_window_parts.h"
#include "ui/main/person_list_model.h"
#include "ui/packs/packs_form.h"
#include "ui/packs/protocol_form.h"
#include "ui/ui_test_support.h"
#include "workspace/work_mode_view.h"

namespace {

// Short form for UTF-8 literals, used for Cyrillic texts in checks.
QString U(const char* s) { return QString::fromUtf8(s); }

// Closes the protocol window of the next run.
void CloseProtocolOnceOpen() {
  // Arms a one-time handler that presses Close on the next protocol window. It must be armed
  // before the action that opens that window runs.
  OnNextDialogNamed("TProtocolForm", [](QWidget* w) { QTest::mouseClick(Find<QPushButton>(w, "BB_Close"), Qt::LeftButton); });
}

// Every person as stored: UNIQNUM -> the raw bytes of each field.
using TPersons = QMap<qint64, QList<QByteArray>>;

// A valid insurance number made of a person's number: the card checks it
// on every save.
QString PfNumber(int n) {
  // Nine digits, from 100000000 plus the number, so every person number below 900000000 keeps the
  // length.
  const QString digits = QString::number(100000000 + n);
  int sum = 0;
  // Digits are weighted 9 down to 1. For n = 5 the digits are 100000005: 1·9 + 5·1 = 14, giving
  // "10000000514".
  for (int i = 0; i < 9; ++i) sum += digits[i].digitValue() * (9 - i);
  // Taking the sum modulo 101 and then 100 turns a remainder of 100 into "00", so the check always
  // has two digits.
  return digits + QString::number(sum % 101 % 100).rightJustified(2, '0');
}

// Surnames of letters only, in the order of the persons' numbers.
QString Fam(int n) {
  // The 28 letters are in alphabetical order, so for numbers below 784 the surnames sort like the
  // numbers. For example, 3 gives "ФАМИЛИЯАГ".
  const QString letters = QString::fromUtf8("АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЭЮЯ");
  return QString::fromUtf8("ФАМИЛИЯ") + letters[n / letters.size()] + letters[n % letters.size()];
}

class MainWindowView : public ::testing::Test {
protected:
  // Six persons by default; the long-list fixture passes 120.
  explicit MainWindowView(int persons = 6) : pin_(QDate(2010, 6, 15)), db_(persons, QStringLiteral(KVARIS_VERSION)) {}
  void SetUp() override {
    TCfgRec& cfg = db_.Box().Cfg();
    // Settings switched off or cleared so runs and saves go ahead without their extra checks or
    // print forms.
    cfg.CheckADV1OnPFNum = false;
    cfg.MakePrintForms = false;
    cfg.NoEditUnLoaded = 0;
    cfg.TemplatePath = QStringLiteral(KVARIS_REPORTS_DIR) + "/";
    // Every test starts in mode 1 with report year 2010.
    db_.Box().SetWorkMode(1);
    db_.Box().SetReportYear(2010);
    TDbTable& p = db_.T("Dbf_PersInfo");
    // In record order: the keys change under the walk.
    const QString tag = p.Tag();
    // With no index, the walk follows record order; writing the surname and insurance number under
    // an index on those keys would move records during the walk.
    p.SetTag(QString());
    for (p.First(); !p.Eof(); p.Next()) {
      p.Edit();
      // Each person's number gives their surname and insurance number, so a test can predict both
      // from UNIQNUM.
      const int n = int(p.GetInt("UNIQNUM"));
      p.SetString("PFNUM", PfNumber(n));
      p.SetString("FAM", Fam(n));
      p.SetString("NAME1", U("ИВАН"));
      p.SetString("NAME2", U("ПЕТРОВИЧ"));
      p.Post();
    }
    // The index is restored and the cursor set to the first record before the window is built, so
    // the window starts from the usual order.
    p.SetTag(tag);
    p.First();
    main_ = std::make_unique<TMainForm>(db_.Box(), db_.Io());
    // The window parts are attached before FirstRun, so the first run already sees them.
    AttachWindowParts(*main_, db_.Box());
    main_->FirstRun();
    main_->resize(1100, 700);
    main_->show();
    (void)QTest::qWaitForWindowExposed(main_.get());
  }

  // The user is back in the main window once a run's windows are closed.
  void BackToTheWindow() {
    // Returns the focus to the main window after dialogs of a run have held it, so keys sent next
    // reach it.
    main_->activateWindow();
    (void)QTest::qWaitForWindowActive(main_.get());
  }
  QTableView* List() { return Find<QTableView>(main_.get(), "DBG_FIO"); }
  QAction* Action(const char* name) { return Find<QAction>(main_.get(), QString::fromLatin1(name)); }

  void ClickRow(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTableView* list = List();
    // Clicks the surname column of the row, scrolled into view first so its rectangle lies inside
    // the viewport.
    const QModelIndex i = list->model()->index(row, TPersonListModel::kFio);
    list->scrollTo(i);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualRect(i).center());
  }
  qint64 UniqOfRow(int row) { return main_->ListModel().List().Row(row).uniqNum; }
  // Gives 0 when the list has no current row.
  qint64 CurrentUniq() { return main_->CurrentRow() < 0 ? 0 : UniqOfRow(main_->CurrentRow()); }

  // The table read through a cursor of its own.
  TPersons Persons() {
    TPersons out;
    // A second view has its own cursor, so reading the table leaves the window's and data module's
    // cursor where it was.
    auto t = db_.Box().OpenSecondView(QStringLiteral("Dbf_PersInfo"));
    const int uniq = t->FieldIndex("UNIQNUM");
    for (t->First(); !t->Eof(); t->Next()) {
      // Deleted records still in the file are left out, so a deletion shows as a missing key.
      if (t->IsDeleted()) continue;
      QList<QByteArray> fields;
      for (int f = 0; f < t->FieldCount(); ++f) fields << t->GetRaw(f);
      out.insert(t->GetInt(uniq), fields);
    }
    return out;
  }
  // Lists keys changed or removed, in the order of before, then keys that are new. For example,
  // before {1,2,3} and after {1,3 changed,4} give [2,3,4].
  static QList<qint64> Changed(const TPersons& before, const TPersons& after) {
    QList<qint64> keys;
    for (auto it = before.begin(); it != before.end(); ++it)
      if (!after.contains(it.key()) || after.value(it.key()) != it.value()) keys << it.key();
    for (auto it = after.begin(); it != after.end(); ++it)
      if (!before.contains(it.key())) keys << it.key();
    return keys;
  }

  TClockPin pin_;
  TTempDatabase db_;
  std::unique_ptr<TMainForm> main_;
};

// ------------------------------------------------------------ runs

struct TRunCase {
  const char* name;
  std::function<void(MainWindowView&)> run;
};

// The using declarations make the fixture's protected members public, so the free run functions
// can reach them through a cast.
class ViewAfterRun : public MainWindowView, public ::testing::WithParamInterface<TRunCase> {
public:
  using MainWindowView::Action;
  using MainWindowView::ClickRow;
  using MainWindowView::db_;
  using MainWindowView::main_;
};

void FormPack(MainWindowView& t) {
  bool formed = false;
  // The handler arms the protocol closer before it forms the pack, then accepts the packs window.
  OnNextDialogNamed("TPacksForm", [&](QWidget* w) {
    CloseProtocolOnceOpen();
    QTest::mouseClick(Find<QPushButton>(w, "SB_MakePack"), Qt::LeftButton);
    formed = true;
    static_cast<QDialog*>(w)->accept();
  });
  // F9 is tried first. The action is triggered only if the key did not open the packs window.
  QTest::keyClick(static_cast<ViewAfterRun&>(t).main_.get(), Qt::Key_F9);
  if (!formed) static_cast<ViewAfterRun&>(t).Action("MM_Packs")->trigger();
  EXPECT_TRUE(formed);
}

const TRunCase kRuns[] = {
    {"FormingAPack", FormPack},
    {"ReformingAfterClearingTheUnloadMarks",
     [](MainWindowView& t) {
       auto& v = static_cast<ViewAfterRun&>(t);
       FormPack(t);
       // Agrees to clearing the unload marks, so the second pack is formed over the same persons
       // again.
       v.db_.Io().answers = {true};
       v.Action("MM_ClearBoundleInfo")->trigger();
       FormPack(t);
     }},
    {"AutoCorrection",
     [](MainWindowView& t) {
       auto& v = static_cast<ViewAfterRun&>(t);
       // Runs the auto-correction from its dialog's Run button.
       OnNextDialogNamed("TRecoverForm", [](QWidget* w) { QTest::mouseClick(Find<QPushButton>(w, "BB_Run"), Qt::LeftButton); });
       v.Action("MM_CheckIntegrity")->trigger();
     }},
    {"DeletingOtherSelectedPersonsAndPackingTheTables",
     [](MainWindowView& t) {
       auto& v = static_cast<ViewAfterRun&>(t);
       // Persons before the chosen one go: packing renumbers the records.
       const int chosen = v.main_->CurrentRow();
       v.ClickRow(0, Qt::ControlModifier);
       v.ClickRow(chosen, Qt::NoModifier);
       v.db_.Io().answers = {true};
       v.Action("MM_DeleteAll")->trigger();
       v.Action("MM_PackFile")->trigger();
     }},
    {"FilterByConditions",
     [](MainWindowView& t) {
       auto& v = static_cast<ViewAfterRun&>(t);
       // Accepts the filter dialog as it opens.
       OnNextDialogNamed("TFormSetFltr", [](QWidget* w) { QTest::mouseClick(Find<QPushButton>(w, "BB_Ok"), Qt::LeftButton); });
       v.Action("MM_SetFiltr")->trigger();
     }},
    {"Preview",
     [](MainWindowView& t) {
       auto& v = static_cast<ViewAfterRun&>(t);
       // Closes the preview as soon as it opens, so the run ends.
       OnNextDialogNamed("TPreviewForm", [](QWidget* w) { w->close(); });
       v.Action("MM_PrintIndSv")->trigger();
     }},
    {"StatementRecalculation",
     [](MainWindowView& t) {
       auto& v = static_cast<ViewAfterRun&>(t);
       // Switches to the mode of ModeView(5) for the statement. The run switches back to mode 1,
       // so the tests go on in mode 1.
       v.Action(Workspace::ModeView(5).menuItem.toLatin1().constData())->trigger();
       bool shown = false;
       OnNextDialogNamed("TFormVedDue", [&](QWidget* w) {
         Find<QAction>(w, "MI_ReCalcAll")->trigger();
         QTest::mouseClick(Find<QPushButton>(w, "BB_Exit"), Qt::LeftButton);
         shown = true;
       });
       v.Action("MM_VedDue")->trigger();
       EXPECT_TRUE(shown);
       v.Action(Workspace::ModeView(1).menuItem.toLatin1().constData())->trigger();
     }},
    {"MassCorrectionsOfContributionsAndPeriods",
     [](MainWindowView& t) {
       auto& v = static_cast<ViewAfterRun&>(t);
       v.Action(Workspace::ModeView(5).menuItem.toLatin1().constData())->trigger();
       v.db_.Io().answers = {true};
       OnNextDialogNamed("TVznosMassForm", [](QWidget* w) {
         auto* sum = Find<QLineEdit>(w, "ACCUMPART");
         QTest::mouseClick(sum, Qt::LeftButton);
         // The sum is typed with a decimal comma and checked below as "100.50" in the table.
         QTest::keyClicks(sum, "100,50");
         QTest::mouseClick(Find<QPushButton>(w, "BB_Run"), Qt::LeftButton);
       });
       v.Action("MM_ApplyForSelected")->trigger();
       v.db_.Io().answers = {true};
       OnNextDialogNamed("TStgMassForm", [](QWidget* w) {
         QTest::mouseClick(Find<QRadioButton>(w, "RB_Delete"), Qt::LeftButton);
         QTest::mouseClick(Find<QPushButton>(w, "BB_Run"), Qt::LeftButton);
       });
       // N4 opens the mass correction of periods, here with the delete option.
       v.Action("N4")->trigger();
       v.Action(Workspace::ModeView(1).menuItem.toLatin1().constData())->trigger();
       // Every person of the list got the contribution.
       auto dues = v.db_.Box().OpenSecondView(QStringLiteral("Dbf_PersDue"));
       int set = 0;
       for (dues->First(); !dues->Eof(); dues->Next()) set += dues->GetString("ACCUMPART").trimmed() == "100.50" ? 1 : 0;
       // Six records carry the sum: one for each of the six persons.
       EXPECT_EQ(set, 6);
     }},
    {"Actualisation",
     [](MainWindowView& t) {
       auto& v = static_cast<ViewAfterRun&>(t);
       bool shown = false;
       OnNextDialogNamed("TActualizationForm", [&](QWidget* w) {
         QTest::mouseClick(Find<QPushButton>(w, "BB_Gather"), Qt::LeftButton);
         // Gathers the data, then rejects the dialog so nothing is applied.
         static_cast<QDialog*>(w)->reject();
         shown = true;
       });
       v.Action("MM_UpdateFromADV23")->trigger();
       EXPECT_TRUE(shown);
     }},
};

TEST_P(ViewAfterRun, DeleteRemovesThePersonChosenBeforeTheRun) {
  // Row 2 holds the person numbered 3, as the surname check shows.
  ClickRow(2);
  const qint64 chosen = CurrentUniq();
  ASSERT_EQ(Find<QLineEdit>(main_.get(), "LE1_Fam")->text(), Fam(3));
  GetParam().run(*this);
  EXPECT_EQ(CurrentUniq(), chosen) << "the list is back on the chosen person";
  EXPECT_EQ(Find<QLineEdit>(main_.get(), "LE1_Fam")->text(), Fam(3));
  // The data module's cursor must also be back on the chosen person, or the delete would act on
  // another record.
  EXPECT_EQ(db_.T("Dbf_PersInfo").GetInt("UNIQNUM"), chosen) << "and so is the data module";
  const TPersons before = Persons();
  // The queued answer confirms the deletion asked by the Delete key.
  db_.Io().answers = {true};
  BackToTheWindow();
  List()->setFocus();
  QTest::keyClick(List(), Qt::Key_Delete);
  EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join('|').toStdString();
  // Only the chosen person may be gone. The extra output shows the texts, the action's state and
  // the focus when the check fails.
  EXPECT_EQ(Changed(before, Persons()), QList<qint64>{chosen}) << db_.Io().Texts().join('|').toStdString()
      << " enabled=" << Action("MM_Delete")->isEnabled() << " focus=" << List()->hasFocus()
      << " active=" << main_->isActiveWindow();
  EXPECT_FALSE(Persons().contains(chosen));
}

TEST_P(ViewAfterRun, SaveChangesOnlyThePersonChosenBeforeTheRun) {
  ClickRow(2);
  const qint64 chosen = CurrentUniq();
  GetParam().run(*this);
  const TPersons before = Persons();
  BackToTheWindow();
  auto* clock = Find<QLineEdit>(main_.get(), "ME1_ClockNum");
  ASSERT_NE(clock, nullptr);
  QTest::mouseClick(clock, Qt::LeftButton);
  clock->selectAll();
  // The typed number replaces the selected text, and Ctrl+Return posts the record.
  QTest::keyClicks(clock, "4711");
  QTest::keyClick(clock, Qt::Key_Return, Qt::ControlModifier);
  // If the key did not save, the toolbar's post action saves instead, so the record ends in state
  // 0.
  if (main_->RecordState() != 0) Action("SB_Post")->trigger();
  EXPECT_EQ(main_->RecordState(), 0);
  EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join('|').toStdString();
  const TPersons after = Persons();
  ASSERT_EQ(Changed(before, after), QList<qint64>{chosen});
  auto t = db_.Box().OpenSecondView(QStringLiteral("Dbf_PersInfo"));
  // Sought by UNIQNUM through the second view's own index, so the check does not depend on the
  // list.
  t->SetTag(QStringLiteral("UniqNum"));
  ASSERT_TRUE(t->Seek(QVariant(chosen)));
  EXPECT_EQ(t->GetInt("CLOCKNUM"), 4711);
  EXPECT_EQ(t->GetString("FAM").trimmed(), Fam(3));
  EXPECT_EQ(CurrentUniq(), chosen);
}

// Each instance is named by its run's name.
INSTANTIATE_TEST_SUITE_P(Runs, ViewAfterRun, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<TRunCase>& i) { return std::string(i.param.name); });

// A card whose person is not where the data module's cursor stands refuses
// to delete: the shown person is never swapped for another.
TEST_F(MainWindowView, DeleteRefusesWhenTheCursorIsNotOnTheShownPerson) {
  ClickRow(1);
  const TPersons before = Persons();
  TDbTable& pers = db_.T("Dbf_PersInfo");
  // The data module's cursor is moved to the last record, away from the person the window shows.
  pers.Last();  // as a run would leave it, behind the window's back
  db_.Io().answers = {true};
  Action("MM_Delete")->trigger();
  // Despite the yes answer, nothing is deleted and exactly one error names the mismatch.
  EXPECT_EQ(Changed(before, Persons()), QList<qint64>{});
  ASSERT_EQ(db_.Io().Texts("error").size(), 1);
  EXPECT_TRUE(db_.Io().Texts("error")[0].startsWith(U("Текущая запись базы данных не совпадает")));
}

// ------------------------------------------------------------ selection

TEST_F(MainWindowView, PlainClickSelectsNothingAndMassDeleteOnlyWarns) {
  ClickRow(1);
  EXPECT_TRUE(main_->SelectedRows().isEmpty());
  EXPECT_TRUE(Find<QLabel>(main_.get(), "L_CountSel")->isHidden());
  // Moving with the arrow key selects nothing either.
  QTest::keyClick(List(), Qt::Key_Down);
  EXPECT_TRUE(main_->SelectedRows().isEmpty());
  // Searching another person and deleting "the selected ones".
  OnNextDialogNamed("TFormFind", [](QWidget* w) {
    auto* pf = Find<QLineEdit>(w, "ME2_PFNum");
    pf->setFocus();
    // Finds person 5, which moves the current row without selecting it.
    pf->setText(PfNumber(5));
    QTest::mouseClick(Find<QPushButton>(w, "BB_Ok"), Qt::LeftButton);
  });
  Action("MM_Find")->trigger();
  const TPersons before = Persons();
  Action("MM_DeleteAll")->trigger();
  EXPECT_EQ(db_.Io().Texts("warning"), QStringList{U("Нет выбранных записей!")});
  EXPECT_EQ(Persons(), before);
  // The filter dialog does not offer the selected rows.
  OnNextDialogNamed("TFormSetFltr", [](QWidget* w) {
    // With no selection, the filter over the selected rows is disabled and the filter by
    // conditions is chosen.
    EXPECT_FALSE(Find<QRadioButton>(w, "RB_Filter0")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(w, "RB_Filter1")->isChecked());
    EXPECT_TRUE(Find<QWidget>(w, "GB_Conditions")->isEnabled());
    static_cast<QDialog*>(w)->done(QDialog::Rejected);
  });
  Action("MM_SetFiltr")->trigger();
}

TEST_F(MainWindowView, CtrlClickedPersonsAreExactlyThoseDeleted) {
  ClickRow(1, Qt::ControlModifier);
  ClickRow(4, Qt::ControlModifier);
  // A plain click only moves the current row and keeps the Ctrl-clicked rows selected.
  ClickRow(3);  // moves only
  EXPECT_EQ(main_->SelectedRows(), (QList<int>{1, 4}));
  EXPECT_EQ(Find<QLabel>(main_.get(), "L_CountSel")->text(), U("(выбрано: 2)"));
  main_->grab().save("/tmp/view_selection.png");
  const qint64 a = UniqOfRow(1), b = UniqOfRow(4);
  const TPersons before = Persons();
  db_.Io().answers = {true};
  Action("MM_DeleteAll")->trigger();
  const QStringList asked = db_.Io().Texts("ask");
  ASSERT_EQ(asked.size(), 1);
  // Exactly one question is asked. It names the count and each selected person as surname plus
  // initials. Rows 1 and 4 hold persons 2 and 5.
  EXPECT_TRUE(asked[0].startsWith(U("Все данные о сотрудниках, выделенных в списке, будут удалены.")));
  EXPECT_TRUE(asked[0].contains(U("Выделено: 2 человека"))) << asked[0].toStdString();
  EXPECT_TRUE(asked[0].contains(Fam(2) + U(" И.П."))) << asked[0].toStdString();
  EXPECT_TRUE(asked[0].contains(Fam(5) + U(" И.П."))) << asked[0].toStdString();
  QList<qint64> gone = Changed(before, Persons());
  // Sorted so the check does not depend on the order Changed lists them in.
  std::sort(gone.begin(), gone.end());
  EXPECT_EQ(gone, (QList<qint64>{a, b}));
}

TEST_F(MainWindowView, CtrlClickTogglesAndShiftExtends) {
  ClickRow(1, Qt::ControlModifier);
  // A second Ctrl-click on the same row takes it out of the selection again.
  ClickRow(1, Qt::ControlModifier);
  EXPECT_TRUE(main_->SelectedRows().isEmpty());
  ClickRow(1);
  ClickRow(3, Qt::ShiftModifier);
  EXPECT_EQ(main_->SelectedRows(), (QList<int>{1, 2, 3}));
  // Shift with the arrow key extends the selection by one row and moves the current row there.
  QTest::keyClick(List(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(main_->SelectedRows(), (QList<int>{1, 2, 3, 4}));
  EXPECT_EQ(main_->CurrentRow(), 4);
}

// ------------------------------------------------------------ tabs

// Every ordered pair of modes, walked in one sequence that passes each
// pair once: the tabs shown are always those of the mode.
TEST_F(MainWindowView, TabsFollowTheModeAfterAnySequenceOfSwitches) {
  // An Euler circuit of the complete directed graph of the eight modes.
  std::map<int, std::vector<int>> out;
  // Each of the eight modes has an edge to each of the seven others. Every mode has as many
  // incoming as outgoing edges, so a circuit through all 56 edges exists.
  for (int a = 1; a <= 8; ++a)
    for (int b = 8; b >= 1; --b)
      if (a != b) out[a].push_back(b);
  std::vector<int> stack{1}, walk;
  // The circuit is built by walking unused edges. A vertex with none left goes onto the walk.
  // Edges were pushed from 8 down, so the smallest target is taken first.
  while (!stack.empty()) {
    const int v = stack.back();
    if (out[v].empty()) {
      walk.push_back(v);
      stack.pop_back();
    } else {
      const int w = out[v].back();
      out[v].pop_back();
      stack.push_back(w);
    }
  }
  std::reverse(walk.begin(), walk.end());
  // 56 edges give 57 modes in the walk, starting and ending at mode 1.
  ASSERT_EQ(walk.size(), 57u);
  auto* pc = Find<QTabWidget>(main_.get(), "PC_PFRData");
  QSet<std::pair<int, int>> pairs;
  int from = main_->WorkMode();
  for (int mode : walk) {
    Action(Workspace::ModeView(mode).menuItem.toLatin1().constData())->trigger();
    ASSERT_EQ(main_->WorkMode(), mode);
    QStringList shown;
    for (int i = 0; i < pc->count(); ++i)
      if (pc->isTabVisible(i)) shown << pc->widget(i)->objectName();
    EXPECT_EQ(shown, Workspace::TabsOf(mode)) << from << " -> " << mode;
    EXPECT_TRUE(Workspace::TabsOf(mode).contains(pc->currentWidget()->objectName())) << from << " -> " << mode;
    EXPECT_TRUE(pc->currentWidget()->isVisible()) << from << " -> " << mode;
    // Each tab of the mode can be seen in the bar and opened.
    for (int i = 0; i < pc->count(); ++i) {
      if (!pc->isTabVisible(i)) continue;
      EXPECT_FALSE(pc->tabBar()->tabRect(i).isEmpty())
          << from << " -> " << mode << " tab " << pc->widget(i)->objectName().toStdString();
      pc->setCurrentIndex(i);
      EXPECT_TRUE(pc->widget(i)->isVisible()) << from << " -> " << mode << " " << pc->widget(i)->objectName().toStdString();
    }
    // A step that stays in the same mode is not counted, so exactly 8·7 = 56 distinct switches are
    // expected.
    if (from != mode) pairs.insert({from, mode});
    from = mode;
  }
  EXPECT_EQ(pairs.size(), 56);
}

// ------------------------------------------------------------ current row

class MainWindowLongList : public MainWindowView {
protected:
  // 120 persons, enough for the list to scroll.
  MainWindowLongList() : MainWindowView(120) {}
};

TEST_F(MainWindowLongList, TheCurrentRowIsInSightAfterASearchAndCtrlEndKeepsTheColumn) {
  QTableView* list = List();
  OnNextDialogNamed("TFormFind", [](QWidget* w) {
    Find<QLineEdit>(w, "ME2_PFNum")->setText(PfNumber(97));
    QTest::mouseClick(Find<QPushButton>(w, "BB_Ok"), Qt::LeftButton);
  });
  Action("MM_Find")->trigger();
  ASSERT_EQ(CurrentUniq(), 97);
  // The found person's row must be scrolled into view, not only made current.
  const QRect rect = list->visualRect(list->currentIndex());
  EXPECT_TRUE(list->viewport()->rect().contains(rect.center())) << "the found person is in sight";
  main_->grab().save("/tmp/view_after_search.png");

  ClickRow(3);
  list->setFocus();
  // Ctrl+End goes to the last row and keeps the surname column current; Ctrl+Home goes back to row
  // 0.
  QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(main_->CurrentRow(), list->model()->rowCount() - 1);
  EXPECT_EQ(list->currentIndex().column(), int(TPersonListModel::kFio));
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex()).center()));
  QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(main_->CurrentRow(), 0);
  EXPECT_EQ(list->currentIndex().column(), int(TPersonListModel::kFio));
}

// ------------------------------------------------------------ masked fields

TEST_F(MainWindowView, InsertTakesTheInsuranceNumberFromTheFirstKey) {
  Action("MM_Individual")->trigger();
  ClickRow(0);
  List()->setFocus();
  QTest::keyClick(List(), Qt::Key_Insert);
  // The action is triggered only if the Insert key did not start an insertion (state 2).
  if (main_->RecordState() != 2) Action("MM_Insert")->trigger();
  ASSERT_EQ(main_->RecordState(), 2);
  auto* pf = Find<QLineEdit>(main_.get(), "ME2_PFNum");
  ASSERT_NE(pf, nullptr);
  pf->setFocus();  // as the program gives it the focus
  // Keys go to whichever widget holds the focus. The eleven digits fill the mask as "112-233-445
  // 95".
  QTest::keyClicks(QApplication::focusWidget(), "11223344595");
  EXPECT_EQ(pf->text(), "112-233-445 95");
  // The insertion is undone, so the test leaves no new record.
  Action("SB_Undo")->trigger();
}

}  // namespace

// ------------------------------------------------------------ Escape

namespace {

// A run polls, opens a print preview, the user closes it with Escape: the
// preview closes and the run is not asked to stop. Escape in the run's own
// window asks, and the question's default answer is "Нет".
TEST(RunEscape, EscapeInAPreviewClosesItOnlyAndTheStopQuestionDefaultsToNo) {
  TQtUserIo io;
  QWidget runWindow;
  runWindow.show();
  // A cleared cancel flag and a progress call stand for a run that is polling.
  io.ClearCancel();
  io.Progress(10);
  bool closedByEscape = false;
  OnNextDialogNamed("TPreviewForm", [&](QWidget* w) {
    // Escape goes to the focused widget inside the preview, or to the preview itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
    closedByEscape = !w->isVisible();
    // Closed from the handler either way, so the preview call returns even when Escape failed.
    if (!closedByEscape) w->close();
  });
  PreviewReport(TPreparedReport(), TReportPaintOptions(), "Пачка", &runWindow);
  EXPECT_TRUE(closedByEscape);
  EXPECT_FALSE(io.CancelRequested()) << "the preview's Escape was its own";

  // Escape in the run's own window sets the cancel request.
  QTest::keyClick(&runWindow, Qt::Key_Escape);
  ASSERT_TRUE(io.CancelRequested());
  QString defaultButton;
  OnNextModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box && box->defaultButton()) defaultButton = box->defaultButton()->text();
    // Return presses the default button. It must be "Нет", so the cancel question answers false.
    QTest::keyClick(w, Qt::Key_Return);
  });
  EXPECT_FALSE(io.Ask(TQtUserIo::kCancelQuestion)) << "Enter keeps the run going";
  EXPECT_EQ(defaultButton, U("Нет"));
  // Any other question keeps "Да" as its default.
  OnNextModal([&](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
  // For any other question, Return presses "Да", so the answer is true.
  EXPECT_TRUE(io.Ask(U("Сохранить изменения ?")));
}

}  // namespace

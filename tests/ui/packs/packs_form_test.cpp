// The packs window and its options window driven through their controls:
// the parameters of a kind, forming with the options chosen in the
// options window, the protocol, the printed forms in the preview,
// disbanding and re-forming from the list, and the main window's command.
#include <QAction>
#include <QBrush>
#include <QColor>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "packs/pack_forming.h"
#include "packs/pack_registry.h"
#include "support/temp_database.h"
#include "ui/common/preview_form.h"
#include "ui/main/main_form.h"
#include "ui/packs/packs_form.h"
#include "ui/packs/packs_opt_form.h"
#include "ui/ui_test_support.h"

namespace {

// Widget texts and expected strings here are Cyrillic, so every literal is decoded as UTF-8
// through this helper before comparing with QString values read from the controls.
QString U(const char* s) { return QString::fromUtf8(s); }

// Fixture shared by every test: a clock pinned to 15 June 2010, a temporary database, and settings
// fixed before any window opens. Each test opens its own packs window.
class PacksFormTest : public ::testing::Test {
protected:
  // pin_ is declared before db_, so the clock is pinned before the database is built, and every
  // date the form proposes (for example DE_MakeDate) is 15 June 2010.
  PacksFormTest() : pin_(QDate(2010, 6, 15)), db_(3) {}
  // Work mode 1 and report year 2010 become the packs window's initial kind and year. Printed
  // forms are off so a run opens only the protocol window, not a preview.
  void SetUp() override {
    TCfgRec& cfg = db_.Box().Cfg();
    cfg.CheckADV1OnPFNum = false;  // the generated persons have numbers
    cfg.MakePrintForms = false;
    cfg.TemplatePath = QStringLiteral(KVARIS_REPORTS_DIR);
    db_.Box().SetWorkMode(1);
    db_.Box().SetReportYear(2010);
  }
  // The form is shown so that visibility checks, grabs and modal children work. The caller owns
  // it, and it is destroyed at the end of the test.
  std::unique_ptr<TPacksForm> Open() {
    auto form = std::make_unique<TPacksForm>(db_.Box(), db_.Io());
    form->show();
    return form;
  }
  // Closes the protocol window of a run, keeping its text.
  void CloseProtocolWhenShown() {
    // Must be called before the click that starts a run, because the protocol window is modal and
    // the click returns only after it closes. The handler copies the title and text into
    // protocolTitle_ and protocol_ for the test to check afterwards.
    OnNextModal([this](QWidget* w) {
      protocolTitle_ = w->windowTitle();
      // If the text control is missing, protocol_ keeps the text of an earlier run.
      if (auto* text = Find<QPlainTextEdit>(w, "ME_Protocol")) protocol_ = text->toPlainText();
      // The screenshot is only saved for inspection; nothing checks it.
      w->grab().save(QDir::temp().filePath("kvaris_protocol_form.png"));
      QTest::mouseClick(Find<QPushButton>(w, "BB_Close"), Qt::LeftButton);
    });
  }
  // The list of formed packs; its rows follow the registry for the chosen year.
  QTableView* Grid(QWidget* form) { return Find<QTableView>(form, "DBG_Packs"); }

  TClockPin pin_;
  TTempDatabase db_;
  QString protocolTitle_, protocol_;
};

TEST_F(PacksFormTest, KindYearAndQuarterFollowTheKindChosen) {
  auto form = Open();
  auto* kind = Find<QComboBox>(form.get(), "CB_WorkMode");
  auto* year = Find<QComboBox>(form.get(), "CB_Year");
  auto* quarter = Find<QComboBox>(form.get(), "LE_Quart");
  // Nine kinds are expected in the selector, with the main window's work mode preselected.
  EXPECT_EQ(kind->count(), 9);
  EXPECT_EQ(kind->currentText(), U("Анкета застрахованного лица"));  // the main window's kind
  EXPECT_EQ(year->currentText(), "2010");
  EXPECT_FALSE(quarter->isEnabled());
  EXPECT_FALSE(Find<QComboBox>(form.get(), "LE_PayCharge")->isEnabled());
  EXPECT_EQ(Find<QSpinBox>(form.get(), "SE_PackNum")->value(), 1);
  EXPECT_EQ(Find<QDateEdit>(form.get(), "DE_MakeDate")->date(), QDate(2010, 6, 15));
  EXPECT_EQ(Find<QLabel>(form.get(), "JL_OutPutFormat")->text(), U("Формирование в XML формате (Версия 7.00)"));

  // One row per kind: the first and last year offered, whether the quarter selector is enabled,
  // and whether the payment-order selector (LE_PayCharge) is enabled.
  struct TCase {
    const char* text;
    QString first, last;
    bool quarterEnabled, payOrder;
  } cases[] = {
      {"Старые индивидуальные сведения", "1996", "2001", true, false},
      {"Реестр дополнительных взносов", "2008", "2010", false, true},
      {"Индивидуальные сведения", "2002", "2010", false, false},
  };
  for (const TCase& c : cases) {
    // findText returns -1 for an unknown text, which would clear the selection, so each case text
    // must match an item exactly.
    kind->setCurrentIndex(kind->findText(U(c.text)));
    EXPECT_EQ(year->itemText(0), c.first) << c.text;
    EXPECT_EQ(year->itemText(year->count() - 1), c.last) << c.text;
    EXPECT_EQ(quarter->isEnabled(), c.quarterEnabled) << c.text;
    // After every change of kind, the quarter is expected back at the item whose data is 0.
    EXPECT_EQ(quarter->currentData().toInt(), 0) << c.text;
    EXPECT_EQ(Find<QComboBox>(form.get(), "LE_PayCharge")->isEnabled(), c.payOrder) << c.text;
  }
}

// The options window edits every option under its key; only OK keeps them.
TEST_F(PacksFormTest, OptionsWindowStoresEveryOptionOnOkOnly) {
  // A copy is edited, so the database configuration is untouched, and the second window starts
  // from the same values as the first.
  TCfgRec cfg = db_.Box().Cfg();
  cfg.SortOrder = 3;  // accepted from the settings file only: no button shows it
  {
    TPacksOptForm form(cfg, db_.Io());
    form.show();
    form.grab().save(QDir::temp().filePath("kvaris_packs_opt_form.png"));
    // A limit of 200 documents per pack is the value shown when the configuration has not changed
    // it.
    EXPECT_EQ(Find<QSpinBox>(&form, "DocLimit")->value(), 200);
    EXPECT_FALSE(Find<QCheckBox>(&form, "TestPrintCheckBox")->isVisible());
    // SortOrder 3 matches none of the three sort buttons, so none is checked, and OK still returns
    // 3 unchanged.
    for (int v = 0; v < 3; ++v) EXPECT_FALSE(Find<QRadioButton>(&form, QStringLiteral("RB_Sort%1").arg(v))->isChecked());
    Find<QSpinBox>(&form, "DocLimit")->setValue(7);
    Find<QSpinBox>(&form, "ListLimit")->setValue(1234);
    Find<QCheckBox>(&form, "CB_RoundADV61Sums")->setChecked(false);
    Find<QCheckBox>(&form, "CB_RoundADV11Sums")->setChecked(false);
    Find<QCheckBox>(&form, "CB_CheckADV1OnPFNum")->setChecked(true);
    Find<QCheckBox>(&form, "CB_CheckStageExist")->setChecked(true);
    Find<QCheckBox>(&form, "CB_SpecPackForSTG_INFO3")->setChecked(true);
    Find<QCheckBox>(&form, "CB_SoftReUnLoad")->setChecked(false);
    Find<QCheckBox>(&form, "CB_NonFull")->setChecked(false);
    Find<QCheckBox>(&form, "CB_Unloaded")->setChecked(true);
    Find<QCheckBox>(&form, "CB_CreateTypedFolders")->setChecked(true);
    EXPECT_TRUE(Find<QCheckBox>(&form, "CB_VerifyPacks")->isChecked()) << "every pack is checked by default";
    Find<QCheckBox>(&form, "CB_VerifyPacks")->setChecked(false);
    Find<QRadioButton>(&form, "RB_ListPos2")->setChecked(true);
    Find<QRadioButton>(&form, "RB_OutPutFormat0")->setChecked(true);
    Find<QRadioButton>(&form, "RB_YearInFileName1")->setChecked(true);
    // Surrounding spaces are typed on purpose: the stored path is expected trimmed and ending in a
    // slash, "/tmp/out/".
    Find<QLineEdit>(&form, "ED_ExportPath")->setText("  /tmp/out  ");
    // Printing off clears and disables the preview.
    Find<QCheckBox>(&form, "PrintForm")->setChecked(true);
    Find<QCheckBox>(&form, "PreviewCheckBox")->setChecked(true);
    Find<QCheckBox>(&form, "PrintForm")->setChecked(false);
    EXPECT_FALSE(Find<QCheckBox>(&form, "PreviewCheckBox")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(&form, "PreviewCheckBox")->isEnabled());
    // Return triggers the dialog's default button and accepts the window.
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const TCfgRec& r = form.Result();
    EXPECT_EQ(r.DocLimit, 7);
    EXPECT_EQ(r.ListLimit, 1234);
    EXPECT_FALSE(r.MakePrintForms);
    EXPECT_FALSE(r.PreviewForms);
    // The test-print box is hidden, so TestMode stays off.
    EXPECT_FALSE(r.TestMode);
    EXPECT_FALSE(r.RoundADV61Sums);
    EXPECT_FALSE(r.RoundADV11Sums);
    EXPECT_TRUE(r.CheckADV1OnPFNum);
    EXPECT_TRUE(r.CheckStageExist);
    EXPECT_TRUE(r.SpecPackForSTG_INFO3);
    EXPECT_FALSE(r.SoftReUnLoad);
    EXPECT_FALSE(r.IncludeNonFull);
    EXPECT_TRUE(r.IncludeUnLoaded);
    EXPECT_TRUE(r.CreateTypedFolders);
    EXPECT_FALSE(r.VerifyPacks);
    EXPECT_EQ(r.SortOrder, 3);
    EXPECT_EQ(r.ListPos, 2);
    EXPECT_EQ(r.OutPutFormat, 0);
    EXPECT_EQ(r.YearInFileNameMethod, 1);
    EXPECT_EQ(r.UnLoadPath, "/tmp/out/");
  }
  {
    // A fresh window on the same copy; Escape rejects it, so the value 9 typed here is dropped and
    // Result() keeps the input DocLimit.
    TPacksOptForm form(cfg, db_.Io());
    form.show();
    Find<QSpinBox>(&form, "DocLimit")->setValue(9);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(form.Result().DocLimit, cfg.DocLimit);
  }
}

// Forming from the window with options set in the options window writes
// the same file the engine writes from the same settings.
TEST_F(PacksFormTest, FormsWithTheOptionsWindowsValuesAndShowsTheProtocol) {
  auto form = Open();
  // The options window is modal, so its handler is registered before SB_AddOpt is clicked. It sets
  // a limit of 2 and text output, then confirms with OK.
  OnNextModal([](QWidget* w) {
    Find<QSpinBox>(w, "DocLimit")->setValue(2);
    Find<QRadioButton>(w, "RB_OutPutFormat0")->setChecked(true);
    QTest::mouseClick(Find<QPushButton>(w, "BB_Ok"), Qt::LeftButton);
  });
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_AddOpt"), Qt::LeftButton);
  // Confirming writes the options straight into the database configuration, and the label switches
  // to the text format.
  EXPECT_EQ(db_.Box().Cfg().DocLimit, 2);
  EXPECT_EQ(Find<QLabel>(form.get(), "JL_OutPutFormat")->text(), U("Формирование в текстовом формате (Версия 4.00)"));

  CloseProtocolWhenShown();
  // With a limit of 2 the documents split into two packs, one of 2 and one of 1. That gives two
  // rows, and the next proposed number becomes 3.
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_MakePack"), Qt::LeftButton);
  EXPECT_EQ(protocolTitle_, U("Протокол выгрузки"));
  EXPECT_TRUE(protocol_.contains(U("Документов в пачке: 2"))) << protocol_.toStdString();
  EXPECT_TRUE(protocol_.contains(U("Документов в пачке: 1")));
  EXPECT_TRUE(form->Changed());
  EXPECT_EQ(Grid(form.get())->model()->rowCount(), 2);
  EXPECT_EQ(Find<QSpinBox>(form.get(), "SE_PackNum")->value(), 3);
  form->grab().save(QDir::temp().filePath("kvaris_packs_form.png"));

  // The engine with the same settings, date and number writes the same bytes.
  TPackRegistry reg(db_.Box());
  // Only the first pack is compared: its stored file is extracted from the registry into a
  // temporary folder.
  const TPackRow first = reg.Rows(2010).front();
  QTemporaryDir stored, same;
  QString storedPath, why;
  ASSERT_TRUE(reg.Extract(first.uniqNum, stored.path(), &storedPath, &why)) << why.toStdString();
  TFormingOptions o = TPackForming::FromSettings(db_.Box().Cfg());
  // These options repeat what the window used: kind 1, year 2010, start number 1 and the pinned
  // date. keepFolder is where the engine writes its files.
  o.mode = 1;
  o.year = 2010;
  o.startNumber = 1;
  o.date = QDate(2010, 6, 15);
  o.testMode = true;
  o.includeUnloaded = true;
  o.keepFolder = same.path();
  const TFormingResult again = TPackForming(db_.Box()).Run(o);
  ASSERT_FALSE(again.packs.isEmpty());
  // The file written by the engine is looked up by the name the engine reports for its first pack.
  QFile a(storedPath), b(QDir(same.path()).filePath(again.packs[0].fileName));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
}

// A person born after the date of filling: forming lists the finding in its
// protocol, and "Проверить " with no checker of the fund connected opens
// the built-in check's report in the report window, on that person's row.
TEST_F(PacksFormTest, CheckButtonWithoutACheckerShowsTheBuiltInFindings) {
  TCfgRec& cfg = db_.Box().Cfg();
  cfg.OutPutFormat = 0;
  // With the external checker off, the check button falls back to the built-in check.
  cfg.UseCheckPSN = false;
  QTemporaryDir temp;
  // The temporary path needs the trailing slash; the check log is expected in this folder, named
  // after the pack file plus ".log".
  cfg.TempPath = temp.path() + "/";
  TDbTable& persons = db_.T("Dbf_PersInfo");
  persons.First();
  const QString surname = persons.GetString("FAM").trimmed();
  persons.Edit();
  // A birthday in 2012 is later than the pinned filling date of 15 June 2010, so forming reports
  // it as an error in the protocol.
  persons.SetFieldValue("TBIRTHDAY", 1);
  persons.SetDate("BIRTHDAY", QDate(2012, 1, 1));
  persons.Post();
  auto form = Open();
  CloseProtocolWhenShown();
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_MakePack"), Qt::LeftButton);
  EXPECT_TRUE(protocol_.contains(U("Ошибка: Дата рождения 01.01.2012 позже даты заполнения"))) << protocol_.toStdString();
  // The default limit fits every document into one pack, so there is exactly one row; making it
  // current gives the check button a pack to work on.
  ASSERT_EQ(Grid(form.get())->model()->rowCount(), 1);
  Grid(form.get())->setCurrentIndex(Grid(form.get())->model()->index(0, 0));

  QStringList names;
  QString shown;
  OnNextModal([&](QWidget* w) {
    auto* list = Find<QTreeWidget>(w, "LV_Persons");
    for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(0);
    // The first item holds the whole report. The loop finds the first item starting with the
    // surname; if none matches, row ends equal to the item count.
    int row = 0;
    while (row < names.size() && !names[row].startsWith(surname)) ++row;
    // Down the list from the whole report to the person's row.
    list->setFocus();
    // Pressing Down row times moves from the first item to the person's. The i + 1 bound stops at
    // the last item when no match was found.
    for (int i = 0; i < row && i + 1 < names.size(); ++i) QTest::keyClick(list, Qt::Key_Down);
    // The text is read after moving, so it holds only the person's lines, without the header line
    // of the whole file.
    shown = Find<QTextEdit>(w, "RE_Report")->toPlainText();
    w->grab().save(QDir::temp().filePath("kvaris_builtin_check_report.png"));
    QTest::mouseClick(Find<QPushButton>(w, "BB_Close"), Qt::LeftButton);
  });
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_CheckPSN"), Qt::LeftButton);
  EXPECT_TRUE(db_.Io().Texts("warning").isEmpty()) << db_.Io().Texts("warning").join('|').toStdString();
  ASSERT_GE(names.size(), 2) << "the whole report and the person's row";
  EXPECT_TRUE(names[1].startsWith(surname)) << names.join('|').toStdString();
  EXPECT_FALSE(shown.contains(U("Проверяется файл"))) << "the person's lines alone: " << shown.toStdString();
  EXPECT_TRUE(shown.contains(U("Ошибка: Дата рождения 01.01.2012 позже даты заполнения"))) << shown.toStdString();
  EXPECT_EQ(cfg.LastLogName, QDir(temp.path()).filePath(TPackRegistry(db_.Box()).Rows(2010).front().fileName + ".log"));
}

TEST_F(PacksFormTest, PrintedFormsOfEachPackOpenInThePreview) {
  // With both flags on, forming opens the preview before the protocol.
  db_.Box().Cfg().MakePrintForms = true;
  db_.Box().Cfg().PreviewForms = true;
  auto form = Open();
  QString previewTitle;
  int previewPages = 0;
  OnNextModal([&](QWidget* w) {
    previewTitle = w->windowTitle();
    auto* preview = qobject_cast<TPreviewForm*>(w);
    EXPECT_NE(preview, nullptr);
    if (preview) previewPages = preview->PageCount();
    // The protocol handler is registered only once the preview is open, matching the order in
    // which the two modal windows appear.
    CloseProtocolWhenShown();
    // Rejecting the preview closes it and lets the run go on to its protocol.
    static_cast<QDialog*>(w)->reject();
  });
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_MakePack"), Qt::LeftButton);
  EXPECT_EQ(previewTitle, U("Предварительный просмотр: Пачка №1"));
  EXPECT_TRUE(protocol_.contains(U("Листов в пачке: 3"))) << protocol_.toStdString();
  EXPECT_GE(previewPages, 3) << "the pack's sheets, its inventory and list besides";
}

// A row chosen with the mouse, away from the last one: re-forming works on
// that pack, and disbanding after the long run takes exactly the row then
// chosen; the registry keeps the others untouched.
TEST_F(PacksFormTest, ThePackChosenWithTheMouseIsTheOneReformedAndDisbanded) {
  auto form = Open();
  // The limit is changed after the window opens and still takes effect, so the run reads the
  // configuration when it starts; a limit of 1 gives three packs.
  db_.Box().Cfg().DocLimit = 1;
  CloseProtocolWhenShown();
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_MakePack"), Qt::LeftButton);
  QTableView* grid = Grid(form.get());
  ASSERT_EQ(grid->model()->rowCount(), 3);
  // Clicks the centre of the number cell in column 1 and returns the pack number shown there.
  auto click = [grid](int row) {
    const QModelIndex at = grid->model()->index(row, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
    return grid->model()->data(at).toString();
  };
  // Maps each pack number to its registry key, to tell which packs were replaced or removed.
  auto keys = [this] {
    QMap<QString, qint64> out;
    for (const TPackRow& r : TPackRegistry(db_.Box()).Rows(2010)) out.insert(QString::number(r.number), r.uniqNum);
    return out;
  };
  const QMap<QString, qint64> before = keys();
  ASSERT_EQ(before.size(), 3);

  const QString first = click(0);
  db_.Box().Cfg().SoftReUnLoad = false;
  // Answers yes to the single confirmation the re-forming asks for.
  db_.Io().answers = {true};
  CloseProtocolWhenShown();
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_ReMakePack"), Qt::LeftButton);
  // The question must name the pack from the clicked row, not the last one, which was current
  // after forming.
  EXPECT_TRUE(db_.Io().Texts("ask").contains(U("Переформировать пачку №%1 за 2010 год ?").arg(first)))
      << db_.Io().Texts("ask").join('|').toStdString();
  ASSERT_EQ(grid->model()->rowCount(), 3);

  const QString second = click(1);
  ASSERT_NE(second, first);
  form->grab().save(QDir::temp().filePath("kvaris_packs_form_chosen.png"));
  db_.Io().answers = {true};
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_DeletePack"), Qt::LeftButton);
  EXPECT_TRUE(db_.Io().Texts("ask").contains(U("Расформировать пачку №%1 за 2010 год ?").arg(second)));
  const QMap<QString, qint64> after = keys();
  EXPECT_EQ(after.size(), 2);
  EXPECT_FALSE(after.contains(second));
  // Packs that were neither re-formed nor disbanded must keep their registry keys. The re-formed
  // pack is only required to still exist.
  for (const QString& n : before.keys())
    if (n != second && n != first) {
      EXPECT_EQ(after.value(n), before.value(n)) << n.toStdString();
    }
  EXPECT_TRUE(after.contains(first));
}

TEST_F(PacksFormTest, DisbandingAndReformingActOnTheCurrentRow) {
  auto form = Open();
  // Nothing to act on yet.
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_DeletePack"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_ReMakePack"), Qt::LeftButton);
  EXPECT_EQ(db_.Io().Texts("warning"), (QStringList{U("Нет выгруженных пачек."), U("Нет выгруженных пачек.")}));

  db_.Box().Cfg().DocLimit = 1;
  CloseProtocolWhenShown();
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_MakePack"), Qt::LeftButton);
  QTableView* grid = Grid(form.get());
  ASSERT_EQ(grid->model()->rowCount(), 3);
  // After forming, the last pack is the current row.
  EXPECT_EQ(grid->currentIndex().row(), 2);  // the last pack

  // Re-forming pack 3 with a larger limit keeps its number and row.
  db_.Box().Cfg().DocLimit = 200;
  db_.Box().Cfg().SoftReUnLoad = false;
  db_.Io().answers = {true};
  CloseProtocolWhenShown();
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_ReMakePack"), Qt::LeftButton);
  EXPECT_TRUE(db_.Io().Texts("ask").contains(U("Переформировать пачку №3 за 2010 год ?")));
  ASSERT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(grid->model()->index(2, 1).data().toString(), "3");

  // Disbanding the last one proposes its number again; "No" keeps it.
  db_.Io().answers = {false};
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_DeletePack"), Qt::LeftButton);
  EXPECT_EQ(grid->model()->rowCount(), 3);
  db_.Io().answers = {true};
  // The row is selected again so the second attempt acts on the same pack.
  grid->selectRow(2);
  QTest::mouseClick(Find<QPushButton>(form.get(), "SB_DeletePack"), Qt::LeftButton);
  EXPECT_TRUE(db_.Io().Texts("ask").contains(U("Расформировать пачку №3 за 2010 год ?")));
  EXPECT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(Find<QSpinBox>(form.get(), "SE_PackNum")->value(), 3);

  // A title click sorts by that column and draws it blue; others do nothing.
  auto* model = grid->model();
  // Column 1 is the one the list is sorted by, so its title is drawn blue. Column 0 has no
  // foreground set.
  EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
  EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::ForegroundRole).isValid());
}

TEST_F(PacksFormTest, MainWindowsPacksCommandOpensTheWindow) {
  TMainForm main(db_.Box(), db_.Io());
  // The packs command must be registered before FirstRun and show, so that MM_Packs exists and is
  // enabled.
  RegisterPackCommands(main, db_.Box());
  main.FirstRun();
  main.show();
  QAction* packs = Find<QAction>(&main, "MM_Packs");
  ASSERT_TRUE(packs->isEnabled());
  QString title;
  // The packs window opens modally from the trigger; the handler records its title and accepts it
  // so the trigger returns.
  OnNextModal([&](QWidget* w) {
    title = w->windowTitle();
    QWidget* shot = w;
    shot->resize(980, 620);
    shot->grab().save(QDir::temp().filePath("packs_form.png"));
    static_cast<QDialog*>(w)->accept();
  });
  packs->trigger();
  EXPECT_EQ(title, U("Пачки"));
}

}  // namespace

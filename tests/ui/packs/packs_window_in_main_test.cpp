// The packs window as the program opens it: attached to the main window
// with all its parts, driven through its controls. The register of
// additional contributions for a chosen payment order, the same file from
// the command line, the buttons that unload, check and load a pack, and
// the statement of payments formed from the window.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "dues/pers_due_store.h"
#include "packs/pack_registry.h"
#include "packs/packs_view.h"
#include "support/cli_runner.h"
#include "support/temp_database.h"
#include "ui/main/main_form.h"
#include "ui/main/main_window_parts.h"
#include "ui/packs/check_result_form.h"
#include "ui/packs/load_form.h"
#include "ui/packs/packs_form.h"
#include "ui/packs/protocol_form.h"
#include "ui/ui_test_support.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Runs action on the next modal window of class T that opens.
template <class T>
void OnModalOf(std::function<void(T*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (T* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      action(w);
    }
  });
  timer->start();
}

class PacksWindowInMain : public ::testing::Test {
protected:
  // The command line writes its own version into the files it forms.
  PacksWindowInMain() : pin_(QDate(2010, 6, 15)), db_(3, QStringLiteral(KVARIS_VERSION)) {}
  void SetUp() override {
    TCfgRec& cfg = db_.Box().Cfg();
    cfg.CheckADV1OnPFNum = false;  // the generated persons have numbers
    cfg.MakePrintForms = false;
    cfg.TemplatePath = QStringLiteral(KVARIS_REPORTS_DIR);
    db_.Box().SetWorkMode(1);
    db_.Box().SetReportYear(2010);
    main_ = std::make_unique<TMainForm>(db_.Box(), db_.Io());
    AttachWindowParts(*main_, db_.Box());
    main_->FirstRun();
    main_->show();
  }
  // Opens the packs window by its menu command and runs body in it; the
  // window is closed afterwards.
  void InPacksWindow(std::function<void(TPacksForm*)> body) {
    bool opened = false;
    OnModalOf<TPacksForm>([&](TPacksForm* w) {
      opened = true;
      body(w);
      w->accept();
    });
    Find<QAction>(main_.get(), "MM_Packs")->trigger();
    EXPECT_TRUE(opened);
  }
  // Closes the protocol window of the next run, keeping its text.
  void CloseProtocol() {
    OnModalOf<TProtocolForm>([this](TProtocolForm* w) {
      protocol_ = Find<QPlainTextEdit>(w, "ME_Protocol")->toPlainText();
      QTest::mouseClick(Find<QPushButton>(w, "BB_Close"), Qt::LeftButton);
    });
  }
  static void Click(QWidget* w, const char* name) {
    QPushButton* b = Find<QPushButton>(w, QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  static QString Cell(QWidget* w, int row, int column) {
    return Find<QTableView>(w, "DBG_Packs")->model()->index(row, column).data().toString();
  }
  static int Rows(QWidget* w) { return Find<QTableView>(w, "DBG_Packs")->model()->rowCount(); }
  static void ChooseKind(QWidget* w, const char* text) {
    auto* kind = Find<QComboBox>(w, "CB_WorkMode");
    kind->setCurrentIndex(kind->findText(U(text)));
  }

  TClockPin pin_;
  TTempDatabase db_;
  std::unique_ptr<TMainForm> main_;
  QString protocol_;
};

// Two payment orders; the generated persons 1 and 2 paid under the later
// one (124), person 3 under the earlier one (123).
class RegisterFromPacksWindow : public PacksWindowInMain {
protected:
  void SetUp() override {
    PacksWindowInMain::SetUp();
    Add("Dbf_PayCharges", {{"UniqNum", 7}, {"PayNum", "123"}, {"PayDate", QDate(2010, 4, 1)},
                           {"MakeDate", QDate(2010, 4, 2)}, {"TotalSum", 10.0}});
    Add("Dbf_PayCharges", {{"UniqNum", 9}, {"PayNum", "124"}, {"PayDate", QDate(2010, 5, 1)},
                           {"MakeDate", QDate(2010, 5, 3)}, {"TotalSum", 300.50}});
    const struct {
      int person, order;
      double sum, sumOrg;
    } pays[] = {{1, 9, 100.0, 50.0}, {2, 9, 100.50, 50.0}, {3, 7, 10.0, 0.0}};
    for (const auto& p : pays)
      Add("Dbf_AddPays", {{"UNIQLEV1", p.person}, {"InfoYear", 2010}, {"PayChargID", p.order}, {"Sum", p.sum},
                          {"SumOrg", p.sumOrg}});
  }
  void Add(const QString& table, const QMap<QString, QVariant>& fields) {
    TDbTable& t = db_.T(table);
    t.Append();
    for (auto it = fields.begin(); it != fields.end(); ++it) t.SetFieldValue(it.key(), it.value());
    t.Post();
  }
};

TEST_F(RegisterFromPacksWindow, RegisterIsFormedForTheChosenOrderAndTheListShowsItsNumber) {
  InPacksWindow([&](TPacksForm* w) {
    auto* orders = Find<QComboBox>(w, "LE_PayCharge");
    ASSERT_EQ(orders->count(), 2);
    EXPECT_EQ(orders->itemText(0), U(" № 123 от 01.04.2010"));
    EXPECT_EQ(orders->currentText(), U(" № 124 от 01.05.2010")) << "the last order is preselected";
    EXPECT_FALSE(orders->isEnabled()) << "the questionnaire kind has no order";

    // An application pack first: its row shows no order.
    CloseProtocol();
    Click(w, "SB_MakePack");
    ASSERT_EQ(Rows(w), 1);
    EXPECT_EQ(Cell(w, 0, PacksView::kColPayOrder), QString());

    ChooseKind(w, "Реестр дополнительных взносов");
    EXPECT_TRUE(orders->isEnabled());
    w->resize(980, 620);
    w->grab().save("/tmp/packs_dsv3.png");
    CloseProtocol();
    Click(w, "SB_MakePack");
    EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join('|').toStdString();
    EXPECT_TRUE(protocol_.contains(U("Документов в пачке: 2"))) << protocol_.toStdString();
    ASSERT_EQ(Rows(w), 2);
    EXPECT_EQ(Cell(w, 1, PacksView::kColPayOrder), U(" № 124"));
    EXPECT_EQ(Cell(w, 1, PacksView::kColDocuments), "2");

    // The earlier order: one person, and its own number in the list.
    orders->setCurrentIndex(0);
    CloseProtocol();
    Click(w, "SB_MakePack");
    ASSERT_EQ(Rows(w), 3);
    EXPECT_EQ(Cell(w, 2, PacksView::kColPayOrder), U(" № 123"));
    EXPECT_EQ(Cell(w, 2, PacksView::kColDocuments), "1");
    auto* grid = Find<QTableView>(w, "DBG_Packs");
    grid->scrollTo(grid->model()->index(2, PacksView::kColPayOrder));
    w->grab().save("/tmp/packs_dsv3_list.png");
  });
  const QList<TPackRow> rows = TPackRegistry(db_.Box()).Rows(2010);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1].payChargId, 9);
  EXPECT_EQ(rows[2].payChargId, 7);
}

// An order already in a pack: the window asks first, and No forms nothing.
TEST_F(RegisterFromPacksWindow, SecondRegisterOfAnOrderIsAskedFor) {
  InPacksWindow([&](TPacksForm* w) {
    ChooseKind(w, "Реестр дополнительных взносов");
    CloseProtocol();
    Click(w, "SB_MakePack");
    ASSERT_EQ(Rows(w), 1);
    db_.Box().Cfg().IncludeUnLoaded = true;
    db_.Io().answers = {false};
    Click(w, "SB_MakePack");
    EXPECT_EQ(db_.Io().Texts("ask").size(), 1);
    EXPECT_TRUE(db_.Io().Texts("ask").value(0).startsWith(U("Внимание! По данному платежному поручению уже сформирована пачка!")));
    EXPECT_EQ(Rows(w), 1);
  });
}

// The command line forms the same register file as the window, for the
// same kind, year, order, number and date.
TEST_F(RegisterFromPacksWindow, CommandLineFormsTheSameRegisterFile) {
  const QDate today = QDate::currentDate();  // the command line forms with today's date
  InPacksWindow([&](TPacksForm* w) {
    ChooseKind(w, "Реестр дополнительных взносов");
    Find<QDateEdit>(w, "DE_MakeDate")->setDate(today);
    CloseProtocol();
    Click(w, "SB_MakePack");
    ASSERT_EQ(Rows(w), 1);
  });
  TPackRegistry reg(db_.Box());
  const TPackRow pack = reg.Rows(2010).front();
  QTemporaryDir stored, cli;
  QString storedPath, why;
  ASSERT_TRUE(reg.Extract(pack.uniqNum, stored.path(), &storedPath, &why)) << why.toStdString();

  const TCliResult r = RunCli({"--ini", db_.ProgramFolder() + "KVARIS.INI", "--base", db_.BaseFolder(), "--json",
                               "--yes", "pack", "form", "--kind", "8", "--year", "2010", "--pay-order", "9", "--start",
                               "1", "--test", "--unloaded", "--no-forms", "--out", cli.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray packs = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(packs.size(), 1) << r.out.toStdString();
  const QString name = packs[0].toObject()["fileName"].toString();
  EXPECT_EQ(name, pack.fileName);
  QFile a(storedPath), b(QDir(cli.path()).filePath(name));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << name.toStdString();
  const QByteArray window = a.readAll();
  EXPECT_FALSE(window.isEmpty());
  EXPECT_EQ(window, b.readAll());
}

// "Сохранить на диск" writes the current pack's file to the folder chosen,
// "Проверить " reports a missing checker and runs a connected one whose
// report opens, and "Загрузить" loads the unloaded file back as a loaded
// pack.
TEST_F(PacksWindowInMain, ExchangeButtonsUnloadCheckAndLoadTheCurrentPack) {
  TCfgRec& cfg = db_.Box().Cfg();
  cfg.OutPutFormat = 0;
  QTemporaryDir out, work;
  cfg.TempPath = work.filePath("temp") + "/";
  QDir().mkpath(cfg.TempPath);
  cfg.UseCheckPSN = false;
  InPacksWindow([&](TPacksForm* w) {
    CloseProtocol();
    Click(w, "SB_MakePack");
    ASSERT_EQ(Rows(w), 1);
    const QString file = Cell(w, 0, PacksView::kColFile);
    ASSERT_FALSE(file.isEmpty());

    OnModalOf<QFileDialog>([&](QFileDialog* d) {
      EXPECT_TRUE(QFileInfo(d->directory().path()).isDir()) << "a drive letter does not exist here";
      // Typed into the name field, as a user types a folder.
      d->setDirectory(out.path());
      QLineEdit* name = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText(out.path());
      static_cast<QDialog*>(d)->accept();  // the file dialog's own accept takes the folder shown
    });
    Click(w, "SB_PackSave");
    EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath(file))) << file.toStdString();
    EXPECT_EQ(Cell(w, 0, PacksView::kColStatus), U("сформирована, сохранена"));

    // No checker connected: the built-in check's report opens in the same window.
    int builtInRows = -1;
    QString builtIn;
    OnModalOf<TCheckResultForm>([&](TCheckResultForm* report) {
      builtInRows = Find<QTreeWidget>(report, "LV_Persons")->topLevelItemCount();
      builtIn = report->Report().Rows()[0].lines.join('\n');
      QTest::mouseClick(Find<QPushButton>(report, "BB_Close"), Qt::LeftButton);
    });
    Click(w, "SB_CheckPSN");
    QTRY_VERIFY_WITH_TIMEOUT(builtInRows >= 0, 30000);
    EXPECT_TRUE(builtIn.startsWith(U("Проверяется файл ") + file)) << builtIn.toStdString();
    EXPECT_TRUE(db_.Io().Texts("warning").isEmpty()) << db_.Io().Texts("warning").join('|').toStdString();

    // A checker of our own, in a folder with spaces: its report opens.
    const QString folder = work.filePath(U("check psn"));
    QDir().mkpath(folder);
    cfg.UseCheckPSN = true;
    cfg.CheckPSNFile = QDir(folder).filePath("checker");
    ASSERT_TRUE(QFile::copy(KV_FAKE_CHECKPSN, cfg.CheckPSNFile));
    cfg.CheckPSNOpt = "E0";
    int reportRows = -1;
    OnModalOf<TCheckResultForm>([&](TCheckResultForm* report) {
      reportRows = Find<QTreeWidget>(report, "LV_Persons")->topLevelItemCount();
      QTest::mouseClick(Find<QPushButton>(report, "BB_Close"), Qt::LeftButton);
    });
    Click(w, "SB_CheckPSN");
    QTRY_VERIFY_WITH_TIMEOUT(reportRows >= 0, 30000);
    EXPECT_GT(reportRows, 1);
    EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join('|').toStdString();

    // The file unloaded comes back as a loaded pack.
    bool chosen = false;
    OnModalOf<TLoadForm>([&](TLoadForm* load) {
      load->OpenFolder(out.path());
      load->SelectFile(QDir(out.path()).filePath(file));
      chosen = Find<QPushButton>(load, "BB_Load")->isEnabled();
      QTest::mouseClick(Find<QPushButton>(load, "BB_Load"), Qt::LeftButton);
    });
    Click(w, "SB_LoadPack");
    EXPECT_TRUE(chosen);
    ASSERT_EQ(Rows(w), 2) << db_.Io().Texts().join('|').toStdString();
    QStringList states{Cell(w, 0, PacksView::kColStatus), Cell(w, 1, PacksView::kColStatus)};
    EXPECT_TRUE(states.contains(U("загружена"))) << states.join('|').toStdString();
    EXPECT_TRUE(w->Changed());
  });
  const QList<TPackRow> rows = TPackRegistry(db_.Box()).Rows(2010);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].docsInPack, rows[1].docsInPack);
}

// The statement of payments from the packs window: its window opens, and
// "Далее" forms its pack, listed with the other packs.
TEST_F(PacksWindowInMain, StatementOfPaymentsIsFormedFromThePacksWindow) {
  db_.Box().Cfg().OutPutFormat = 0;
  TDbTable& cat = db_.T("Dbf_CLCateg");
  cat.Append();
  cat.SetString("ST_CODE", U("НР"));
  cat.SetString("Name", U("Категория НР"));
  cat.SetDate("D_END", QDate(2099, 12, 31));
  cat.Post();
  const struct {
    qint64 person, ins, acc;
  } dues[] = {{1, 100055, 30025}, {2, 200050, 10030}};
  for (const auto& d : dues) {
    TPersDue due = PersDueRules::NewRecord(d.person, 2005, 5);
    due.catCode = U("НР");
    due.insurPart = d.ins;
    due.accumPart = d.acc;
    PersDueStore::Save(db_.Box(), due);
  }
  InPacksWindow([&](TPacksForm* w) {
    ChooseKind(w, "Ведомость уплаты страх. взносов");
    auto* year = Find<QComboBox>(w, "CB_Year");
    year->setCurrentIndex(year->findText("2005"));
    QString statementWindow;
    OnNextModal([&](QWidget* s) {
      statementWindow = s->objectName();
      Find<QAction>(s, "MI_ReCalcAll")->trigger();
      Find<QLineEdit>(s, "Ed_In4XCount")->setText("1");
      Find<QComboBox>(s, "CB_Tarif")->setCurrentText(U("Р"));
      CloseProtocol();
      QTest::mouseClick(Find<QPushButton>(s, "BB_Next"), Qt::LeftButton);
    });
    Click(w, "SB_MakePack");
    EXPECT_EQ(statementWindow, "TFormVedDue");
    EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join('|').toStdString();
    EXPECT_TRUE(protocol_.contains(U("Документов в пачке: 1"))) << protocol_.toStdString();
    ASSERT_EQ(Rows(w), 1);
    EXPECT_EQ(Cell(w, 0, PacksView::kColNumber), "1");
    EXPECT_EQ(Find<QSpinBox>(w, "SE_PackNum")->value(), 2);
  });
  const QList<TPackRow> rows = TPackRegistry(db_.Box()).Rows(2005);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].docType, U("ВУПЛ"));
  EXPECT_EQ(rows[0].docsInPack, 1);
  EXPECT_TRUE(rows[0].hasFile);
}

}  // namespace

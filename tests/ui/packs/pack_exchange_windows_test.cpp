// The windows of unloading, loading and checking packs, driven offscreen
// with checkers of our own.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>

#include "packs/pack_registry.h"
#include "platform/text.h"
#include "support/temp_database.h"
#include "ui/packs/check_result_form.h"
#include "ui/packs/check_xml_form.h"
#include "ui/packs/load_form.h"
#include "ui/packs/pack_exchange_commands.h"
#include "ui/ui_test_support.h"

namespace {

// Short form for UTF-8 literals.
QString U(const char* s) { return QString::fromUtf8(s); }

// Saves a picture only when KVARIS_SHOTS is set and non-empty, into that folder.
void Shot(QWidget& w, const QString& name) {
  if (!qEnvironmentVariableIsEmpty("KVARIS_SHOTS")) w.grab().save(qEnvironmentVariable("KVARIS_SHOTS") + "/" + name + ".png");
}

// Writes a checker log and returns its path. The log has two person blocks, the first with an
// error and a date line and the second with a warning, in OEM encoding with CRLF line ends.
QString WriteReport(const QString& folder) {
  const QString path = QDir(folder).filePath("00007.log");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  const QStringList lines = {U("  Проверяется файл 00012300.007"), "", U("ФИО: ФАМИЛИЯ1 ИМЯ1 # 000-000-000 01 № 1"),
                             U("   Ошибка: неверная дата"), U("   дата 31.02.2004"), "",
                             U("ФИО: ФАМИЛИЯ2 ИМЯ2 # 000-000-000 02 № 2"), U("   Предупреждение: адрес"), ""};
  f.write(Text::ToOem(lines.join("\r\n") + "\r\n"));
  return path;
}

TEST(CheckResultWindow, ShowsRowsMarksPersonsAndDeletesTheReportWhenAsked) {
  TTempDatabase db(3);
  QTemporaryDir dir;
  const QString report = WriteReport(dir.path());
  // The third argument names the person to open on. With one row for all persons and then one per
  // person, the form starts on row 2, the second person.
  TCheckResultForm form(db.Box(), report, "00000000002");
  form.resize(760, 520);
  form.show();
  auto* list = Find<QTreeWidget>(&form, "LV_Persons");
  auto* pane = Find<QTextEdit>(&form, "RE_Report");
  ASSERT_TRUE(list && pane);
  // One row for all persons plus one for each person in the log.
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(0)->text(0), TCheckReport::kAllRow);
  // Opened on the person asked for.
  EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
  EXPECT_TRUE(pane->toPlainText().contains(U("Предупреждение: адрес")));
  // Choosing the first person shows only that person's lines, so the second person's warning
  // disappears from the pane.
  list->setCurrentItem(list->topLevelItem(1));
  EXPECT_TRUE(pane->toPlainText().contains(U("дата 31.02.2004")));
  EXPECT_FALSE(pane->toPlainText().contains(U("Предупреждение")));
  list->setCurrentItem(list->topLevelItem(0));
  Shot(form, "check_result_form");

  // One yes answers the marking question; both persons in the log have an error or a warning, so
  // both are marked.
  db.Io().answers = {true};
  QTest::mouseClick(Find<QPushButton>(&form, "BB_MarkRecords"), Qt::LeftButton);
  EXPECT_EQ(db.Io().Texts("ask"), QStringList{U("Пометить записи по которым имеются ошибки и предупреждения ?")});
  ASSERT_EQ(db.Box().Marks().Items().size(), 2u);
  EXPECT_EQ(db.Box().Marks().Items()[1].fam, U("ФАМИЛИЯ2"));

  // With the delete box ticked, closing removes the report file and saves the choice in the
  // config.
  Find<QCheckBox>(&form, "CB_DelReport")->setChecked(true);
  QTest::mouseClick(Find<QPushButton>(&form, "BB_Close"), Qt::LeftButton);
  EXPECT_FALSE(QFile::exists(report));
  EXPECT_TRUE(db.Box().Cfg().DelReportAfterShow);
}

TEST(CheckXmlWindow, RunsTheLibraryOnAWorkerAndShowsItsReport) {
  TTempDatabase db(1);
  QTemporaryDir dir;
  // A folder name with spaces, quotes and an ampersand, so the checker's path has to pass through
  // quoting intact.
  const QString folder = dir.filePath(U("check \"xml\" & co"));
  QDir().mkpath(folder);
  // The fake library is placed beside the configured CheckXML.exe, a file the test does not
  // create.
  ASSERT_TRUE(QFile::copy(QStringLiteral(KV_FAKE_CHECKXML_DIR "/cpsnXML.dll"), QDir(folder).filePath("cpsnXML.dll")));
  db.Box().Cfg().CheckXMLFile = QDir(folder).filePath("CheckXML.exe");
  const QString xml = dir.filePath("PFR-700-Y-2004-ORG-087-001-012345-DCK-00007-DPT-000000-DCK-00000.XML");
  QFile f(xml);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The XML is written in the Windows-1251 encoding its declaration names.
  f.write(Text::ToAnsi(U("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ФайлПФР><ИмяФайла>x</ИмяФайла></ФайлПФР>\n")));
  f.close();
  {
    TCheckXMLForm form(db.Box(), xml);
    // No pause before the check starts.
    form.SetPause(0);
    form.resize(800, 560);
    form.show();
    EXPECT_EQ(Find<QLabel>(&form, "L_FileName")->text(), U("Файл: ") + QFileInfo(xml).fileName());
    EXPECT_TRUE(Find<QTextBrowser>(&form, "WB_Xml")->toPlainText().contains(U("<ФайлПФР>")));
    // Polls for up to 30 seconds until the worker has finished and left a report path.
    QTRY_VERIFY_WITH_TIMEOUT(!form.Running() && !form.ReportPath().isEmpty(), 30000);
    EXPECT_FALSE(Find<QLabel>(&form, "L_Wait")->isVisible());
    EXPECT_TRUE(Find<QTextBrowser>(&form, "WB_Result")->toPlainText().contains("Protocol"));
    EXPECT_TRUE(Find<QPushButton>(&form, "BB_OpenInBrowser")->isEnabled());
    // When the check ends, the result tab is brought to the front.
    EXPECT_EQ(Find<QTabWidget>(&form, "PC_Check")->currentWidget()->objectName(), "TS_Result");
    Shot(form, "check_xml_form");
    EXPECT_TRUE(QFile::exists(form.ReportPath()));
  }
  // Gone with the window: the report (the box was checked) and the copy.
  EXPECT_FALSE(QFile::exists(QDir(folder).filePath("report.html")));
  EXPECT_FALSE(QFile::exists(xml));
}

TEST(LoadWindow, ShowsThePackHeaderAndEnablesLoadingOnlyForPacksThatLoad) {
  QTemporaryDir dir;
  // A pack file of five quoted, comma-separated records, in OEM encoding with CRLF line ends; the
  // labels below read its version, organisation, registration number, date and document count from
  // it.
  const QString pack = dir.filePath("00012300.005");
  QFile f(pack);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(Text::ToOem(QStringList{U("\"ЗГЛВ\",\"02.50\",\"ПРОГРАММА\",\"1.0\""),
                                  U("\"РБТД\",\"РБТД\",\"087-001-012345\",\"ООО РОМАШКА\""),
                                  U("\"ПАЧК\",5,\"15/01/2002\",1"), U("\"ТИПД\",\"АНКТ\",1"),
                                  U("\"АНКТ\",1,\"10/01/2002\",\"ИВАНОВ\",\"ИВАН\",\"ИВАНОВИЧ\",\"М\",\"СТАНДАРТ\",\"01/02/1970\",0,0,0,"
                                    "\"СТАНДАРТ\",\"МОСКВА\",\"\",\"\",\"РОССИЯ\",\"ПАСПОРТ\",\"ПАСПОРТ\",\"IV\",\"АБ\",123456,"
                                    "\"05/06/1990\",\"ОВД\",101000,\"МОСКВА\",101001,\"МОСКВА\",\"123\"")}
                          .join("\r\n") + "\r\n"));
  f.close();
  // A file that is not a pack, used to see loading switched off again.
  QFile other(dir.filePath("notes.txt"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("hello\n");
  other.close();

  // The window is built over the folder that holds both files.
  TLoadForm form(dir.path());
  form.resize(960, 480);
  form.show();
  form.SelectFile(pack);
  EXPECT_EQ(Find<QLabel>(&form, "L_FileType")->text(), U("Пачка документов ПФР"));
  EXPECT_EQ(Find<QLabel>(&form, "L_Version")->text(), QStringLiteral("02.50"));
  EXPECT_EQ(Find<QLabel>(&form, "L_OrgName")->text(), U("ООО РОМАШКА"));
  EXPECT_EQ(Find<QLabel>(&form, "L_RegNum")->text(), QStringLiteral("087-001-012345"));
  // The pack's date, 15/01/2002, is shown with dots.
  EXPECT_EQ(Find<QLabel>(&form, "L_Date")->text(), QStringLiteral("15.01.2002"));
  EXPECT_EQ(Find<QLabel>(&form, "L_Docs")->text(), QStringLiteral("1"));
  EXPECT_TRUE(Find<QPushButton>(&form, "BB_Load")->isEnabled());
  Shot(form, "load_form");
  form.SelectFile(dir.filePath("notes.txt"));
  EXPECT_FALSE(Find<QPushButton>(&form, "BB_Load")->isEnabled());
  // Choosing a file that is not a pack also clears the header labels.
  EXPECT_TRUE(Find<QLabel>(&form, "L_Version")->text().isEmpty());
}

TEST(PackCheckRunner, CheckPsnRunsBesideTheUserAndItsReportOrErrorFollows) {
  TTempDatabase db(1);
  QTemporaryDir dir;
  // A folder name with spaces, an ampersand and single quotes, to exercise the process arguments.
  const QString folder = dir.filePath(U("check psn & 'co'"));
  QDir().mkpath(folder);
  TCfgRec& cfg = db.Box().Cfg();
  cfg.UseCheckPSN = true;
  cfg.CheckPSNFile = QDir(folder).filePath("checker");
  // The fake checker is copied under the configured file name, checker.
  ASSERT_TRUE(QFile::copy(KV_FAKE_CHECKPSN, cfg.CheckPSNFile));
  // TempPath ends in a slash and exists before any check runs.
  cfg.TempPath = dir.filePath("temp") + "/";
  QDir().mkpath(cfg.TempPath);
  TPackRegistry reg(db.Box());
  // Registers a pack row and then completes it with the source file, so the runner has a finished
  // pack to check.
  const qint64 key = reg.BeginPackRow({2004, 0, 7, U("ИН41"), 1, 0, 0, QDate(2005, 1, 15)});
  const QString src = dir.filePath("00012300.007");
  QFile f(src);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x\r\n");
  f.close();
  ASSERT_TRUE(reg.CompletePackRow(key, 0, 1, 0, 1, src));

  QWidget window;
  TPackCheckRunner runner(db.Box(), &window);
  QStringList shown;
  // The report callback records the name on the report's second row, the first one after the
  // all-persons row.
  runner.showReport = [&](const QString& report) { shown << TCheckReport::Read(report).Rows()[1].name; };
  QList<bool> labels;
  QObject::connect(&runner, &TPackCheckRunner::CheckingChanged, [&](bool on) { labels << on; });
  int done = 0;
  QObject::connect(&runner, &TPackCheckRunner::PsnDone, [&] { ++done; });

  // With E0, the fake checker ends with a report; the runner turns CheckingChanged on and then
  // off, and stores the log name in the config.
  cfg.CheckPSNOpt = "E0";
  runner.Check(reg.Row(key));
  EXPECT_TRUE(runner.Running());
  QTRY_COMPARE_WITH_TIMEOUT(done, 1, 30000);
  EXPECT_EQ(shown, QStringList{U("ИВАНОВ ИВАН ИВАНОВИЧ")});
  EXPECT_EQ(labels, (QList<bool>{true, false}));
  EXPECT_FALSE(cfg.LastLogName.isEmpty());

  // With E101, it ends with an error, which shows a single error message and still counts as done.
  cfg.CheckPSNOpt = "E101";
  runner.Check(reg.Row(key));
  QTRY_COMPARE_WITH_TIMEOUT(done, 2, 30000);
  EXPECT_EQ(db.Io().Texts("error"),
            QStringList{U("Ошибка параметра. Не найден проверяемый файл.\r\n\r\nПроверьте путь к временным файлам.")});

  // A checker that hangs: a second click asks, and Yes stops it.
  cfg.CheckPSNOpt = "H";
  // With H, it keeps running; the second Check sees this, asks, and on yes stops the process
  // without another PsnDone.
  runner.Check(reg.Row(key));
  ASSERT_TRUE(runner.Running());
  db.Io().answers = {true};
  runner.Check(reg.Row(key));
  EXPECT_FALSE(runner.Running());
  EXPECT_EQ(db.Io().Texts("ask"), QStringList{U("Программа уже запущена.\r\nПрервать выполнение программы ?")});
  EXPECT_EQ(done, 2);
}

}  // namespace

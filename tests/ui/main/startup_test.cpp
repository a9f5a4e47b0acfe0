/*
 * Exercises program start-up end to end: a new database where the first organisation is entered or
 * cancelled, a base folder that cannot be opened, and the single-instance handshake between two
 * copies. Start() gives each test its own program folder and instance key. Modal dialogs are
 * answered through OnNextModal or TMessageBoxAnswerer, which are set up before
 * TKvarisProgram::Start runs.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "support/qt_printers.h"
#include "ui/main/kvaris_program.h"
#include "ui/main/main_form.h"
#include "ui/main/single_instance.h"
#include "ui/ui_test_support.h"

namespace {

class StartupTest : public ::testing::Test {
protected:
  // The instance key joins the process id with a counter shared by all tests, so no two starts in
  // one run and no two concurrent runs use the same key. A splashMinMs of 0 keeps the splash from
  // holding up the start.
  TKvarisStart Start() {
    TKvarisStart s;
    s.programFolder = dir_.path() + "/prog/";
    QDir().mkpath(s.programFolder);
    s.version = "1.0.0";
    s.instanceKey = "kvaris-test-" + QString::number(QCoreApplication::applicationPid()) + "-" +
                    QString::number(++serial_);
    s.splashMinMs = 0;
    return s;
  }
  QTemporaryDir dir_;
  static inline int serial_ = 0;
};

TEST_F(StartupTest, NewDatabaseAsksForTheFirstOrganisationThenShowsTheMainWindow) {
  const TKvarisStart start = Start();
  bool asked = false;
  OnNextModal([&](QWidget* dialog) {
    // The organisation card itself, with its checks.
    asked = dialog->objectName() == "TPredprForm";
    // Every field the organisation card checks, with values of the right shape. ASSERT_NE below
    // returns only from this handler, so a missing field leaves the later fields and the click
    // undone.
    const std::pair<const char*, const char*> fields[] = {
        {"ED_RegNum", "087-001-012345"}, {"ED_INN", "7701234567"},     {"ED_KPP", "770101001"},
        {"ED_FullName", "ООО Ромашка"},  {"ED_ShortName", "ООО Ромашка"}, {"ED_PostHead", "ДИРЕКТОР"},
        {"ED_NameHead", "ИВАНОВ И.И."},  {"ED_OPFRName", "УПФР В Г. ТВЕРИ"}};
    for (const auto& [control, text] : fields) {
      auto* edit = dialog->findChild<QLineEdit*>(control);
      ASSERT_NE(edit, nullptr) << control;
      edit->setText(QString::fromUtf8(text));
    }
    QTest::mouseClick(dialog->findChild<QPushButton*>("BB_Continue"), Qt::LeftButton);
  });
  TKvarisProgram program;
  ASSERT_EQ(program.Start(start), TKvarisProgram::kStarted);
  EXPECT_TRUE(asked);
  // Five splash steps of 20 each, ending at 100.
  EXPECT_EQ(program.SplashSteps(), (QList<int>{20, 40, 60, 80, 100}));
  ASSERT_NE(program.MainForm(), nullptr);
  EXPECT_TRUE(program.MainForm()->isVisible());
  // The organisation name is the short name followed by the registration number in parentheses.
  EXPECT_EQ(program.Box()->OrgName(), "ООО Ромашка (087-001-012345)");
  EXPECT_EQ(program.MainForm()->WorkMode(), 5);

  // The clean end writes the settings and marks it.
  program.Finish();
  // The settings file is KVARIS.INI in the program folder; after Finish it records a clean end and
  // work mode 5.
  TIniFile ini(start.programFolder + "KVARIS.INI");
  EXPECT_EQ(ini.ReadString("Options", "TerminatedOk", ""), "1");
  EXPECT_EQ(ini.ReadString("Options", "WorkMode", ""), "5");
}

TEST_F(StartupTest, CancellingTheFirstOrganisationEndsQuietly) {
  OnNextModal([](QWidget* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>("BB_Exit"), Qt::LeftButton); });
  TKvarisProgram program;
  EXPECT_EQ(program.Start(Start()), TKvarisProgram::kCancelled);
  EXPECT_EQ(program.MainForm(), nullptr);
}

TEST_F(StartupTest, DatabaseThatCannotBeOpenedShowsThePathAndEnds) {
  TKvarisStart start = Start();
  // The base folder is a file: nothing can be created in it.
  QFile blocker(dir_.path() + "/blocked");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  start.baseFolder = dir_.path() + "/blocked";
  // The answerer collects the message box texts. The last one must be the open error, with the
  // path in its stored form and the trailing slash included; on failure, all collected texts are
  // printed.
  TMessageBoxAnswerer answerer;
  TKvarisProgram program;
  EXPECT_EQ(program.Start(start), TKvarisProgram::kFailed);
  ASSERT_FALSE(answerer.texts.isEmpty());
  EXPECT_EQ(answerer.texts.last(), "Ошибка открытия файлов базы данных. Путь " +
                                       TFolderRules::ToStored(dir_.path() + "/blocked/"))
      << answerer.texts.join(" | ").toStdString();
  EXPECT_EQ(program.MainForm(), nullptr);
}

TEST_F(StartupTest, SecondStartBringsTheFirstCopyForward) {
  const QString key = "kvaris-test-instance-" + QString::number(QCoreApplication::applicationPid());
  // Both objects share one key; the first finds no running copy and then starts listening.
  TSingleInstance first(key);
  ASSERT_FALSE(first.AskRunningCopy());
  ASSERT_TRUE(first.Listen());
  int activations = 0;
  QObject::connect(&first, &TSingleInstance::Activate, [&] { ++activations; });
  TSingleInstance second(key);
  // The second finds the first and returns true, while the first counts each Activate it emits.
  EXPECT_TRUE(second.AskRunningCopy());
  // The request arrives through the event loop.
  for (int i = 0; i < 250 && activations == 0; ++i) QTest::qWait(20);
  EXPECT_EQ(activations, 1);
}

}  // namespace

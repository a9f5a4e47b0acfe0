// The database menu of the main window over a temporary database: the
// auto-correction through its options window, reindexing, removing deleted
// records, archiving and restoring, each ending with the list refreshed.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "platform/dbf/dbf_table.h"
#include "storage/auto_correct.h"
#include "storage/data_box.h"
#include "support/temp_database.h"
#include "ui/main/database_commands.h"
#include "ui/main/main_form.h"
#include "ui/main/recover_form.h"
#include "ui/ui_test_support.h"

namespace {

class DatabaseCommandsTest : public ::testing::Test {
protected:
  // pin_ is declared before db_, so it is built first and the fixed date is in place before the
  // temporary database is made.
  DatabaseCommandsTest() : pin_(QDate(2010, 6, 15)), db_(3) {}
  void SetUp() override {
    // Commands are registered before FirstRun and show.
    form_ = std::make_unique<TMainForm>(db_.Box(), db_.Io());
    RegisterDatabaseCommands(*form_, db_.Box());
    form_->FirstRun();
    form_->show();
  }
  // Menu actions are found by object name.
  QAction* Action(const char* name) { return Find<QAction>(form_.get(), QString::fromLatin1(name)); }
  // The count label shows the number of persons in the list, e.g. "Всего 3 человека" for the
  // initial three.
  QString CountLabel() { return Find<QLabel>(form_.get(), "L_CountRec")->text(); }

  // A person row written behind the program's back, as a crash or another
  // program leaves it.
  void PutPerson(qint64 key, const QString& fam) {
    // The table file is opened directly, past the data box, so the form and box learn of the row
    // only through the commands under test.
    Dbf::TDbfTable t;
    t.Open(db_.OrgFolder() + "PersInf.dbf");
    t.Append();
    t.SetNumber("UNIQNUM", double(key));
    t.SetString("FAM", fam);
    // The house is written as "Д.12"; auto-correction later leaves "12" in this field.
    t.SetString("HOUSE", QStringLiteral("Д.12"));
    t.Post();
  }

  TClockPin pin_;
  TTempDatabase db_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(DatabaseCommandsTest, DatabaseMenuCommandsAreUsableWhileViewing) {
  // All five database commands are enabled right after start, with no record being edited.
  for (const char* name : {"MM_Reindex", "MM_PackFile", "MM_CheckIntegrity", "MM_Arc", "MM_Recov"})
    EXPECT_TRUE(Action(name)->isEnabled()) << name;
  EXPECT_EQ(Action("MM_PackFile")->text(), "Очистка удаленных записей");
  EXPECT_EQ(Action("MM_Arc")->text(), "Архивация базы данных");
}

TEST_F(DatabaseCommandsTest, OptionsWindowShowsEveryOptionTickedWithItsDescription) {
  TRecoverForm form(form_.get());
  form.show();
  // Focus changes only reach a shown window, so the test waits until it is exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), "Параметры автокорректировки БД");
  auto* diz = Find<QPlainTextEdit>(&form, "ME_Diz");
  ASSERT_NE(diz, nullptr);
  // Every option in RecoverOptionList() must have a checkbox named by its control, ticked by
  // default, captioned as listed.
  for (const TRecoverOption& o : RecoverOptionList()) {
    auto* box = Find<QCheckBox>(&form, QString::fromLatin1(o.control));
    ASSERT_NE(box, nullptr) << o.control;
    EXPECT_TRUE(box->isChecked()) << o.control;
    EXPECT_EQ(box->text(), QString::fromUtf8(o.caption));
    // Entering the option by keyboard shows its description …
    box->setFocus(Qt::TabFocusReason);
    // The description is updated from the focus event, which the event loop must deliver before it
    // is read.
    QApplication::processEvents();
    EXPECT_EQ(diz->toPlainText(), QString::fromUtf8(o.description)) << o.control;
  }
  // … and so does pointing at it.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(Find<QCheckBox>(&form, "CB_ConvAddr"), &enter);
  // Index 4 assumes CB_ConvAddr is the fifth entry of RecoverOptionList().
  EXPECT_EQ(diz->toPlainText(), QString::fromUtf8(RecoverOptionList()[4].description));
  EXPECT_EQ(Find<QPushButton>(&form, "BB_Run")->text(), "Выполнить");
  EXPECT_EQ(Find<QPushButton>(&form, "BB_Cancel")->text(), "Отменить");

  const QString shots = qEnvironmentVariable("KVARIS_SHOTS");
  if (!shots.isEmpty()) form.grab().save(shots + "/recover_form.png");
}

TEST_F(DatabaseCommandsTest, AutoCorrectionRunsTheTickedOptionsAndRefreshesTheList) {
  // The duplicate key makes auto-correction give this row a new key; with three persons before,
  // that key is 4.
  PutPerson(2, QStringLiteral("ДВОЙНИК"));  // a second person with key 2
  OnNextModal([](QWidget* w) {
    auto* form = qobject_cast<TRecoverForm*>(w);
    ASSERT_NE(form, nullptr);
    // Unticking one option before Run checks that an unticked option is not reported as undone.
    Find<QCheckBox>(form, "CB_CheckDocNum")->setChecked(false);
    QTest::mouseClick(Find<QPushButton>(form, "BB_Run"), Qt::LeftButton);
  });
  Action("MM_CheckIntegrity")->trigger();

  const QStringList infos = db_.Io().Texts("info");
  ASSERT_GE(infos.size(), 2) << db_.Io().Texts("error").join('\n').toStdString();
  // The success message is the second to last info, the report of results the last.
  EXPECT_EQ(infos[infos.size() - 2], "Автокорректировка БД успешно завершена !");
  // The report names what changed; no option is left undone.
  EXPECT_TRUE(infos.last().startsWith("Результаты автокорректировки:")) << infos.last().toStdString();
  // Counts for PersInf.dbf: no rows removed, one new key.
  EXPECT_TRUE(infos.last().contains("PersInf.dbf: удалено 0, новых ключей 1")) << infos.last().toStdString();
  EXPECT_FALSE(infos.last().contains("Не выполнено")) << infos.last().toStdString();
  // The new person is in the refreshed list and highlighted, with the house
  // number cleaned.
  EXPECT_EQ(CountLabel(), "Всего 4 человека");
  // Busy() at 0 means the command left no busy state.
  EXPECT_EQ(form_->Busy(), 0);
  // The new key is marked (with whoever else the run changed).
  bool marked = false;
  // Marks may hold other keys too; only key 4 must be among them.
  for (const auto& m : db_.Box().Marks().Items()) marked = marked || m.uniqNum == 4;
  EXPECT_TRUE(marked);
  Dbf::TDbfTable t;
  t.Open(db_.OrgFolder() + "PersInf.dbf", Dbf::TOpenMode::Shared, true);
  ASSERT_TRUE(t.Locate("UNIQNUM", 4));
  // Padding is trimmed before comparing, and the house holds "12" rather than "Д.12".
  EXPECT_EQ(t.GetString("HOUSE").trimmed(), "12");
}

TEST_F(DatabaseCommandsTest, CancellingTheOptionsWindowChangesNothing) {
  PutPerson(2, QStringLiteral("ДВОЙНИК"));
  OnNextModal([](QWidget* w) { QTest::mouseClick(Find<QPushButton>(w, "BB_Cancel"), Qt::LeftButton); });
  Action("MM_CheckIntegrity")->trigger();
  // Cancelling shows no message at all, and no key 4 is given out.
  EXPECT_TRUE(db_.Io().Texts("info").isEmpty());
  Dbf::TDbfTable t;
  t.Open(db_.OrgFolder() + "PersInf.dbf", Dbf::TOpenMode::Shared, true);
  EXPECT_FALSE(t.Locate("UNIQNUM", 4));
}

TEST_F(DatabaseCommandsTest, ReindexAndPackEndWithTheirMessageAndTheListRefreshed) {
  Action("MM_Reindex")->trigger();
  ASSERT_FALSE(db_.Io().Texts("info").isEmpty()) << db_.Io().Texts("error").join('\n').toStdString();
  EXPECT_EQ(db_.Io().Texts("info").last(), "Переиндексация успешно завершена");

  // A person deleted behind the list's back goes for good with the pack.
  {
    Dbf::TDbfTable t;
    t.Open(db_.OrgFolder() + "PersInf.dbf");
    ASSERT_TRUE(t.Locate("UNIQNUM", 2));
    t.Delete();
  }
  Action("MM_PackFile")->trigger();
  // Exactly two infos: the reindex message and the pack message.
  ASSERT_EQ(db_.Io().Texts("info").size(), 2) << db_.Io().Texts("error").join('\n').toStdString();
  EXPECT_EQ(db_.Io().Texts("info").last(), "Упаковка файлов БД успешно завершена");
  // Packing removes the deleted row, so three persons become two in both the list and the file.
  EXPECT_EQ(CountLabel(), "Всего 2 человека");
  Dbf::TDbfTable t;
  t.Open(db_.OrgFolder() + "PersInf.dbf", Dbf::TOpenMode::Shared, true);
  EXPECT_EQ(t.RecordCount(), 2u);
  EXPECT_EQ(form_->Busy(), 0);
}

TEST_F(DatabaseCommandsTest, ArchiveThenRestoreBringsTheArchivedPersonsBack) {
  QTemporaryDir backup;
  // The trailing slash matters: archives are written under this path plus the organisation folder
  // Org1.
  db_.Box().Cfg().BackupPath = backup.path() + "/";
  // One yes for the single question the archiving asks.
  db_.Io().answers = {true};
  Action("MM_Arc")->trigger();
  ASSERT_EQ(db_.Io().Texts("info").last(), "Создание архива успешно завершено.")
      << db_.Io().Texts("error").join('\n').toStdString();
  // Exactly one zip must be there after one archiving.
  const QFileInfoList archives = QDir(backup.path() + "/Org1").entryInfoList({"*.zip"}, QDir::Files);
  ASSERT_EQ(archives.size(), 1);

  db_.AddPersons(2);
  // The persons are added behind the form's back, so the list is rebuilt by hand: 3 + 2 = 5.
  form_->RebuildList();
  EXPECT_EQ(CountLabel(), "Всего 5 человек");

  // "No" to the first question: nothing is asked further.
  db_.Io().answers = {false};
  Action("MM_Recov")->trigger();
  EXPECT_EQ(CountLabel(), "Всего 5 человек");

  // Two yes answers, then the chosen archive, restore the three archived persons and drop the two
  // added since.
  db_.Io().answers = {true, true};
  db_.Io().choices = {archives[0].absoluteFilePath()};
  Action("MM_Recov")->trigger();
  ASSERT_FALSE(db_.Io().Texts("info").isEmpty()) << db_.Io().Texts("error").join('\n').toStdString();
  EXPECT_EQ(db_.Io().Texts("info").last(), "Информация была успешно восстановлена из архива")
      << db_.Io().Texts("error").join('\n').toStdString();
  EXPECT_EQ(CountLabel(), "Всего 3 человека");
  EXPECT_EQ(form_->Busy(), 0);
}

TEST_F(DatabaseCommandsTest, RestoreOfABrokenArchiveSaysSoAndKeepsTheDatabase) {
  QTemporaryDir dir;
  const QString bad = dir.path() + "/bad.zip";
  {
    // The file has a .zip name but plain text inside.
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip archive");
  }
  db_.Io().answers = {true, true};
  db_.Io().choices = {bad};
  Action("MM_Recov")->trigger();
  ASSERT_FALSE(db_.Io().Texts("error").isEmpty());
  EXPECT_TRUE(db_.Io().Texts("error").last().startsWith("Невозможно восстановить информацию из архива"));
  // The failed restore leaves the three persons in place.
  EXPECT_EQ(CountLabel(), "Всего 3 человека");
}

}  // namespace

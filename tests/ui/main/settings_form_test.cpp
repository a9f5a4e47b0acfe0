/*
 * Drives the settings dialog over a temporary database, both directly and through the main
 * window's options action. Each test checks what the dialog returns, which warnings it raises
 * through the recording Io, and what reaches the settings file. The form is built from the
 * database box's config, edits are made on named child widgets, and then OK or Cancel is clicked.
 * For the main-window cases, OnNextModal installs the handler before the action is triggered,
 * because the dialog runs modally and the handler must be waiting when it opens.
 */
#include <QCheckBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "storage/data_box.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"
#include "ui/main/main_form.h"
#include "ui/main/settings_form.h"
#include "ui/ui_test_support.h"

namespace {

class SettingsFormTest : public ::testing::Test {
protected:
  // A fresh temporary database for each test: its box supplies the config the form starts from,
  // and its Io records the messages shown.
  TTempDatabase db_;
};

TEST_F(SettingsFormTest, FourButtonsShowOnePageEach) {
  TSettingsForm form(db_.Box().Cfg(), db_.Io());
  form.show();
  // The two lists are parallel: button i must bring up page i, and every other page must then be
  // hidden.
  const QStringList buttons = {"SB_General", "SB_Folders", "SB_Checkers", "SB_Kladr"};
  const QStringList pages = {"TS_General", "TS_Folders", "TS_Checkers", "TS_Kladr"};
  for (int i = 0; i < buttons.size(); ++i) {
    QTest::mouseClick(Find<QToolButton>(&form, buttons[i]), Qt::LeftButton);
    EXPECT_EQ(Find<QStackedWidget>(&form, "PC_Pages")->currentWidget()->objectName(), pages[i]);
    for (const QString& p : pages) EXPECT_EQ(Find<QWidget>(&form, p)->isVisible(), p == pages[i]);
  }
}

TEST_F(SettingsFormTest, OkTakesEveryEditedValueWithoutWarningsWhenFontsStay) {
  TSettingsForm form(db_.Box().Cfg(), db_.Io());
  form.show();
  Find<QCheckBox>(&form, "CB_EnterAsTab")->setChecked(true);
  // CheckCross and NoEditUnLoaded are tri-state boxes; the test expects the partial state to come
  // back as 2 and the unchecked state as 0.
  Find<QCheckBox>(&form, "CB_CheckCross")->setCheckState(Qt::PartiallyChecked);
  Find<QCheckBox>(&form, "CB_NoEditUnLoaded")->setCheckState(Qt::Unchecked);
  // The surrounding spaces are given on purpose: the result must hold the path trimmed and with a
  // trailing slash added, /tmp/packs/.
  Find<QLineEdit>(&form, "ED_UnLoadPath")->setText("  /tmp/packs  ");
  Find<QCheckBox>(&form, "CB_CreateTypedFolders")->setChecked(true);
  Find<QCheckBox>(&form, "CB_UseCheckPSN")->setChecked(true);
  // Trimmed as well, but as a file path it gets no trailing slash.
  Find<QLineEdit>(&form, "ED_CheckPSNFile")->setText(" /opt/check/CheckPSN.exe ");
  // The options string is kept exactly as typed, including the space inside it.
  Find<QLineEdit>(&form, "ED_CheckPSNOpt")->setText("U# /Q");
  Find<QCheckBox>(&form, "CB_NoScopes")->setChecked(true);
  Find<QCheckBox>(&form, "CB_MinSubst")->setChecked(false);
  Find<QSpinBox>(&form, "SE_PrintFontDeltaSize")->setValue(2);
  QTest::mouseClick(Find<QPushButton>(&form, "BB_Ok"), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  const TCfgRec& r = form.Result();
  EXPECT_TRUE(r.EnterAsTab);
  EXPECT_EQ(r.CheckCross, 2);
  EXPECT_EQ(r.NoEditUnLoaded, 0);
  EXPECT_EQ(r.UnLoadPath, "/tmp/packs/");
  EXPECT_TRUE(r.CreateTypedFolders);
  EXPECT_TRUE(r.UseCheckPSN);
  EXPECT_EQ(r.CheckPSNFile, "/opt/check/CheckPSN.exe");
  EXPECT_EQ(r.CheckPSNOpt, "U# /Q");
  EXPECT_TRUE(r.NoScopes);
  EXPECT_FALSE(r.MinSubst);
  EXPECT_EQ(r.PrintFontDeltaSize, 2);
  // Fields left untouched come back equal to the config the form was built from.
  EXPECT_EQ(r.MainFontName, db_.Box().Cfg().MainFontName);
  EXPECT_EQ(r.BasePath, db_.Box().Cfg().BasePath);
  // Only the print font changed: no restart needed.
  EXPECT_TRUE(db_.Io().Texts("warning").isEmpty());
}

TEST_F(SettingsFormTest, MissingAddressClassifierFilesSwitchItsUseOff) {
  TSettingsForm form(db_.Box().Cfg(), db_.Io());
  // The form is never shown here. The path names a folder under the base folder that the test does
  // not create, so the check on OK finds no classifier files, turns ToUseKladr back off and gives
  // exactly one warning.
  Find<QCheckBox>(&form, "CB_ToUseKladr")->setChecked(true);
  Find<QLineEdit>(&form, "ED_KladrPath")->setText(db_.BaseFolder() + "NoKladr");
  QTest::mouseClick(Find<QPushButton>(&form, "BB_Ok"), Qt::LeftButton);
  EXPECT_FALSE(form.Result().ToUseKladr);
  EXPECT_EQ(db_.Io().Texts("warning"),
            QStringList{"Файлы КЛАДР не обнаружены! Возможность использования КЛАДР будет отключена."});
}

TEST_F(SettingsFormTest, ChangedWindowFontAsksForARestart) {
  TSettingsForm form(db_.Box().Cfg(), db_.Io());
  // Raising the main font size by one, unlike the print font change in the OK test, makes the
  // dialog warn that a restart is needed.
  Find<QSpinBox>(&form, "SE_MainFontDeltaSize")->setValue(1);
  QTest::mouseClick(Find<QPushButton>(&form, "BB_Ok"), Qt::LeftButton);
  EXPECT_EQ(db_.Io().Texts("warning"), QStringList{"Изменены шрифты программы. Необходимо перезапустить программу."});
}

TEST_F(SettingsFormTest, CancelLeavesTheSettingsAsTheyWere) {
  TMainForm main(db_.Box(), db_.Io());
  main.FirstRun();
  // Registered before the action fires, because the dialog is modal and blocks inside trigger; the
  // handler ticks a box and then cancels.
  OnNextModal([](QWidget* dialog) {
    Find<QCheckBox>(dialog, "CB_EnterAsTab")->setChecked(true);
    QTest::mouseClick(Find<QPushButton>(dialog, "BB_Cancel"), Qt::LeftButton);
  });
  Find<QAction>(&main, "MM_Options")->trigger();
  // Cancel must discard the tick, so the box's live config still has EnterAsTab off.
  EXPECT_FALSE(db_.Box().Cfg().EnterAsTab);
}

TEST_F(SettingsFormTest, FromTheMainWindowTheKeysReachTheSettingsFile) {
  {
    TMainForm main(db_.Box(), db_.Io());
    main.FirstRun();
    OnNextModal([](QWidget* dialog) {
      Find<QCheckBox>(dialog, "CB_EnterAsTab")->setChecked(true);
      Find<QCheckBox>(dialog, "CB_CheckCross")->setCheckState(Qt::Unchecked);
      Find<QLineEdit>(dialog, "ED_CheckXMLFile")->setText("/opt/CheckXML");
      Find<QCheckBox>(dialog, "CB_DiffHighlight")->setChecked(false);
      QTest::mouseClick(Find<QPushButton>(dialog, "BB_Ok"), Qt::LeftButton);
    });
    Find<QAction>(&main, "MM_Options")->trigger();
    // No folder changed: the database stays open as it was.
    EXPECT_FALSE(db_.Io().Texts("status").contains("Открытие БД ..."));
  }
  const QString ini = db_.Box().Cfg().IniPath;
  db_.Close();
  TIniFile file(ini);
  // Booleans are written as 1 and 0, so the unchecked CheckCross becomes 0; DiffHighlight is kept
  // in the KLADR section rather than in Options.
  EXPECT_EQ(file.ReadString("Options", "EnterAsTab"), "1");
  EXPECT_EQ(file.ReadString("Options", "CheckCross"), "0");
  EXPECT_EQ(file.ReadString("Options", "CheckXMLFile"), "/opt/CheckXML");
  EXPECT_EQ(file.ReadString("KLADR", "DiffHighlight"), "0");
}

TEST_F(SettingsFormTest, ChangingTheCodesFolderReopensTheDatabase) {
  TMainForm main(db_.Box(), db_.Io());
  main.FirstRun();
  // A folder under the base folder that the test does not create beforehand; the last check shows
  // that pressing OK makes it.
  const QString codes = db_.BaseFolder() + "Codes2";
  OnNextModal([codes](QWidget* dialog) {
    Find<QLineEdit>(dialog, "ED_CodesPath")->setText(codes);
    QTest::mouseClick(Find<QPushButton>(dialog, "BB_Ok"), Qt::LeftButton);
  });
  Find<QAction>(&main, "MM_Options")->trigger();
  EXPECT_TRUE(db_.Io().Texts("status").contains("Открытие БД ..."));
  // The box stores the new codes folder with a trailing slash added.
  EXPECT_EQ(db_.Box().CodesFolder(), codes + "/");
  EXPECT_TRUE(QFileInfo::exists(codes + "/"));
}

}  // namespace

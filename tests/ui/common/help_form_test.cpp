// The Help menu opens the shipped guide and rules; the guide's table of
// contents leads to its headings.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "support/temp_database.h"
#include "ui/common/help_form.h"
#include "ui/main/main_form.h"
#include "ui/ui_test_support.h"

namespace {

// A program folder holding the shipped documents, as the build and the
// package lay them out.
void ShipDocs(const QString& programFolder) {
  // mkpath creates the "doc" folder; names are appended to programFolder directly, so it must end
  // with a separator.
  ASSERT_TRUE(QDir().mkpath(programFolder + "doc"));
  // QFile::copy fails when the target already exists, so each call needs a fresh program folder.
  for (const char* name : {"guide.md", "rules.md"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVARIS_SOURCE_DIR "/docs/") + name, programFolder + "doc/" + name));
}

// Triggers the named menu action and returns the newest THelpForm child of the main window, or
// null when none has opened.
THelpForm* OpenHelp(TMainForm& form, const char* command) {
  form.findChild<QAction*>(QString::fromLatin1(command))->trigger();
  const auto helps = form.findChildren<THelpForm*>();
  return helps.isEmpty() ? nullptr : helps.last();
}

TEST(HelpForm, HelpMenuOpensTheGuideAndTheRules) {
  TTempDatabase db(2);
  ShipDocs(db.ProgramFolder());
  TMainForm form(db.Box(), db.Io());
  // FirstRun runs before the Help menu actions are triggered.
  form.FirstRun();

  THelpForm* guide = OpenHelp(form, "MM_Contents");
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->Loaded());
  EXPECT_TRUE(guide->isVisible());
  EXPECT_EQ(guide->windowTitle(), "Кварис — руководство пользователя");
  EXPECT_TRUE(guide->Browser()->toPlainText().contains("Командная строка для пакетной работы"));
  if (!qEnvironmentVariableIsEmpty("KVARIS_SCREENSHOTS"))
    guide->grab().save(qEnvironmentVariable("KVARIS_SCREENSHOTS") + "/help_form.png");

  THelpForm* rules = OpenHelp(form, "MM_Rule");
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->windowTitle(), "Правила заполнения");
}

// Every markdown link to a fragment in the guide's source must reach a heading in the loaded
// guide.
TEST(HelpForm, EveryContentsLinkOfTheGuideFindsItsHeading) {
  TTempDatabase db;
  ShipDocs(db.ProgramFolder());
  THelpForm guide(db.ProgramFolder(), "guide.md");
  ASSERT_TRUE(guide.Loaded());
  QFile f(QStringLiteral(KVARIS_SOURCE_DIR "/docs/guide.md"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  int links = 0;
  for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
    const int at = line.indexOf("](#");
    if (at < 0) continue;
    // The fragment runs from just after "](#" up to the next ")": in "- [A](#b)" it is "b".
    const QString fragment = line.mid(at + 3, line.indexOf(')', at) - at - 3);
    EXPECT_TRUE(guide.GoToHeading(fragment)) << fragment.toStdString();
    ++links;
  }
  // At least 8 links must be found, so the scan cannot pass by finding none.
  EXPECT_GE(links, 8);
}

// A click on a line of the contents takes the guide to that heading.
TEST(HelpForm, ClickingAContentsLinkMovesToItsHeading) {
  TTempDatabase db;
  ShipDocs(db.ProgramFolder());
  THelpForm guide(db.ProgramFolder(), "guide.md");
  ASSERT_TRUE(guide.Loaded());
  guide.show();
  QTextBrowser* b = guide.Browser();
  for (const char* heading : {"Формирование пачек", "Главное окно"}) {
    // The first place the text stands is its line in the contents.
    QTextCursor link = b->document()->find(QString::fromUtf8(heading));
    ASSERT_FALSE(link.isNull()) << heading;
    ASSERT_EQ(link.block().blockFormat().headingLevel(), 0) << heading;
    b->setTextCursor(link);
    b->ensureCursorVisible();
    // The click lands 8 px left of the cursor's spot at the end of the found text, so it falls on
    // the link's own text.
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, b->cursorRect(link).center() - QPoint(8, 0));
    // After the click, the cursor's block must be a heading whose text matches the link.
    const QTextBlock at = b->textCursor().block();
    EXPECT_GT(at.blockFormat().headingLevel(), 0) << heading;
    EXPECT_EQ(at.text(), QString::fromUtf8(heading));
  }
}

TEST(HelpForm, AMissingDocumentSaysSo) {
  // With no such folder the guide is not loaded, and the browser names the missing file instead.
  THelpForm help("/nonexistent/", "guide.md");
  EXPECT_FALSE(help.Loaded());
  EXPECT_EQ(help.Browser()->toPlainText(), "Файл справки не найден: guide.md");
}

}  // namespace

// The template editor's rules without its window.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "import/template_editor.h"
#include "import/template_text_file.h"
#include "support/qt_printers.h"
#include "support/scripted_user_io.h"

namespace {

// One row of the Add table: the three number boxes go in as raw text, as a user would type them,
// and message is the only error text expected, with nullptr meaning Add must succeed.
struct TAddCase {
  const char* what;
  const char* no;
  const char* pos;
  const char* len;
  const char* message;  // nullptr: added
};

class EditorAdd : public ::testing::TestWithParam<TAddCase> {};

// Every case adds the same field and type, and only one box is wrong at a time, so the single
// error names that box. A refused Add must leave changed false, and an accepted one must set it.
TEST_P(EditorAdd, TheNumberBoxesMustHoldNumbers) {
  const TAddCase& c = GetParam();
  TScriptedUserIo io;
  TTemplateEditor e(io);
  const bool ok = e.Add("PersInfo.FAM", kTtStr, c.no, c.pos, c.len);
  EXPECT_EQ(ok, c.message == nullptr) << c.what;
  if (c.message) {
    EXPECT_EQ(io.Texts("error"), QStringList{QString::fromUtf8(c.message)}) << c.what;
  }
  EXPECT_EQ(e.changed, ok) << c.what;
}

// The sequence number is refused when it is not a number or is above 255 ("256"). The position is
// refused when empty, and the length at 300. The first two expected texts end in ". " with a
// trailing blank and the others in "."; they are compared exactly.
INSTANTIATE_TEST_SUITE_P(
    Boxes, EditorAdd,
    ::testing::Values(TAddCase{"all numbers", "0", "0", "10", nullptr},
                      TAddCase{"number", "x", "0", "10", "Ошибка в числовом поле \"Порядковый номер\". "},
                      TAddCase{"number above 255", "256", "0", "10", "Ошибка в числовом поле \"Порядковый номер\". "},
                      TAddCase{"position", "0", "", "10", "Ошибка в числовом поле \"Позиция в строке\"."},
                      TAddCase{"length", "0", "0", "300", "Ошибка в числовом поле \"Длина поля\"."}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Adding "a" after "A" is refused as a duplicate, so names compare without regard to case. Fixed
// rows sort by position (A at 0 before B at 20) and are renumbered 0 and 1 from the typed 3 and 7.
// Once delimited, the change gives A number 5 and date type; rows then sort by number, so B (1)
// comes first.
TEST(TemplateEditor, FixedRowsFollowTheirPositionsAndDelimitedRowsTheirNumbers) {
  TScriptedUserIo io;
  TTemplateEditor e(io);
  ASSERT_TRUE(e.Add("B", kTtStr, "7", "20", "5"));
  ASSERT_TRUE(e.Add("A", kTtStr, "3", "0", "20"));
  EXPECT_FALSE(e.Add("a", kTtStr, "1", "40", "5"));
  EXPECT_EQ(io.Texts("error").last(), QStringLiteral("Поле с таким именем уже есть в списке"));
  EXPECT_FALSE(e.Add("  ", kTtStr, "1", "40", "5"));  // an empty name does nothing
  ASSERT_EQ(e.Rows().size(), 2);
  EXPECT_EQ(e.Rows()[0].name, "A");
  EXPECT_EQ(e.Rows()[0].no, 0);  // renumbered in position order
  EXPECT_EQ(e.Rows()[1].no, 1);
  e.SetDelimited(true);
  ASSERT_TRUE(e.Change(-1, "A", kTtDate, "5", "0", "0"));
  EXPECT_EQ(e.Rows()[0].name, "B");
  EXPECT_EQ(e.Rows()[1].type, int(kTtDate));
}

// Saving clears changed. Reopening restores the separators and the DOS flag, turns names upper
// case ("Stage.PER_BEGIN" becomes "STAGE.PER_BEGIN") and keeps their numbers. WantsStages is true
// because a Stage field is present; WantsDues is false because no PersDue field is.
TEST(TemplateEditor, ASavedTemplateOpensToTheSameRowsAndBoxes) {
  QTemporaryDir dir;
  TScriptedUserIo io;
  TTemplateEditor e(io);
  e.SetDelimited(true);
  ASSERT_TRUE(e.Add("PersInfo.FAM", kTtStr, "0", "0", "0"));
  ASSERT_TRUE(e.Add("Stage.PER_BEGIN", kTtDate, "2", "0", "0"));
  e.fieldSep = ";";
  e.strSep = "<>";
  e.dateSep = ".";
  e.dos = true;
  TTemplateTextFile f;
  ASSERT_TRUE(e.Save(dir.filePath("t.tpl"), f));
  EXPECT_FALSE(e.changed);
  TTemplateEditor back(io);
  TTemplateTextFile g;
  ASSERT_TRUE(back.Open(dir.filePath("t.tpl"), g));
  EXPECT_TRUE(back.Delimited());
  EXPECT_EQ(back.fieldSep, ";");
  EXPECT_EQ(back.strSep, "<>");
  EXPECT_EQ(back.dateSep, ".");
  EXPECT_TRUE(back.dos);
  ASSERT_EQ(back.Rows().size(), 2);
  EXPECT_EQ(back.Rows()[1].name, "STAGE.PER_BEGIN");
  EXPECT_EQ(back.Rows()[1].no, 2);
  EXPECT_TRUE(back.WantsStages());
  EXPECT_FALSE(back.WantsDues());
}

// The source list begins with PersInfo.OFFICE, and each entry carries its caption, type and type
// caption; two known entries are checked.
TEST(TemplateEditor, SourcesNameTheirTableAndType) {
  const QList<TTemplateSource> s = TTemplateEditor::Sources();
  ASSERT_FALSE(s.isEmpty());
  EXPECT_EQ(s.first().name, "PersInfo.OFFICE");
  bool fam = false, insur = false;
  for (const auto& f : s) {
    if (f.name == "PersInfo.FAM") fam = f.caption == QStringLiteral("Персон.данные:Фамилия") && f.type == kTtStr;
    if (f.name == "PersDue.INSURPART") insur = f.type == kTtReal && f.typeCaption == QStringLiteral("Вещественный");
  }
  EXPECT_TRUE(fam);
  EXPECT_TRUE(insur);
}

}  // namespace

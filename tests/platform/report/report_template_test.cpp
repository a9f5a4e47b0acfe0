/*
 * Tests how report templates are parsed, found and loaded, and the error texts a user sees.
 * ErrorOf parses XML under the file name Bad.frf and returns the TKvError text, or "(loaded)" when
 * parsing succeeds, so a template that wrongly loads shows up as a failed text match. Write and
 * kSmall put minimal templates on disk for the locator tests. Those tests check folder search
 * order, case-insensitive names, refusal of paths and non-files, and windows-1251 and BOM-prefixed
 * input.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/error.h"
#include "platform/report/report_locator.h"
#include "platform/text.h"
#include "report_fixture.h"
#include "support/qt_printers.h"

namespace {
QString ErrorOf(const QString& xml) {
  try {
    ParseTemplate(xml, "Bad.frf");
  } catch (const TKvError& e) {
    return e.Text();
  }
  return QStringLiteral("(loaded)");
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // ASSERT_TRUE in a void helper returns only from Write, not from the calling test, so the test
  // continues and fails on later checks.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Smallest valid template; its name X tells the locator test which file was loaded.
const QByteArray kSmall = R"(<report name="X"><band type="title" height="5"><text x="0" y="0" w="9" h="5">x</text></band></report>)";
}  // namespace

TEST(ReportTemplate, MalformedTemplatesNameFileAndLine) {
  struct TCase {
    const char* xml;
    const char* message;
  } cases[] = {
      {"<report>\n<band type=\"title\" height=\"5\">\n<text x=\"0\" y=\"0\" w=\"1\" h=\"1\">a</txet>\n</band></report>",
       "Ошибка в шаблоне формы Bad.frf, строка 3: "},
      {"<report>\n  <band type=\"title\" height=\"5\">\n    <text x=\"0\" y=\"0\" w=\"1\" h=\"1\" colour=\"red\">a</text>\n",
       "Ошибка в шаблоне формы Bad.frf, строка "},  // cut short: a parse error
      {"<report>\n<band type=\"title\" height=\"5\">\n\n<text x=\"0\" y=\"0\" w=\"1\" h=\"1\" colour=\"red\">a</text></band></report>",
       "Ошибка в шаблоне формы Bad.frf, строка 4: неизвестный атрибут colour у <text>"},
      {"<report>\n<band type=\"title\" height=\"5\"><text x=\"0\" y=\"0\" w=\"1\" h=\"1\">[Fam</text></band></report>",
       "строка 2: незакрытая скобка [ в тексте"},
      {"<report><band type=\"title\" height=\"5\"><text x=\"0\" y=\"0\" w=\"1\" h=\"1\">[Fam:euro]</text></band></report>",
       "строка 1: неизвестный формат значения euro в [Fam:euro]"},
      {"<report><band type=\"title\" height=\"5\"><text x=\"0\" y=\"0\" w=\"1\" h=\"1\">[ ]</text></band></report>",
       "пустое или неверное имя значения"},
      {"<report><band type=\"title\" height=\"abc\"/></report>", "атрибут height должен быть числом от 0 до 1000"},
      {"<report><band type=\"title\" height=\"nan\"/></report>", "атрибут height должен быть числом"},
      {"<report><band type=\"title\"/></report>", "нет атрибута height у <band>"},
      {"<report><band type=\"middle\" height=\"1\"/></report>", "тип полосы должен быть"},
      {"<report><band type=\"data\" height=\"1\"/></report>", "у полосы data нет ни набора данных"},
      {"<report><band type=\"title\" height=\"1\"><circle/></band></report>", "неизвестный элемент <circle>"},
      {"<report><band type=\"title\" height=\"1\"><cells x=\"0\" y=\"0\" w=\"5\" h=\"5\" mask=\"--\"/></band></report>",
       "в маске нет ни одной клетки #"},
      {"<report page=\"A5\" margin=\"80\"/>", "поля не оставляют места на листе"},
      {"<form/>", "ожидался элемент <report>"},
      {"", "строка 1: "},
      {"\xff\xfe<", "Ошибка в шаблоне формы Bad.frf, строка 1"},
  };
  for (const TCase& c : cases) {
    const QString error = ErrorOf(QString::fromUtf8(c.xml));
    EXPECT_TRUE(error.startsWith("Ошибка в шаблоне формы Bad.frf, строка ")) << error.toStdString();
    // On failure both the template and the actual text are printed, so the failing case can be
    // identified.
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.xml << "\n -> " << error.toStdString();
  }
}

TEST(ReportTemplate, MissingTemplateMessage) {
  QTemporaryDir dir;
  const QString path = dir.filePath("ADV1.frf");
  try {
    // Reaching FAIL means Load returned normally for a path that does not exist.
    TReportTemplate::Load(path);
    FAIL() << "loaded a missing file";
  } catch (const TKvError& e) {
    EXPECT_EQ(e.Text(), "Не найден шаблон формы:\n" + path);
  }
  // Something that is not a regular file is no template, and reading it
  // must not hang: a folder, an endless device.
  for (const QString& odd : {dir.path(), QStringLiteral("/dev/zero")}) {
    // The folder and /dev/zero both exist but must get the same message as an absent file;
    // ADD_FAILURE instead of FAIL keeps the loop going to the next path.
    try {
      TReportTemplate::Load(odd);
      ADD_FAILURE() << "loaded " << odd.toStdString();
    } catch (const TKvError& e) {
      EXPECT_EQ(e.Text(), "Не найден шаблон формы:\n" + odd);
    }
  }
  try {
    // When no folder has the name, the message names the path in the first folder of the list, not
    // the last one tried.
    ReportLocator::Load("ADV61.frf", {dir.path() + "/Template", dir.path()});
    FAIL() << "loaded a missing file";
  } catch (const TKvError& e) {
    EXPECT_EQ(e.Text(), "Не найден шаблон формы:\n" + dir.path() + "/Template/ADV61.frf");
  }
}

TEST(ReportTemplate, SettingsFolderFirstThenProgramFolderAnyCase) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("Template");
  QDir(dir.path()).mkdir("program");
  const QString settings = dir.filePath("Template"), program = dir.filePath("program");
  Write(program + "/ADV1.frf", kSmall);
  Write(program + "/List.frf", kSmall);
  Write(settings + "/adv1.FRF", kSmall);
  // The settings folder is searched first and case is ignored, so adv1.FRF in settings wins over
  // ADV1.frf in program.
  EXPECT_EQ(ReportLocator::Find("ADV1.frf", {settings, program}), settings + "/adv1.FRF");
  // settings has no list file, so the search falls through to program and returns the file's
  // actual spelling List.frf.
  EXPECT_EQ(ReportLocator::Find("list.frf", {settings, program}), program + "/List.frf");
  // Find signals absence with an empty string, while Load throws, as tested above.
  EXPECT_EQ(ReportLocator::Find("SZV41.frf", {settings, program}), QString());
  // A name is a bare file name: nothing outside the folders is reached.
  EXPECT_EQ(ReportLocator::Find("../program/List.frf", {settings}), QString());
  // An absolute path is refused too, even though the file exists.
  EXPECT_EQ(ReportLocator::Find(program + "/List.frf", {settings}), QString());
  EXPECT_EQ(ReportLocator::Load("List.frf", {settings, program})->name, "X");
}

TEST(ReportTemplate, Cp1251TemplateSavedByAWindowsEditorReadsItsCyrillic) {
  const QString body = QStringLiteral(
      "<report name=\"Опись\">\n<band type=\"title\" height=\"5\">"
      "<text x=\"0\" y=\"0\" w=\"9\" h=\"5\">ОПИСЬ [Ном]</text></band></report>");
  // The body is encoded with Text::ToAnsi under a windows-1251 prolog; the checks below require
  // Parse to give back the same Cyrillic name and texts.
  auto t = TReportTemplate::Parse("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + Text::ToAnsi(body), "W.frf");
  EXPECT_EQ(t->name, "Опись");
  // A bracketed value splits a text into segments: the literal "ОПИСЬ " and the value name "Ном"
  // without its brackets.
  ASSERT_EQ(t->bands.at(0).items.at(0).segments.size(), 2u);
  EXPECT_EQ(t->bands[0].items[0].segments[0].text, "ОПИСЬ ");
  EXPECT_EQ(t->bands[0].items[0].segments[1].text, "Ном");
  // Any other declared encoding is an error with the file-and-line prefix, even for an otherwise
  // valid report.
  EXPECT_EQ(ErrorOf("<?xml version=\"1.0\" encoding=\"koi8-r\"?>\n<report/>"),
            "Ошибка в шаблоне формы Bad.frf, строка 1: кодировка koi8-r не поддерживается, нужна UTF-8 или windows-1251");
  // UTF-8 with a byte order mark, as some editors save it.
  EXPECT_EQ(TReportTemplate::Parse("\xEF\xBB\xBF" + body.toUtf8(), "B.frf")->name, "Опись");
}

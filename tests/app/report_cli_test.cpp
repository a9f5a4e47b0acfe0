/*
 * Runs the report subcommand through RunCli without opening a test base. Empty forms are rendered
 * to PDF and read back as text with the external pdftotext tool, so that tool must be on PATH.
 * Other tests render a template filled from a JSON values file and check the page count and the
 * page listing. One checks that a templates folder named in a KVARIS.INI file is searched before
 * the forms beside the program. A table covers bad templates and arguments with their exit codes
 * and stderr texts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/cli_runner.h"

namespace {
// pdftotext -layout writes the text to stdout because of the "-" argument, and the helper waits up
// to 60 s for it. If the tool is missing or fails, the result is empty, and the callers' contains
// checks fail.
QString PdfText(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A failed ASSERT here returns only from this helper; the calling test goes on. The QFile
// destructor closes and flushes the file.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Settings whose templates folder is `folder`.
QString IniWithTemplates(const QTemporaryDir& dir, const QString& folder) {
  // Writes a [Path] section with CRLF line ends. TemplatePath gets the folder in the local 8-bit
  // encoding plus a trailing slash.
  const QString ini = dir.filePath("KVARIS.INI");
  Write(ini, "[Path]\r\nTemplatePath=" + folder.toLocal8Bit() + "/\r\n");
  return ini;
}
}  // namespace

TEST(ReportCli, EveryEmptyFormIsAReadablePdf) {
  QTemporaryDir dir;
  struct {
    const char* name;
    const char* caption;
  } cases[] = {
      {"ADV1", "АНКЕТА ЗАСТРАХОВАННОГО ЛИЦА"},
      {"ADV2", "ЗАЯВЛЕНИЕ ОБ ОБМЕНЕ СТРАХОВОГО СВИДЕТЕЛЬСТВА"},
      {"ADV3", "ЗАЯВЛЕНИЕ О ВЫДАЧЕ ДУБЛИКАТА СТРАХОВОГО СВИДЕТЕЛЬСТВА"},
      {"ADV11", "уплаты страховых взносов на обязательное пенсионное страхование"},
      {"SZV41", "Форма СЗВ-4-1"},
      {"SZV42", "Форма СЗВ-4-2"},
      {"SZVK", "за период до регистрации в системе обязательного пенсионного страхования"},
      {"DSV1", "ЗАЯВЛЕНИЕ"},
      {"ADV61", "документов, передаваемых страхователем в ПФР"},
  };
  // Each of the nine names is rendered empty to its own PDF, and the PDF's text must contain that
  // form's caption.
  for (const auto& c : cases) {
    const QString pdf = dir.filePath(QString::fromUtf8(c.name) + ".pdf");
    const TCliResult r = RunCli({"report", "empty", c.name, "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err.toStdString();
    EXPECT_TRUE(PdfText(pdf).contains(QString::fromUtf8(c.caption))) << c.name;
  }
}

TEST(ReportCli, RenderWithValuesWritesThemAndCountsPages) {
  QTemporaryDir dir;
  const QString values = dir.filePath("values.json");
  // The values hold DateMade with escaped quotes, ManCount 40 and a List of 40 rows. A comma goes
  // before each row except the first: i=0 gives {"Fam": "ЩУКИНА0"...}, and i=1 gives ,{"Fam":
  // "ЩУКИНА1"...}.
  QByteArray json = R"({"DateMade": "\"5\" января 2005", "ManCount": 40, "List": [)";
  for (int i = 0; i < 40; ++i)
    json += QStringLiteral(R"(%1{"Fam": "ЩУКИНА%2", "PFNum": "123-456-789 01", "PackNum": 7})").arg(i ? "," : "").arg(i).toUtf8();
  json += "]}";
  Write(values, json);
  const QString pdf = dir.filePath("list.pdf");
  TCliResult r = RunCli({"report", "render", "List.frf", "--values", values, "--pdf", pdf});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains("ЩУКИНА0")) << text.toStdString();
  EXPECT_TRUE(text.contains("ЩУКИНА39"));
  EXPECT_TRUE(text.contains("\"5\" января 2005"));
  // With --pages and --json only the count is printed, and 40 rows fill 2 pages of List.frf.
  r = RunCli({"--json", "report", "render", "List.frf", "--values", values, "--pages"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.trimmed(), R"({"pages":2})");
  // Without an output the prepared pages are listed.
  r = RunCli({"report", "render", "List.frf", "--values", values});
  EXPECT_TRUE(r.out.contains("page 2 List portrait\n")) << r.out.toStdString();
}

TEST(ReportCli, SettingsTemplatesFolderComesFirst) {
  QTemporaryDir dir;
  // The folder's adv61emp.frf is lowercase. "report empty ADV61" still finds it, so an empty form
  // NAME is looked up as NAMEEMP.frf, the same as the path in the NOSUCH error case, and the
  // name's case does not matter.
  QDir(dir.path()).mkdir("forms");
  Write(dir.filePath("forms/adv61emp.frf"),
        R"(<report><band type="title" height="9"><text x="0" y="0" w="90" h="9">СВОЯ ОПИСЬ</text></band></report>)");
  const QString ini = IniWithTemplates(dir, dir.filePath("forms"));
  const TCliResult r = RunCli({"--ini", ini, "report", "empty", "ADV61", "--pages"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Render with no output dumps the template's text, which shows the folder's own СВОЯ ОПИСЬ was
  // used.
  const TCliResult dump = RunCli({"--ini", ini, "report", "render", "ADV61EMP.frf"});
  EXPECT_TRUE(dump.out.contains("СВОЯ ОПИСЬ")) << dump.out.toStdString();
  // Forms not in that folder still come from beside the program.
  EXPECT_EQ(RunCli({"--ini", ini, "report", "empty", "ADV1", "--pages"}).out.trimmed(), "1");
}

TEST(ReportCli, BadTemplatesAndArguments) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("forms");
  const QString ini = IniWithTemplates(dir, dir.filePath("forms"));
  Write(dir.filePath("forms/Broken.frf"), "<report>\n<band type=\"title\" height=\"x\"/>\n</report>\n");
  Write(dir.filePath("values.json"), "{\"a\": ");
  struct {
    QStringList args;
    int exitCode;
    QString err;
  } cases[] = {
      {{"--ini", ini, "report", "empty", "NOSUCH", "--pdf", dir.filePath("x.pdf")}, 1,
       "Не найден шаблон формы:\n" + dir.filePath("forms") + "/NOSUCHEMP.frf"},
      {{"--ini", ini, "report", "render", "Broken.frf", "--pages"}, 1,
       "Ошибка в шаблоне формы " + dir.filePath("forms") + "/Broken.frf, строка 2: атрибут height"},
      {{"report", "render", "List.frf", "--values", dir.filePath("values.json")}, 1, "Ошибка в файле значений"},
      {{"report", "render", "List.frf", "--values", dir.filePath("none.json")}, 1, "Не удалось прочитать файл значений"},
      {{"report", "empty", "ADV1"}, 2, "Не задан файл --pdf"},
      {{"report", "empty", "../ADV1", "--pages"}, 2, "Неверное имя формы"},
      {{"report", "render"}, 2, "Не хватает аргументов"},
  };
  // Each case checks its exit code, and that stderr contains the expected text. Exit 1 is for
  // template and values failures; exit 2 is for bad arguments.
  for (const auto& c : cases) {
    const TCliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
  }
  // The missing template stops the run before any x.pdf is written.
  EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
}

/*
 * Paints prepared reports to PDF and reads the files back with the poppler command-line tools. The
 * tests check that Cyrillic values are extractable text, that the page count is right, that every
 * font is embedded, that unwritable targets or an empty report throw TKvError and leave no file,
 * and that the print font comes from the paint options only when it is installed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/error.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_preparer.h"
#include "report_fixture.h"
#include "support/qt_printers.h"

namespace {
// Waits up to 60 seconds. On a timeout or a non-zero exit it returns a "(program failed)" marker
// instead of output, so the contains() checks fail and show that marker rather than hang or throw.
QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("(%1 failed)").arg(program);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// One form with every kind of item: plain and bold centred text, an underlined field, masked
// cells, a filled frame and a dashed line. A data band over "Rows" shows each Sum with the money
// format.
const char* kFormXml = R"(<report name="ADV1" title="Анкета">
  <band type="title" height="40">
    <text x="0" y="0" w="190" h="8" size="14" bold="yes" align="center">АНКЕТА ЗАСТРАХОВАННОГО ЛИЦА</text>
    <text x="0" y="10" w="30" h="6">Фамилия</text>
    <text x="30" y="10" w="100" h="6" border="b">[FAM]</text>
    <cells x="0" y="20" w="5" h="6" mask="###-###-### ##">[PFNUM]</cells>
    <frame x="0" y="30" w="190" h="8" fill="10"/>
    <line x1="0" y1="39" x2="190" y2="39" dashed="yes"/>
  </band>
  <band type="data" height="8" dataset="Rows"><text x="0" y="0" w="190" h="8">[Sum:money] руб.</text></band>
</report>)";
}  // namespace

TEST(ReportPdf, CyrillicValuesAreTextInTheFileWithEmbeddedFonts) {
  EnsureGuiApplication();
  QTemporaryDir dir;
  auto t = ParseTemplate(kFormXml);
  TMapReportSource s;
  s.Set("FAM", "ЩЕРБАКОВА-ЁЛКИНА");
  s.Set("PFNUM", "12345678901");
  // Forty rows of the 8 mm data band run past the first page, which gives the two pages checked
  // below.
  for (int i = 0; i < 40; ++i) s.AddRow("Rows", {{"Sum", "1234.5"}});
  const TPreparedReport r = ReportPreparer::Prepare(t, s);
  ASSERT_EQ(r.PageCount(), 2);
  const QString pdf = dir.filePath("out.pdf");
  ReportPainter::WritePdf(r, pdf);
  const QString text = RunTool("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(text.contains("АНКЕТА ЗАСТРАХОВАННОГО ЛИЦА")) << text.toStdString();
  EXPECT_TRUE(text.contains("ЩЕРБАКОВА-ЁЛКИНА")) << text.toStdString();
  EXPECT_TRUE(text.contains("1 234,50 руб.")) << text.toStdString();
  // pdfinfo prints a "Pages:" line, and the regex needs exactly 2 there.
  EXPECT_EQ(RunTool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\n")), true);
  // Every font is embedded: the file shows the same on any machine.
  const QString fonts = RunTool("pdffonts", {pdf});
  EXPECT_TRUE(fonts.contains("DejaVu")) << fonts.toStdString();
  // In pdffonts' table the "emb" column comes before "sub", "uni" and the object numbers. A row
  // whose emb is "no" would match this pattern.
  EXPECT_FALSE(fonts.contains(QRegularExpression(" no\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\n"))) << fonts.toStdString();
}

TEST(ReportPdf, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
  EnsureGuiApplication();
  QTemporaryDir dir;
  auto t = ParseTemplate(kFormXml);
  TMapReportSource s;
  // An empty source still prepares a page, so any failure below comes from the target path.
  const TPreparedReport r = ReportPreparer::Prepare(t, s);
  const QString pdf = dir.filePath("missing/folder/out.pdf");
  // The parent folders do not exist, so writing fails and no file may be left behind.
  EXPECT_THROW(ReportPainter::WritePdf(r, pdf), TKvError);
  EXPECT_FALSE(QFile::exists(pdf));
  // A default-made report has no pages and is refused the same way.
  EXPECT_THROW(ReportPainter::WritePdf(TPreparedReport(), dir.filePath("empty.pdf")), TKvError);
  EXPECT_FALSE(QFile::exists(dir.filePath("empty.pdf")));
}

TEST(ReportPdf, PrintFontOfTheSettingsWhenInstalled) {
  EnsureGuiApplication();
  QTemporaryDir dir;
  auto t = ParseTemplate(kFormXml);
  TMapReportSource s;
  s.Set("FAM", "ЖУКОВ");
  const TPreparedReport r = ReportPreparer::Prepare(t, s);
  struct TCase {
    const char* family;
    const char* embedded;
  } cases[] = {
      {"DejaVu Serif", "DejaVuSerif"},
      // A font that is not installed would leave the choice to the system,
      // which may pick one without Cyrillic: the templates' font stays.
      {"Tahoma No Such Font", "DejaVuSans"},
      {"", "DejaVuSans"},
  };
  // Each case overwrites the same file, so pdffonts sees only that case's fonts.
  for (const TCase& c : cases) {
    const QString pdf = dir.filePath("font.pdf");
    ReportPainter::WritePdf(r, pdf, TReportPaintOptions{QString::fromUtf8(c.family), 2});
    EXPECT_TRUE(RunTool("pdffonts", {pdf}).contains(QString::fromUtf8(c.embedded))) << c.family;
    EXPECT_TRUE(RunTool("pdftotext", {pdf, "-"}).contains("ЖУКОВ")) << c.family;
  }
}

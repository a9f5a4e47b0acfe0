/*
 * Checks that a pack mixing portrait and landscape reports keeps each page's orientation, both
 * when written straight to a PDF and when painted through a PDF-format QPrinter. Page sizes are
 * read back by running the external pdfinfo tool and parsing its per-page size lines, so the test
 * needs that tool on the path. Sizes are compared in whole points: 595 x 842 for portrait and the
 * swapped pair for landscape.
 */
#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/report/report_painter.h"
#include "platform/report/report_preparer.h"
#include "report_fixture.h"
#include "support/qt_printers.h"

namespace {
// "595 x 842" or "842 x 595" for each page of a PDF.
QStringList PageSizes(const QString& pdf) {
  QProcess p;
  // Only pages 1 to 9 are listed, so a pack longer than nine pages would be cut short here.
  p.start("pdfinfo", {"-f", "1", "-l", "9", pdf});
  // If pdfinfo cannot run or times out, the output is empty and the size comparison fails.
  p.waitForFinished(60000);
  QStringList sizes;
  // Fractions are dropped from both numbers, so "595.276 x 841.89" becomes "595 x 841".
  const QRegularExpression re("Page +\\d+ size: +(\\d+)(?:\\.\\d+)? x (\\d+)");
  for (auto m = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();) {
    const auto one = m.next();
    sizes << one.captured(1) + " x " + one.captured(2);
  }
  return sizes;
}

// A portrait inventory followed by a landscape register, as a pack prints.
TPreparedReport MixedPack() {
  auto portrait = ParseTemplate(R"(<report name="P"><band type="title" height="9"><text x="0" y="0" w="90" h="9">ОПИСЬ</text></band></report>)");
  auto landscape = ParseTemplate(R"(<report name="L" orientation="landscape"><band type="title" height="9"><text x="0" y="0" w="90" h="9">РЕЕСТР</text></band></report>)");
  TMapReportSource none;
  TPreparedReport pack = ReportPreparer::Prepare(portrait, none);
  // The portrait report comes again after the landscape one, so the pack must switch orientation
  // back as well as forward.
  pack.Append(ReportPreparer::Prepare(landscape, none));
  pack.Append(ReportPreparer::Prepare(portrait, none));
  return pack;
}
}  // namespace

TEST(ReportPrinter, EachPageKeepsItsOrientationInAFileAndOnAPrinter) {
  EnsureGuiApplication();
  QTemporaryDir dir;
  const TPreparedReport pack = MixedPack();
  const QStringList expected = {"595 x 842", "842 x 595", "595 x 842"};

  const QString file = dir.filePath("pack.pdf");
  ReportPainter::WritePdf(pack, file);
  EXPECT_EQ(PageSizes(file), expected);

  // The printer path: what the print dialog and the preview hand over.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("printed.pdf"));
  // The printer path must give the same per-page sizes as WritePdf, so orientation is switched for
  // each page here too.
  ReportPainter::Paint(pack, printer);
  EXPECT_EQ(PageSizes(dir.filePath("printed.pdf")), expected);
}

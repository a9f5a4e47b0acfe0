// Long values in their boxes, read back from the PDF with the place and
// size of every word (poppler's -bbox).
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/report/report_fit.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_preparer.h"
#include "report_fixture.h"
#include "support/qt_printers.h"

namespace {

struct TWord {
  double xMin, yMin, xMax, yMax;  // points
  QString text;
};

std::vector<TWord> Words(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-bbox", pdf, "-"});
  p.waitForFinished(60000);
  std::vector<TWord> out;
  const QRegularExpression re(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
    const auto m = it.next();
    out.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                   m.captured(4).toDouble(), m.captured(5)});
  }
  return out;
}

constexpr double kPt = 72.0 / 25.4;

struct TFitCase {
  const char* what;
  const char* box;  // attributes of the <text> at x=0 y=0 (margin 10)
  double x, y, w, h;
  const char* value;
};

// A value longer than its box is wrapped within it, in letters no smaller
// than 6 pt, and every word of it is there.
TEST(ReportFit, LongValueWrapsWithinItsBoxNotBelowSixPoints) {
  EnsureGuiApplication();
  const TFitCase cases[] = {
      {"address line", R"(w="152" h="11")", 0, 0, 152, 11,
       "101000, ЗАПАДНО-СИБИРСКИЙ ОБЪЕДИНЁННЫЙ КРАЙ, КОНСТАНТИНОПОЛЬСКИЙ РАЙОН, ГОРОД ЩЕРБАКОВСК-ЁЛКИНСКИЙ, "
       "ПОСЁЛОК ИМЕНИ ВЛАДИМИРА ИЛЬИЧА ЛЕНИНА, ПРОСПЕКТ ЗАПАДНО-СИБИРСКИХ ВОЕННОСЛУЖАЩИХ, д. 1234567, корп. 1234, кв. 1234"},
      {"organisation name", R"(w="60" h="13" size="7")", 0, 0, 60, 13,
       "ОТКРЫТОЕ АКЦИОНЕРНОЕ ОБЩЕСТВО МАШИНОСТРОИТЕЛЬНЫЙ ЗАВОД ИМЕНИ ЛЕНИНА"},
      {"one word", R"(w="40" h="13" size="7")", 0, 0, 40, 13,
       "ЗАПАДНОСИБИРСКИЙОБЪЕДИНЁННЫЙВОЕННОСЛУЖАЩЕГОЖУЙЩЕРБАКОВАЁЛКИНА"},
      {"wrapping caption", R"(w="30" h="9" wrap="yes" size="9")", 0, 0, 30, 9,
       "Территориальные условия (код, коэффициент)"},
  };
  QTemporaryDir dir;
  for (const TFitCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString xml = QStringLiteral(R"(<report name="F" margin="10"><band type="title" height="20">)"
                                       R"(<text x="0" y="0" %1>[V]</text></band></report>)")
                            .arg(QString::fromUtf8(c.box));
    TMapReportSource s;
    s.Set("V", QString::fromUtf8(c.value));
    const TPreparedReport r = ReportPreparer::Prepare(ParseTemplate(xml), s);
    EXPECT_TRUE(ReportFit::Overflows(r).isEmpty());
    const QString pdf = dir.filePath("fit.pdf");
    ReportPainter::WritePdf(r, pdf);
    const std::vector<TWord> words = Words(pdf);
    QString joined;
    for (const TWord& w : words) {
      joined += w.text;
      // Inside the box (a little leeway for the glyphs' own edges).
      EXPECT_GE(w.xMin, (10 + c.x) * kPt - 1) << w.text.toStdString();
      EXPECT_LE(w.xMax, (10 + c.x + c.w) * kPt + 1) << w.text.toStdString();
      EXPECT_GE(w.yMin, (10 + c.y) * kPt - 1) << w.text.toStdString();
      EXPECT_LE(w.yMax, (10 + c.y + c.h) * kPt + 1) << w.text.toStdString();
      // A word's box is the font's ascent and descent: 1.16 of its size.
      EXPECT_GE(w.yMax - w.yMin, 6.0 * 1.1) << w.text.toStdString();
    }
    EXPECT_EQ(joined, QString::fromUtf8(c.value).remove(' ')) << "every word, in order";
  }
}

// What cannot fit even so is printed whole past its box and named.
TEST(ReportFit, AValueThatCannotFitIsNamedAndPrintedWhole) {
  EnsureGuiApplication();
  const QString value = QStringLiteral("ЩЕРБАКОВА-ЁЛКИНА ").repeated(12).trimmed();
  TMapReportSource s;
  s.Set("V", value);
  s.Set("N", "123456789012345");
  const TPreparedReport r = ReportPreparer::Prepare(
      ParseTemplate(R"(<report name="F"><band type="title" height="100">)"
                    R"(<text x="0" y="0" w="20" h="5">[V]</text><cells x="0" y="80" w="5" h="5" count="11">[N]</cells>)"
                    R"(</band></report>)"),
      s);
  const QStringList overflows = ReportFit::Overflows(r);
  ASSERT_EQ(overflows.size(), 2) << overflows.join('\n').toStdString();
  EXPECT_EQ(overflows[0], QStringLiteral("Лист 1: не помещается в поле формы: ") + value);
  EXPECT_EQ(overflows[1], QStringLiteral("Лист 1: не помещается в поле формы: 123456789012345"));
  QTemporaryDir dir;
  ReportPainter::WritePdf(r, dir.filePath("over.pdf"));
  QString joined;
  for (const TWord& w : Words(dir.filePath("over.pdf"))) joined += w.text;
  EXPECT_TRUE(joined.contains(QString(value).remove(' '))) << joined.toStdString();
}

}  // namespace

namespace {

// A value measured once (by a pack's overflow check) is set the same way
// by the painter; measured for another print font, it is measured anew.
TEST(ReportFit, AFitIsKeptForItsPrintFontOnly) {
  EnsureGuiApplication();
  auto t = ParseTemplate(R"(<report margin="10"><band type="title" height="20">
      <text x="0" y="0" w="40" h="10" size="12">[V]</text>
      <text x="0" y="10" w="40" h="10" size="12">ПОДПИСЬ РУКОВОДИТЕЛЯ</text></band></report>)");
  TMapReportSource s;
  s.Set("V", "ИВАНОВ");
  const TPreparedReport r = ReportPreparer::Prepare(t, s);
  ASSERT_EQ(r.Page(0).items.size(), 2u);
  const TPreparedItem& value = r.Page(0).items[0];
  TReportFitter plain;
  EXPECT_TRUE(ReportFit::Overflows(r).isEmpty());
  const double measured = value.fit.pointSize;
  EXPECT_NE(value.fitBy, 0u);
  EXPECT_EQ(plain.Fit(*t, value).pointSize, measured);
  // Sixteen points more: the same box needs smaller letters than asked.
  TReportFitter larger(TReportPaintOptions{QString(), 16});
  const TTextFit& refit = larger.Fit(*t, value);
  EXPECT_EQ(refit.pointSize, larger.Fit(*t, *value.item, value.text).pointSize);
  EXPECT_LT(refit.pointSize, 28.0);
  for (const TPreparedItem& it : r.Page(0).items)
    EXPECT_EQ(larger.Fit(*t, it).pointSize, larger.Fit(*t, *it.item, it.text).pointSize) << it.text.toStdString();
}

}  // namespace

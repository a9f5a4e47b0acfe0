// The preview of a pack's forms: pages of both orientations, as an
// inventory (portrait) and a SZV-4-2 sheet (landscape) come, are each
// shown whole and upright on a sheet of their own orientation.
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/report/report_preparer.h"
#include "platform/report/report_template.h"
#include "ui/common/report_preview.h"
#include "ui/ui_test_support.h"

namespace {

QStringList g_messages;

void Keep(QtMsgType, const QMessageLogContext&, const QString& text) { g_messages << text; }

TPreparedReport MixedPack() {
  auto portrait = TReportTemplate::Parse(
      QStringLiteral(R"(<report name="P"><band type="title" height="277">
        <text x="0" y="0" w="190" h="9" size="14">ОПИСЬ</text>
        <text x="0" y="260" w="190" h="9" size="14">Дата М.П.</text></band></report>)")
          .toUtf8(),
      "P.frf");
  auto landscape = TReportTemplate::Parse(
      QStringLiteral(R"(<report name="L" orientation="landscape"><band type="title" height="190">
        <text x="0" y="0" w="277" h="9" size="14">СЗВ-4-2</text>
        <text x="200" y="180" w="77" h="9" size="14">ПРАВЫЙ КРАЙ</text></band></report>)")
          .toUtf8(),
      "L.frf");
  TMapReportSource none;
  TPreparedReport pack = ReportPreparer::Prepare(portrait, none);
  pack.Append(ReportPreparer::Prepare(landscape, none));
  pack.Append(ReportPreparer::Prepare(portrait, none));
  return pack;
}

// Each page is shown on its own sheet: the landscape SZV-4-2 sheet lies,
// its text upright at its top left; the inventories stand.
TEST(ReportPreview, PagesOfBothOrientationsShowEachOnItsOwnSheet) {
  g_messages.clear();
  const QtMessageHandler before = qInstallMessageHandler(Keep);
  int pages = 0;
  std::vector<QSize> sheets;
  bool inkAtLandscapeTop = false;
  OnNextDialogNamed("TPreviewForm", [&](QWidget* dialog) {
    auto* count = dialog->findChild<QLabel*>("LB_Pages");
    auto* sheet = dialog->findChild<QLabel*>("LB_Sheet");
    auto* next = dialog->findChild<QToolButton*>("BB_Next");
    ASSERT_TRUE(count && sheet && next);
    pages = count->text().section(' ', 1).toInt();
    for (int i = 0; i < 3; ++i) {
      if (i > 0) QTest::mouseClick(next, Qt::LeftButton);
      QTest::qWait(20);
      const QImage image = sheet->pixmap().toImage();
      sheets.push_back(image.size());
      if (i == 1) {
        // "СЗВ-4-2" from 10 mm: some ink in the sheet's top-left eighth.
        const QRect corner(0, 0, image.width() / 4, image.height() / 8);
        for (int y = corner.top(); y <= corner.bottom() && !inkAtLandscapeTop; ++y)
          for (int x = corner.left(); x <= corner.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
              inkAtLandscapeTop = true;
              break;
            }
      }
      dialog->grab().save(QDir::temp().filePath(QStringLiteral("kvaris_preview_page%1.png").arg(i + 1)));
    }
    static_cast<QDialog*>(dialog)->reject();
  });
  PreviewReport(MixedPack(), {}, QStringLiteral("Пачка"), nullptr);
  qInstallMessageHandler(before);
  EXPECT_EQ(pages, 3);
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_LT(sheets[0].width(), sheets[0].height());
  EXPECT_GT(sheets[1].width(), sheets[1].height()) << "the landscape page lies";
  EXPECT_LT(sheets[2].width(), sheets[2].height());
  EXPECT_TRUE(inkAtLandscapeTop) << "the landscape page's title is at its top left, not turned";
  for (const QString& m : g_messages)
    EXPECT_FALSE(m.contains(QStringLiteral("Cannot be changed"))) << m.toStdString();
}

}  // namespace

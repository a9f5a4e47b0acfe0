// The preview of a pack's forms: pages of both orientations, as an
// inventory (portrait) and a SZV-4-2 sheet (landscape) come, are all shown
// whole, and the printer is never asked to change its sheet mid-job.
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTest>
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

TEST(ReportPreview, PagesOfBothOrientationsShowWithoutPrinterComplaints) {
  g_messages.clear();
  const QtMessageHandler before = qInstallMessageHandler(Keep);
  int pages = 0;
  OnNextDialogNamed("TPreviewForm", [&pages](QWidget* dialog) {
    auto* view = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(view, nullptr);
    pages = view->pageCount();
    view->setViewMode(QPrintPreviewWidget::AllPagesView);
    QTest::qWait(50);
    const QString shot = QDir::temp().filePath(QStringLiteral("kvaris_preview_mixed.png"));
    dialog->grab().save(shot);
    static_cast<QDialog*>(dialog)->reject();
  });
  PreviewReport(MixedPack(), {}, QStringLiteral("Пачка"), nullptr);
  qInstallMessageHandler(before);
  EXPECT_EQ(pages, 3);
  for (const QString& m : g_messages)
    EXPECT_FALSE(m.contains(QStringLiteral("Cannot be changed"))) << m.toStdString();
}

}  // namespace

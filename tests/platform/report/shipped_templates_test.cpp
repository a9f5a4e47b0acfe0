// The templates that ship with the program: every form the program prints
// is there, loads, and lays out on its sheets.
#include <gtest/gtest.h>

#include <QDir>

#include "platform/error.h"
#include "platform/report/report_locator.h"
#include "platform/report/report_preparer.h"
#include "report_fixture.h"
#include "support/qt_printers.h"

namespace {
// Each of these must load from the reports folder and prepare to exactly one page without values.
const QStringList kForms = {"ADV1.frf",  "ADV2.frf",  "ADV3.frf", "SZV41.frf", "SZV42.frf", "SZV1.frf",
                            "SZV3.frf",  "SZVK.frf",  "DSV1.frf", "DSV3.frf",  "ADV_11.frf", "ADV61.frf",
                            "List.frf"};
// Base names of the blank variants; the file loaded is the name plus EMP.frf, so ADV1 gives
// ADV1EMP.frf.
const QStringList kEmptyForms = {"ADV1", "ADV2", "ADV3", "ADV11", "SZV41", "SZV42", "SZVK", "DSV1", "ADV61"};

// Only KVARIS_REPORTS_DIR is searched, so a template found elsewhere cannot take the place of a
// shipped one.
TReportTemplatePtr Shipped(const QString& file) { return ReportLocator::Load(file, {KVARIS_REPORTS_DIR}); }
}  // namespace

TEST(ShippedTemplates, EveryFormLoadsAndFitsOneSheetWithoutValues) {
  for (const QString& file : kForms) {
    SCOPED_TRACE(file.toStdString());
    TReportTemplatePtr t;
    ASSERT_NO_THROW(t = Shipped(file));
    // The source is built without a function, so the page count here depends on the template's
    // layout alone.
    TFunctionReportSource none(nullptr);
    EXPECT_EQ(ReportPreparer::Prepare(t, none).PageCount(), 1);
  }
}

TEST(ShippedTemplates, EveryEmptyFormIsOneSheetOfBoxesWithoutValueSlots) {
  for (const QString& name : kEmptyForms) {
    SCOPED_TRACE(name.toStdString());
    TReportTemplatePtr t;
    ASSERT_NO_THROW(t = Shipped(name + "EMP.frf"));
    // An empty form asks for nothing: every value was left out of it.
    QStringList asked;
    // Records every value name that preparation asks for and answers each with an empty string;
    // the list must stay empty.
    TFunctionReportSource source([&](const QString& n) {
      asked << n;
      return QString();
    });
    const TPreparedReport r = ReportPreparer::Prepare(t, source);
    EXPECT_EQ(r.PageCount(), 1);
    EXPECT_EQ(asked, QStringList());
    // No "[" in the dump means no unresolved value slot is left in the printed text.
    EXPECT_FALSE(r.Dump().contains('['));
  }
}

TEST(ShippedTemplates, ItemsStayOnTheSheet) {
  QStringList files = kForms;
  for (const QString& name : kEmptyForms) files << name + "EMP.frf";
  for (const QString& file : files) {
    const TReportTemplatePtr t = Shipped(file);
    // Usable width is the page width less both margins. x is compared against it and y against the
    // band height, with 0.01 allowed for rounding.
    const double right = t->pageWidth - t->marginLeft - t->marginRight;
    for (const TReportBand& b : t->bands)
      for (const TReportItem& it : b.items) {
        double x = it.x + it.w, y = it.y + it.h;
        // A line may run in either direction, so its far end is the larger of its two endpoints.
        if (it.kind == TReportItem::Line) x = std::max(it.x, it.x2), y = std::max(it.y, it.y2);
        // Cells are a row of w-wide boxes, counted by mask length when a mask is given and by
        // count otherwise; x 10, w 5 and mask "###" end at 25.
        if (it.kind == TReportItem::Cells) x = it.x + it.w * (it.mask.isEmpty() ? it.count : it.mask.size());
        EXPECT_LE(x, right + 0.01) << file.toStdString() << " line " << it.line;
        EXPECT_LE(y, b.height + 0.01) << file.toStdString() << " line " << it.line;
      }
  }
}

TEST(ShippedTemplates, TextsOfABandNeverOverlap) {
  QStringList files = kForms;
  for (const QString& name : kEmptyForms) files << name + "EMP.frf";
  for (const QString& file : files) {
    const TReportTemplatePtr t = Shipped(file);
    for (const TReportBand& b : t->bands) {
      std::vector<const TReportItem*> texts;
      for (const TReportItem& it : b.items)
        if (it.kind == TReportItem::Text || it.kind == TReportItem::Cells) texts.push_back(&it);
      // Same right edge as above for cells; a text spans just its own w.
      auto right = [](const TReportItem* it) {
        return it->x + it->w * (it->kind == TReportItem::Cells ? double(it->mask.isEmpty() ? it->count : it->mask.size()) : 1.0);
      };
      for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
          const TReportItem* a = texts[i];
          const TReportItem* c = texts[j];
          // w and h are the overlap on each axis. Overlaps of 0.05 or less do not count, so boxes
          // that share an edge, say a ending at x 10 and c starting there, give w 0 and pass.
          const double w = std::min(right(a), right(c)) - std::max(a->x, c->x);
          const double h = std::min(a->y + a->h, c->y + c->h) - std::max(a->y, c->y);
          EXPECT_FALSE(w > 0.05 && h > 0.05) << file.toStdString() << " lines " << a->line << " and " << c->line;
        }
    }
  }
}

TEST(ShippedTemplates, InventoryAndListShowTheirValues) {
  TMapReportSource s;
  s.Set("BoundleNo", "17");
  s.Set("DateMade", "\"5\" января 2005");
  s.Set("SZV4_DocAmount", "200");
  s.Set("InsurePartSum", "123456.7");
  const QString inventory = ReportPreparer::Prepare(Shipped("ADV61.frf"), s).Dump();
  EXPECT_TRUE(inventory.contains(": 17\n"));
  EXPECT_TRUE(inventory.contains(": \"5\" января 2005\n"));
  EXPECT_TRUE(inventory.contains(": 200\n"));
  // 123456.7 must appear with grouped thousands and two decimals after a comma.
  EXPECT_TRUE(inventory.contains(": 123 456,70\n"));

  TMapReportSource list;
  list.Set("ManCount", "60");
  for (int i = 0; i < 60; ++i)
    list.AddRow("List", {{"Fam", QStringLiteral("ФАМИЛИЯ%1").arg(i)}, {"PFNum", "123-456-789 01"}, {"PackNum", "3"}});
  const TPreparedReport r = ReportPreparer::Prepare(Shipped("List.frf"), list);
  // Sixty rows must spill over to exactly two pages, and both the last row and the page numbering
  // must be printed.
  EXPECT_EQ(r.PageCount(), 2);
  EXPECT_TRUE(r.Dump().contains("ФАМИЛИЯ59"));
  EXPECT_TRUE(r.Dump().contains("Лист 2 из 2"));
}

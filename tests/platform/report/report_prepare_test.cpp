#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/report/report_preparer.h"
#include "report_fixture.h"
#include "support/qt_printers.h"

namespace {

// A title, a column header, 30 rows of 10 mm and a summary on A4 with
// 10 mm margins and a 10 mm footer: rows 1-23 fill the first page
// (40..270 mm of a page that ends at 277 mm), 24-30 the second.
const char* kListXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="List" margin="10">
  <band type="title" height="20">
    <text x="0" y="0" w="190" h="10">СПИСОК на [DateMade]</text>
  </band>
  <band type="header" height="10">
    <text x="0" y="0" w="20" h="10">№</text>
    <text x="20" y="0" w="100" h="10">Фамилия</text>
  </band>
  <band type="data" height="10" dataset="Persons">
    <text x="0" y="0" w="20" h="10">[#Row]</text>
    <text x="20" y="0" w="100" h="10">[Fam]</text>
    <text x="120" y="0" w="40" h="10">[Sum:money]</text>
  </band>
  <band type="summary" height="10">
    <text x="0" y="0" w="190" h="10">Всего: [Count]</text>
  </band>
  <band type="footer" height="10">
    <text x="0" y="0" w="190" h="10">Лист [#Page] из [#Pages]</text>
  </band>
</report>
)";

TMapReportSource ListSource(int rows) {
  TMapReportSource s;
  s.Set("DateMade", "\"5\" января 2005");
  s.Set("count", QString::number(rows));
  for (int i = 1; i <= rows; ++i)
    s.AddRow("persons", {{"FAM", QStringLiteral("ИВАНОВ%1").arg(i)}, {"Sum", QStringLiteral("%1.5").arg(i * 1000)}});
  return s;
}

}  // namespace

TEST(ReportPrepare, RepeatedBandBreaksToANewPageUnderTheHeader) {
  auto t = ParseTemplate(kListXml);
  TMapReportSource source = ListSource(30);
  const TPreparedReport r = ReportPreparer::Prepare(t, source);
  ASSERT_EQ(r.PageCount(), 2);
  const QString dump = r.Dump();
  const QString page2 = dump.mid(dump.indexOf("page 2"));
  const QString page1 = dump.left(dump.indexOf("page 2"));
  // The title only on the first page, the column header on both.
  EXPECT_TRUE(page1.contains("  10.0 10.0: СПИСОК на \"5\" января 2005\n"));
  EXPECT_FALSE(page2.contains("СПИСОК"));
  EXPECT_TRUE(page1.contains("  30.0 30.0: Фамилия\n"));
  EXPECT_TRUE(page2.contains("  30.0 10.0: Фамилия\n"));
  // Row 23 is the last that fits; row 24 starts page 2 right under the header.
  EXPECT_TRUE(page1.contains("  10.0 40.0: 1\n  30.0 40.0: ИВАНОВ1\n  130.0 40.0: 1 000,50\n"));
  EXPECT_TRUE(page1.contains("  30.0 260.0: ИВАНОВ23\n"));
  EXPECT_FALSE(page1.contains("ИВАНОВ24"));
  EXPECT_TRUE(page2.contains("  10.0 20.0: 24\n  30.0 20.0: ИВАНОВ24\n"));
  EXPECT_TRUE(page2.contains("  30.0 80.0: ИВАНОВ30\n"));
  EXPECT_TRUE(page2.contains("  10.0 90.0: Всего: 30\n"));
  // Footers at the bottom of each page know the final page count.
  EXPECT_TRUE(page1.contains("  10.0 277.0: Лист 1 из 2\n"));
  EXPECT_TRUE(page2.contains("  10.0 277.0: Лист 2 из 2\n"));
}

TEST(ReportPrepare, PageCountFollowsTheRows) {
  auto t = ParseTemplate(kListXml);
  // The summary needs its own 10 mm: 23 rows push it to page 2. Later
  // pages hold 25 rows under the header.
  struct TCase {
    int rows;
    int pages;
  } cases[] = {{0, 1}, {22, 1}, {23, 2}, {47, 2}, {48, 3}, {500, 21}};
  for (const TCase& c : cases) {
    TMapReportSource source = ListSource(c.rows);
    EXPECT_EQ(ReportPreparer::Prepare(t, source).PageCount(), c.pages) << c.rows << " rows";
  }
}

TEST(ReportPrepare, UnknownNamesAndDataSetsGiveEmptyValues) {
  auto t = ParseTemplate(R"(<report>
    <band type="title" height="10"><text x="0" y="0" w="50" h="5">&lt;[Nobody]&gt; [Sum:money]|[D:date]</text></band>
    <band type="data" height="5" dataset="Missing"><text x="0" y="0" w="50" h="5">row [#Row]</text></band>
  </report>)");
  TFunctionReportSource nothing(nullptr);
  const TPreparedReport r = ReportPreparer::Prepare(t, nothing);
  EXPECT_EQ(r.Dump(), "page 1  portrait\n  10.0 10.0: <> |\n");
}

TEST(ReportPrepare, DataSetIsReadByFirstNextAndNeverPastCount) {
  // A data set whose Next never says "no more" still ends after Count rows.
  struct TEndless : TReportDataSet {
    int at = 0, firsts = 0;
    int Count() override { return 3; }
    bool First() override { return ++firsts, at = 1, true; }
    bool Next() override { return ++at, true; }
  } rows;
  struct TSource : TReportSource {
    TEndless* set;
    QString Value(const QString& name) override { return name == "N" ? QString::number(set->at) : QString(); }
    TReportDataSet* DataSet(const QString& name) override { return name == "R" ? set : nullptr; }
  } source;
  source.set = &rows;
  auto t = ParseTemplate(R"(<report><band type="data" height="5" dataset="R"><text x="0" y="0" w="9" h="5">[N]</text></band></report>)");
  EXPECT_EQ(ReportPreparer::Prepare(t, source).Dump(), "page 1  portrait\n  10.0 10.0: 1\n  10.0 15.0: 2\n  10.0 20.0: 3\n");
  EXPECT_EQ(rows.firsts, 1);
}

TEST(ReportPrepare, BlankRowsFillUpToMinRows) {
  auto t = ParseTemplate(R"(<report margin="0">
    <band type="data" height="5" dataset="P" min-rows="3">
      <text x="0" y="0" w="9" h="5">[#Row].</text><text x="10" y="0" w="50" h="5">[Name]</text>
    </band></report>)");
  TMapReportSource s;
  s.AddRow("P", {{"Name", "А"}});
  EXPECT_EQ(ReportPreparer::Prepare(t, s).Dump(), "page 1  portrait\n  0.0 0.0: 1.\n  10.0 0.0: А\n  0.0 5.0: .\n  0.0 10.0: .\n");
}

TEST(ReportPrepare, NewPageBandAndLandscapeSize) {
  auto t = ParseTemplate(R"(<report orientation="landscape" margin="10">
    <band type="title" height="150"><text x="0" y="0" w="9" h="5">one</text></band>
    <band type="summary" height="10" new-page="yes"><text x="0" y="0" w="9" h="5">two</text></band>
    <band type="summary" height="40"><text x="0" y="0" w="9" h="5">three</text></band>
  </report>)");
  EXPECT_DOUBLE_EQ(t->pageWidth, 297);
  EXPECT_DOUBLE_EQ(t->pageHeight, 210);
  TFunctionReportSource none(nullptr);
  // "three" fits under "two" (20..60 of 200 mm).
  EXPECT_EQ(ReportPreparer::Prepare(t, none).Dump(),
            "page 1  landscape\n  10.0 10.0: one\npage 2  landscape\n  10.0 10.0: two\n  10.0 20.0: three\n");
}

TEST(ReportPrepare, AppendedReportsAndMovedPages) {
  auto list = ParseTemplate(kListXml);
  auto inventory = ParseTemplate(R"(<report name="ADV61"><band type="title" height="10">
      <text x="0" y="0" w="90" h="5">Опись пачки [BoundleNo]</text></band></report>)");
  TMapReportSource s = ListSource(30);
  s.Set("BoundleNo", "7");
  TPreparedReport pack = ReportPreparer::Prepare(list, s);
  pack.Append(ReportPreparer::Prepare(inventory, s));
  ASSERT_EQ(pack.PageCount(), 3);
  EXPECT_TRUE(pack.Page(2).report->name == "ADV61");
  // The inventory leads the pack, as it is printed first.
  ASSERT_TRUE(pack.MovePage(2, 0));
  EXPECT_TRUE(pack.Dump().startsWith("page 1 ADV61 portrait\n  10.0 10.0: Опись пачки 7\npage 2 List"));
  EXPECT_TRUE(pack.Dump().contains("page 3 List portrait\n  10.0 10.0: №\n  30.0 10.0: Фамилия"));
  ASSERT_TRUE(pack.MovePage(0, 2));
  EXPECT_EQ(pack.Page(2).report->name, "ADV61");
  EXPECT_FALSE(pack.MovePage(0, 3));
  EXPECT_FALSE(pack.MovePage(-1, 0));
  // Appending a report to itself doubles it.
  pack.Append(pack);
  EXPECT_EQ(pack.PageCount(), 6);
}

namespace {

// Two sections under a title of `title` mm on A4 with 10 mm margins and no
// footer (bands flow down to 287 mm), each section's captions 10 mm, rows
// and totals 10 mm; the signature after both belongs to neither.
TPreparedReport TwoSections(int title, int rowsA) {
  auto t = ParseTemplate(QStringLiteral(R"(<report margin="10">
    <band type="title" height="%1"><text x="0" y="0" w="90" h="5">Шапка</text></band>
    <band type="header" height="10" dataset="A"><text x="0" y="0" w="90" h="5">Колонки А</text></band>
    <band type="data" height="10" dataset="A"><text x="0" y="0" w="90" h="5">А[#Row]</text></band>
    <band type="summary" height="10" dataset="a"><text x="0" y="0" w="90" h="5">Итого А</text></band>
    <band type="header" height="10" dataset="B"><text x="0" y="0" w="90" h="5">Колонки Б</text></band>
    <band type="data" height="10" dataset="B"><text x="0" y="0" w="90" h="5">Б[#Row]</text></band>
    <band type="summary" height="10"><text x="0" y="0" w="90" h="5">Подпись</text></band>
  </report>)").arg(title));
  TMapReportSource s;
  for (int i = 0; i < rowsA; ++i) s.AddRow("A", {});
  s.AddRow("B", {});
  return ReportPreparer::Prepare(t, s);
}

// Each page's texts in order, pages parted by " / ".
QString PageTexts(const TPreparedReport& r) {
  QStringList pages;
  for (const TPreparedPage& p : r.Pages()) {
    QStringList texts;
    for (const TPreparedItem& it : p.items) texts << it.text;
    pages << texts.join(QLatin1Char('|'));
  }
  return pages.join(QStringLiteral(" / "));
}

}  // namespace

// A table that goes on to the next page shows its column captions there
// again, before its rows or its totals; the next section and the bands
// after the sections do not repeat them.
TEST(ReportPrepare, SectionCaptionsRepeatOnEveryPageTheSectionGoesOnTo) {
  struct TCase {
    int title, rowsA;
    const char* pages;
  } cases[] = {
      // Captions at 250, rows at 260 and 270; the third (280..290) moves under the captions.
      {240, 3, "Шапка|Колонки А|А1|А2 / Колонки А|А3|Итого А|Колонки Б|Б1|Подпись"},
      // Only the totals move: they come under the captions all the same.
      {240, 2, "Шапка|Колонки А|А1|А2 / Колонки А|Итого А|Колонки Б|Б1|Подпись"},
      // The captions would stand alone at the foot: they move with the first row.
      {260, 1, "Шапка / Колонки А|А1|Итого А|Колонки Б|Б1|Подпись"},
      // The second section's captions move with its row; the first's stay behind.
      {220, 3, "Шапка|Колонки А|А1|А2|А3|Итого А / Колонки Б|Б1|Подпись"},
      // All on one page.
      {100, 3, "Шапка|Колонки А|А1|А2|А3|Итого А|Колонки Б|Б1|Подпись"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PageTexts(TwoSections(c.title, c.rowsA)), QString::fromUtf8(c.pages)) << c.title << " " << c.rowsA;
}

TEST(ReportPrepare, OnlyDataHeaderAndSummaryBandsNameADataSet) {
  for (const char* band : {R"(<band type="title" height="5" dataset="A"/>)",
                           R"(<band type="footer" height="5" dataset="A"/>)",
                           R"(<band type="header" height="5" dataset=" "/>)",
                           R"(<band type="summary" height="5" min-rows="2"/>)"}) {
    try {
      ParseTemplate(QStringLiteral("<report>%1</report>").arg(QString::fromUtf8(band)));
      ADD_FAILURE() << band;
    } catch (const TKvError&) {
    }
  }
  EXPECT_NO_THROW(ParseTemplate(R"(<report><band type="header" height="5" dataset="A"/>
    <band type="summary" height="5" dataset="A"/></report>)"));
}

/*
 * Lays a template's bands onto prepared pages in one pass. TPreparer sorts page headers and
 * footers apart when it is built, then Run walks the flowing bands. Place starts a new page when a
 * band would pass bottom_, and Put adds the band's items at the running y_. Page headers go on
 * each page once, guarded by headersPlaced_, and footers are stacked by FinishPage. The page count
 * is written as a mark and replaced once every page exists.
 */
#include "platform/report/report_preparer.h"

#include "platform/report/report_format.h"

namespace {

// Stands for the page count until the last page is known.
const QChar kPageCountMark(0xE000);

class TPreparer {
public:
  TPreparer(const TReportTemplatePtr& report, TReportSource& source) : r_(report), source_(source) {
    for (const TReportBand& b : r_->bands) {
      if (IsPageHeader(b)) headers_.push_back(&b);
      else if (b.kind == TReportBand::Footer) footers_.push_back(&b), footerHeight_ += b.height;
    }
    // bottom_ is the lowest y a flowing band may reach, because the footers take the space just
    // above the bottom margin.
    bottom_ = r_->pageHeight - r_->marginBottom - footerHeight_;
  }

  TPreparedReport Run() {
    StartPage();
    bool leadingTitles = true;
    const std::vector<TReportBand>& bands = r_->bands;
    for (size_t i = 0; i < bands.size(); ++i) {
      const TReportBand& b = bands[i];
      if (IsPageHeader(b) || b.kind == TReportBand::Footer) continue;
      if (b.kind != TReportBand::Title) leadingTitles = false;
      // Until the first non-title band, page headers wait, so leading titles stand above them on
      // the first page.
      if (!leadingTitles) PlaceHeaders();
      // Leaving the section's data and summary bands ends the repeat of its captions on new pages.
      if (section_ && !InSection(b)) section_ = nullptr;
      if (b.kind == TReportBand::Header) {
        // A section's captions never stand alone at a page's foot: they
        // go with the band after them.
        Place(b, 0, false, NextFlowHeight(i));
        section_ = &b;
      } else if (b.kind == TReportBand::Data) {
        Rows(b);
      } else {
        Place(b, 0, false);
      }
    }
    // Covers a last page where no non-title band has placed the headers.
    PlaceHeaders();
    FinishPage();
    if (pageCountUsed_) {
      const QString count = QString::number(out_.PageCount());
      for (TPreparedPage& p : out_.MutablePages())
        for (TPreparedItem& it : p.items)
          if (it.item->usesPageCount) it.text.replace(kPageCountMark, count);
    }
    return std::move(out_);
  }

private:
  void Rows(const TReportBand& b) {
    int rows = 0;
    if (TReportDataSet* ds = b.dataSet.isEmpty() ? nullptr : source_.DataSet(b.dataSet)) {
      const int count = ds->Count();
      // Placing stops after Count rows even if Next keeps succeeding; blank rows then fill up to
      // minRows. With 3 rows and minRows 5, rows 1 to 3 are filled and rows 4 and 5 are blank.
      if (count > 0 && ds->First()) {
        do Place(b, ++rows, false);
        while (rows < count && ds->Next());
      }
    }
    while (rows < b.minRows) Place(b, ++rows, true);
  }

  static bool IsPageHeader(const TReportBand& b) { return b.kind == TReportBand::Header && b.dataSet.isEmpty(); }

  // The data band and the totals of the section whose header came last.
  bool InSection(const TReportBand& b) const {
    return (b.kind == TReportBand::Data || b.kind == TReportBand::Summary) &&
           b.dataSet.compare(section_->dataSet, Qt::CaseInsensitive) == 0;
  }

  double NextFlowHeight(size_t i) const {
    for (size_t j = i + 1; j < r_->bands.size(); ++j) {
      const TReportBand& b = r_->bands[j];
      if (!IsPageHeader(b) && b.kind != TReportBand::Footer) return b.height;
    }
    return 0;
  }

  // `keepWith`: room the band needs below itself on the same page.
  void Place(const TReportBand& b, int row, bool blank, double keepWith = 0) {
    // A page that holds no flowing band yet takes the band even when it is taller than the room
    // left, so an oversized band cannot start pages endlessly. A newPage band breaks only after
    // something has flowed. Example: y_ 270, band 8, keepWith 5 and bottom_ 280 give 283 > 280, so
    // a new page starts.
    if (b.newPage ? flowPlaced_ : (flowPlaced_ && y_ + b.height + keepWith > bottom_ + 1e-6)) {
      FinishPage();
      StartPage();
      PlaceHeaders();
      // A section going on to this page shows its column captions again.
      if (section_ && b.kind != TReportBand::Header) Put(*section_, 0, false);
    }
    Put(b, row, blank);
    flowPlaced_ = true;
  }

  void PlaceHeaders() {
    if (headersPlaced_) return;
    headersPlaced_ = true;
    for (const TReportBand* h : headers_) Put(*h, 0, false);
  }

  void Put(const TReportBand& b, int row, bool blank) {
    TPreparedPage& page = out_.MutablePages().back();
    for (const TReportItem& item : b.items) {
      TPreparedItem p;
      p.item = &item;
      p.top = y_;
      // Lines and frames carry no text; only Text and Cells items are resolved.
      if (item.kind == TReportItem::Text || item.kind == TReportItem::Cells) p.text = Resolve(item, row, blank);
      page.items.push_back(std::move(p));
    }
    y_ += b.height;
  }

  QString Resolve(const TReportItem& item, int row, bool blank) {
    if (item.constant) return item.segments.empty() ? QString() : item.segments.front().text;
    QString s;
    for (const TReportSegment& seg : item.segments) {
      switch (seg.kind) {
        case TReportSegment::Literal: s += seg.text; break;
        // Blank rows keep their literals but drop values and row numbers.
        case TReportSegment::Value:
          if (!blank) s += ReportFormat::Apply(seg.format, source_.Value(seg.text));
          break;
        case TReportSegment::RowNumber:
          if (!blank && row > 0) s += QString::number(row);
          break;
        // The current page is the last one pushed, so the count so far is its number.
        case TReportSegment::PageNumber: s += QString::number(out_.PageCount()); break;
        case TReportSegment::PageCount:
          s += kPageCountMark;
          pageCountUsed_ = true;
          break;
      }
    }
    return s;
  }

  void StartPage() {
    TPreparedPage page;
    page.report = r_;
    out_.MutablePages().push_back(std::move(page));
    y_ = r_->marginTop;
    flowPlaced_ = false;
    headersPlaced_ = false;
  }

  void FinishPage() {
    // Footers stack downward in file order from the top of the footer space. y_ is left below them
    // until the next StartPage resets it.
    double y = r_->pageHeight - r_->marginBottom - footerHeight_;
    for (const TReportBand* f : footers_) {
      y_ = y;
      Put(*f, 0, false);
      y += f->height;
    }
  }

  const TReportTemplatePtr& r_;
  TReportSource& source_;
  std::vector<const TReportBand*> headers_, footers_;
  const TReportBand* section_ = nullptr;  // the section header in force
  double footerHeight_ = 0;
  double bottom_ = 0;
  double y_ = 0;
  bool flowPlaced_ = false;
  bool headersPlaced_ = false;
  bool pageCountUsed_ = false;
  TPreparedReport out_;
};

}  // namespace

TPreparedReport ReportPreparer::Prepare(const TReportTemplatePtr& report, TReportSource& source) {
  return TPreparer(report, source).Run();
}

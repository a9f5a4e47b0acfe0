#pragma once
// The prepared pages of one or more reports: where every item of every
// page stands and what it says. Preparing needs no painting, so the page
// count is known before anything is drawn; painting (PDF, printer,
// preview) walks these pages.
#include <QString>
#include <vector>

#include "platform/report/report_template.h"

// How a text is set in its box (see TReportFitter).
struct TTextFit {
  double pointSize = 0;
  bool wrap = false;
  bool anywhere = false;  // wrapped inside words too: one word is wider than the box
  bool fits = true;
};

struct TPreparedItem {
  const TReportItem* item = nullptr;  // style and box, owned by the page's template
  double top = 0;                     // millimetres from the page's top edge to the band's top
  QString text;                       // resolved text (text and cells)
  // The text's fit, once measured: the overflow check of a pack measures
  // every value and the painter then sets it without measuring again.
  // `fitBy` names the print font it was measured for (0: not yet).
  mutable TTextFit fit;
  mutable quint32 fitBy = 0;
};

struct TPreparedPage {
  TReportTemplatePtr report;  // page size, margins and font, and the items' owner
  std::vector<TPreparedItem> items;
};

class TPreparedReport {
public:
  int PageCount() const { return int(pages_.size()); }
  const std::vector<TPreparedPage>& Pages() const { return pages_; }
  const TPreparedPage& Page(int i) const { return pages_.at(size_t(i)); }
  bool IsEmpty() const { return pages_.empty(); }

  // Adds the pages of another report after these ones.
  void Append(const TPreparedReport& other);
  // Moves page `from` so that it becomes page `to` (both 0-based); false
  // when either is out of range.
  bool MovePage(int from, int to);
  void Clear() { pages_.clear(); }

  // One line per page and per item that shows text, for tests and the
  // command line: "page 1 A4 portrait" then "  text x y: value".
  QString Dump() const;

  std::vector<TPreparedPage>& MutablePages() { return pages_; }

private:
  std::vector<TPreparedPage> pages_;
};

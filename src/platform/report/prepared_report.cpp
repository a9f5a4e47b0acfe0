/*
 * Edits the list of prepared pages as a whole, appending another report's pages or moving one
 * page, and writes them out as plain text for checking.
 */
#include "platform/report/prepared_report.h"

#include <algorithm>

void TPreparedReport::Append(const TPreparedReport& other) {
  // Copying first keeps appending a report to itself sound.
  const std::vector<TPreparedPage> copy = other.pages_;
  pages_.insert(pages_.end(), copy.begin(), copy.end());
}

bool TPreparedReport::MovePage(int from, int to) {
  const int n = PageCount();
  if (from < 0 || from >= n || to < 0 || to >= n) return false;
  // Pages A B C D, from 1 to 3: B is rotated to the end of [1,4), giving A C D B; from 3 to 1
  // gives A D B C.
  if (from < to) std::rotate(pages_.begin() + from, pages_.begin() + from + 1, pages_.begin() + to + 1);
  else if (from > to) std::rotate(pages_.begin() + to, pages_.begin() + from, pages_.begin() + from + 1);
  return true;
}

namespace {
QString Mm(double v) { return QString::number(v, 'f', 1); }
}  // namespace

QString TPreparedReport::Dump() const {
  QString out;
  for (size_t p = 0; p < pages_.size(); ++p) {
    const TPreparedPage& page = pages_[p];
    out += QStringLiteral("page %1 %2 %3\n")
               .arg(p + 1)
               .arg(page.report ? page.report->name : QString())
               .arg(page.report && page.report->orientation == TReportOrientation::Landscape
                        ? QStringLiteral("landscape")
                        : QStringLiteral("portrait"));
    for (const TPreparedItem& it : page.items) {
      // Only text and cells items that have text are listed.
      if (it.item->kind != TReportItem::Text && it.item->kind != TReportItem::Cells) continue;
      if (it.text.isEmpty()) continue;
      QString text = it.text;
      // Escaped so that a wrapped value stays on one line of the dump.
      text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
      // x is the item's x plus the template's left margin and y the band's top plus the item's y,
      // both in millimetres with one decimal.
      out += QStringLiteral("  %1 %2: %3\n").arg(Mm(it.item->x + page.report->marginLeft), Mm(it.top + it.item->y), text);
    }
  }
  return out;
}

#include "ui/common/lookup_grid.h"

#include <QHeaderView>

TLookupGrid::TLookupGrid(const QString& objectName, int maxVisible) : maxVisible_(std::max(1, maxVisible)) {
  setObjectName(objectName);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  header()->setStretchLastSection(true);
}

int TLookupGrid::sizeHintForRow(int row) const {
  const int base = QTreeView::sizeHintForRow(row);
  if (isHeaderHidden() || !model()) return base;
  // The completer multiplies this by the rows it shows: the header's
  // height is spread over them.
  const int shown = std::min(maxVisible_, model()->rowCount());
  if (shown <= 0) return base;
  return base + (header()->sizeHint().height() + shown - 1) / shown;
}

#pragma once
// TLookupGrid: the drop-down grid of a look-up edit (a QCompleter's popup
// with a header of column captions). The completer sizes its popup for
// the rows alone; the grid asks for the header's height as well, so that
// the last row is not hidden under the bottom edge.
#include <QTreeView>

class TLookupGrid : public QTreeView {
  Q_OBJECT
public:
  // maxVisible: the completer's maxVisibleItems.
  TLookupGrid(const QString& objectName, int maxVisible);

  int sizeHintForRow(int row) const override;

private:
  int maxVisible_;
};

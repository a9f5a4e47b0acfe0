#pragma once
// The person list of the main window as a Qt model over TPersonList: rows
// are read from the table only when the view draws them. Colours and hints
// follow the list's rules: the Flags column green, red for "НД"; persons
// in the highlight list in a blue font.
#include <QAbstractTableModel>

#include "workspace/person_list.h"

class TDataBox;

class TPersonListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum TColumn { kFio = 0, kFlags, kPfNum, kClockNum, kOffice, kColumns };
  // The role that answers whether a row is highlighted (bool).
  static constexpr int kHighlightRole = Qt::UserRole + 1;
  static constexpr int kRecNoRole = Qt::UserRole + 2;
  static constexpr int kUniqNumRole = Qt::UserRole + 3;

  explicit TPersonListModel(TDataBox& box, QObject* parent = nullptr);

  // Builds the rows again (organisation, mode, year, filter, order or data changed).
  void Rebuild();
  // Repaints without reordering (a highlight changed).
  void Repaint();
  Workspace::TPersonList& List() { return list_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  mutable Workspace::TPersonList list_;
};

// The main window's person list: its current row, the selection, the
// highlight marks and what the mouse and keys do to them.
#include "ui/main/main_form.h"

#include <algorithm>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

#include "platform/error.h"
#include "storage/data_box.h"
#include "ui/main/person_list_model.h"
#include "ui_main_form.h"
#include "workspace/list_texts.h"
#include "workspace/person_anchor.h"
#include "workspace/person_bulk.h"
#include "workspace/work_mode_view.h"

namespace {
// Name of the table in the data box whose cursor SyncCurrentPerson moves to the record behind the
// current row.
const QString kPersInfo = QStringLiteral("Dbf_PersInfo");
}  // namespace

// The selection model need not return rows in row order, so they are sorted ascending;
// DeleteSelected turns them into record numbers in that order.
QList<int> TMainForm::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& i : ui_->DBG_FIO->selectionModel()->selectedRows()) rows << i.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

int TMainForm::CurrentRow() const {
  const QModelIndex i = ui_->DBG_FIO->currentIndex();
  // -1 means the view has no current cell, and every caller here checks for it before using the
  // row.
  return i.isValid() ? i.row() : -1;
}

void TMainForm::SetCurrentRow(int row) {
  QItemSelectionModel* sel = ui_->DBG_FIO->selectionModel();
  // An out-of-range row, such as -1 or rowCount(), clears the current cell instead of moving it.
  if (row < 0 || row >= model_->rowCount()) {
    sel->clearCurrentIndex();
    return;
  }
  // The column the user is in stays.
  const int column = std::max(ui_->DBG_FIO->currentIndex().column(), int(TPersonListModel::kFio));
  const QModelIndex i = model_->index(row, column);
  // NoUpdate moves the current cell without touching the selection, so the selection changes only
  // through SelectOne and SelectRows.
  sel->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
  ui_->DBG_FIO->scrollTo(i);
  // Runs after the move so that the table cursor and the person card follow the new row.
  SyncCurrentPerson();
}

// Moves the table cursor to the current row's record and emits PersonChanged when the cursor moved
// or the record differs from announced_. Repeated calls on the same row therefore emit nothing. It
// returns at once when there is no current row or the table is closed.
void TMainForm::SyncCurrentPerson() {
  const int row = CurrentRow();
  TDbTable& pers = box_.Get(kPersInfo);
  if (row < 0 || !pers.IsOpen()) return;
  const quint32 recNo = model_->List().RecNo(row);
  const bool moved = pers.RecNo() != recNo;
  if (moved) pers.GoTo(recNo);
  // The card follows the row even when a run had left the cursor on it.
  if (!moved && announced_ == recNo) return;
  announced_ = recNo;
  emit PersonChanged();
}

void TMainForm::UpdateCount() {
  // While busy_ is non-zero the labels keep their old text.
  if (busy_ != 0) return;
  ui_->L_CountRec->setText(Workspace::CountText(model_->rowCount()));
  ui_->L_CountSel->setText(Workspace::SelectedText(ui_->DBG_FIO->selectionModel()->selectedRows().size()));
  // The selection label is hidden whenever SelectedText gives an empty string.
  ui_->L_CountSel->setVisible(!ui_->L_CountSel->text().isEmpty());
}

void TMainForm::SelectOne() {
  const int row = CurrentRow();
  if (row < 0) return;
  // Toggle over Rows flips the whole row. The cursor then steps down. On the last row it stays
  // put, so pressing again flips the same row back.
  ui_->DBG_FIO->selectionModel()->select(model_->index(row, 0),
                                         QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
  if (row + 1 < model_->rowCount()) SetCurrentRow(row + 1);
}

void TMainForm::SelectRows(int from, int to, bool select) {
  // The guard is needed because with no rows the clamp bound rowCount()-1 would be -1, below the
  // lower bound 0, which std::clamp does not allow.
  if (model_->rowCount() == 0) return;
  from = std::clamp(from, 0, model_->rowCount() - 1);
  to = std::clamp(to, 0, model_->rowCount() - 1);
  // Ends may come out of range or reversed: with 5 rows, (7, 2) clamps to (4, 2) and swaps to
  // 2..4.
  if (from > to) std::swap(from, to);
  // The range spans every column, so each row is selected whole.
  const QItemSelection range(model_->index(from, 0), model_->index(to, TPersonListModel::kColumns - 1));
  ui_->DBG_FIO->selectionModel()->select(range, (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                    QItemSelectionModel::Rows);
  // Repaints the viewport at once rather than waiting for the next paint.
  ui_->DBG_FIO->viewport()->update();
}

void TMainForm::SelectAll() {
  // SetBusy(2) and the wait cursor bracket the one large selection. With no rows, SelectRows gets
  // -1 as its end and returns early.
  SetBusy(2);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SelectRows(0, model_->rowCount() - 1, true);
  QApplication::restoreOverrideCursor();
  SetBusy(0);
}

void TMainForm::UnselectAll() { ui_->DBG_FIO->selectionModel()->clearSelection(); }

void TMainForm::ToggleHighlight() {
  const int row = CurrentRow();
  if (row < 0) return;
  // The mark changes in the list first. Repaint then drops the cached rows so the blue font is
  // read anew, and UpdateCommands refreshes the commands.
  model_->List().ToggleHighlight(row);
  if (row + 1 < model_->rowCount()) SetCurrentRow(row + 1);
  model_->Repaint();
  UpdateCommands();
}

void TMainForm::ClearHighlights() {
  // Clears the data box's whole mark store, not only the rows in view.
  box_.Marks().Clear();
  model_->Repaint();
  UpdateCommands();
}

void TMainForm::SetSortOrder(int order) {
  // The order is first passed through ValidSortOrder. The menu item checked is MI_Sort followed by
  // that stored number, and the list is then rebuilt in the new order.
  box_.Cfg().ViewSortOrder = Workspace::ValidSortOrder(order);
  Command(QStringLiteral("MI_Sort%1").arg(box_.Cfg().ViewSortOrder))->setChecked(true);
  RebuildList();
}

void TMainForm::DeleteSelected() {
  QList<quint32> recNos;
  // Record numbers are taken before the delete, because the rows are renumbered by the rebuild
  // that follows.
  for (int row : SelectedRows()) recNos << model_->List().RecNo(row);
  SetBusy(1);
  bool deleted = false;
  try {
    deleted = Workspace::DeletePersons(box_, io_, recNos);
  } catch (const TKvError& e) {
    io_.Error(e.Text());
    // After an error the list is rebuilt anyway. When DeletePersons returns false, the selection
    // and the list are left as they were.
    deleted = true;  // some may be gone: show the list as it is
  }
  SetBusy(0);
  if (!deleted) return;
  UnselectAll();
  RebuildList();
  emit PersonChanged();
}

void TMainForm::ClearUnloadInfo() {
  QList<quint32> recNos;
  // Takes every row the list shows, not only the selected ones, so the current filter decides
  // which persons are cleared.
  for (int row = 0; row < model_->rowCount(); ++row) recNos << model_->List().RecNo(row);
  SetBusy(1);
  try {
    Workspace::ClearUnloadInfo(box_, io_, recNos);
  } catch (const TKvError& e) {
    io_.Error(e.Text());
  }
  SetBusy(0);
  RebuildList();
  emit PersonChanged();
}

// ------------------------------------------------------------ quick search

void TMainForm::OnQuickSearch(const QString& text) {
  // QuickSearch can return a row even when found is false. The beep and the move are decided
  // separately.
  if (text.isEmpty()) return;
  bool found = false;
  const int row = model_->List().QuickSearch(text, &found);
  if (!found) io_.Beep();
  if (row >= 0) SetCurrentRow(row);
}

bool TMainForm::ListMouse(QMouseEvent* e) {
  QTableView* list = ui_->DBG_FIO;
  const QModelIndex at = list->indexAt(e->position().toPoint());
  // Returning false leaves the click to the view: clicks outside a cell and buttons other than the
  // left one go there.
  if (!at.isValid() || e->button() != Qt::LeftButton) return false;
  const Qt::KeyboardModifiers mods = e->modifiers();
  if ((mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
      (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
    // Ctrl+Shift+Alt+click shows the clicked person's unique number and consumes the click.
    io_.Info(QString::number(model_->List().Row(at.row()).uniqNum));
    return true;
  }
  const int from = CurrentRow();
  if (mods & Qt::ControlModifier) {
    const bool on = list->selectionModel()->isRowSelected(at.row(), QModelIndex());
    SelectRows(at.row(), at.row(), !on);
  } else if (mods & Qt::ShiftModifier) {
    // Shift selects from the current row to the clicked one. With no current row it selects only
    // the clicked row.
    SelectRows(from < 0 ? at.row() : from, at.row(), true);
  } else {
    return false;  // the view moves the current row; nothing is selected
  }
  list->setFocus(Qt::MouseFocusReason);
  // The clicked row becomes current after the selection, so the next Shift+click extends from it.
  SetCurrentRow(at.row());
  return true;
}

bool TMainForm::ListKey(QKeyEvent* key) {
  const int row = CurrentRow();
  const int last = model_->rowCount() - 1;
  // No current row or an empty list leaves every key to the view.
  if (row < 0 || last < 0) return false;
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  const bool shift = key->modifiers() & Qt::ShiftModifier;
  // Ctrl+Home and Ctrl+End go to the first and last person and keep the
  // column, so that the names stay in sight.
  if (ctrl && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
    const int to = key->key() == Qt::Key_Home ? 0 : last;
    if (shift) SelectRows(row, to, true);
    SetCurrentRow(to);
    return true;
  }
  if (!shift) return false;
  int to = row;
  // A page is the number of visible rows minus one, at least 1. For example, a 400 px viewport
  // with 20 px rows gives 400/20-1 = 19. The inner max avoids dividing by a zero row height.
  const int page = std::max(1, ui_->DBG_FIO->viewport()->height() / std::max(1, ui_->DBG_FIO->rowHeight(row)) - 1);
  switch (key->key()) {
    case Qt::Key_Up: to = row - 1; break;
    case Qt::Key_Down: to = row + 1; break;
    case Qt::Key_PageUp: to = row - page; break;
    case Qt::Key_PageDown: to = row + page; break;
    default: return false;
  }
  // Clamping keeps Shift+PageDown near the end from running past the last row.
  to = std::clamp(to, 0, last);
  // Shift with an arrow extends the selection over the rows passed.
  SelectRows(row, to, true);
  SetCurrentRow(to);
  return true;
}

#pragma once
// TAddressEditor: a reusable address editor (registration or actual
// address of the person card, the address of the mass correction). It
// shows the fields of a TAddressModel, forwards entering, leaving and the
// Enter key to it, offers the model's drop-down lists as grids of two
// columns (name and abbreviation, abbreviation and its full name, index
// and the streets it serves) and draws in red the fields the model marks.
// Typing narrows a list, Enter takes the row, Escape closes it; F4 or
// Alt+Down opens the whole list. All rules are the model's.
#include <QWidget>
#include <array>
#include <vector>

#include "address/address_model.h"

class QCompleter;
class QLineEdit;
class QStandardItemModel;
class QTreeView;

class TAddressEditor : public QWidget {
  Q_OBJECT
public:
  explicit TAddressEditor(QWidget* parent = nullptr);
  // An editor over edits that exist already (the person card's address
  // tabs, laid out by their pages): it adds no widgets, stays hidden, and
  // leaves the typing rules to the owner of the edits.
  TAddressEditor(const std::array<QLineEdit*, kAddressSlots>& edits, QWidget* parent);
  ~TAddressEditor() override;

  // The controls' objectNames by slot; the default ones are "ED_Region",
  // "ED_RegionType" … "ED_Flat". A card gives its own (say "ED_F_REGION").
  void SetControlNames(const std::array<QString, kAddressSlots>& names);
  static QString DefaultName(TAddressSlot slot);
  QLineEdit* Control(TAddressSlot slot) const { return edits_[int(slot)]; }
  // The drop-down grid of a slot (nullptr for house, building and flat).
  QTreeView* Popup(TAddressSlot slot) const;
  // Opens the slot's whole list under its field.
  void OpenList(TAddressSlot slot);

  TAddressModel& Model() { return model_; }
  // The classifier reader (nullptr: plain fields) and its options.
  void SetReader(const TKLADR* reader);
  void SetSwitches(const TKladrSwitches& switches);

  void Load(const TAddressBlock& block);
  TAddressBlock Block();
  void Activate();
  void Deactivate();
  // Takes the texts the edits show now (their owner filled them).
  void TakeControls();

signals:
  void Changed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Attach(QLineEdit* e, TAddressSlot slot);
  TAddressSlot SlotOf(QObject* o) const;
  void Refresh();
  void Take(TAddressSlot slot);
  void OfferList(TAddressSlot slot, const QString& prefix);
  void Chosen(TAddressSlot slot, const QModelIndex& row);

  TAddressModel model_;
  std::array<QLineEdit*, kAddressSlots> edits_{};
  std::array<QCompleter*, kAddressSlots> completers_{};
  std::array<QStandardItemModel*, kAddressSlots> lists_{};
  std::array<std::vector<TKladrObject>, kAddressSlots> offered_;
  bool refreshing_ = false;
  bool ownTyping_ = true;  // the Latin-letter rule is this editor's
};

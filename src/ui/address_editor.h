#pragma once
// TAddressEditor: a reusable address editor (registration or actual
// address of the person card, the address of the mass correction). It
// shows the fields of a TAddressModel, forwards entering, leaving and the
// Enter key to it, offers the model's drop-down lists as completion lists
// and draws in red the fields the model marks. All rules are the model's.
#include <QWidget>
#include <array>
#include <vector>

#include "address/address_model.h"

class QCompleter;
class QLineEdit;
class QStringListModel;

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
  void Chosen(TAddressSlot slot, const QString& text);

  TAddressModel model_;
  std::array<QLineEdit*, kAddressSlots> edits_{};
  std::array<QCompleter*, kAddressSlots> completers_{};
  std::array<QStringListModel*, kAddressSlots> lists_{};
  std::array<std::vector<TKladrObject>, kAddressSlots> offered_;
  bool refreshing_ = false;
  bool ownTyping_ = true;  // the Latin-letter rule is this editor's
};

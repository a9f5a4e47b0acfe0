#pragma once
// TAddressModel: the state and rules of one address editor (registration
// or actual address of the person card, the address of the mass
// correction). It holds the texts of the fields, resolves the typed names
// against the classifier, fills empty fields from it, decides which fields
// disagree with it, restricts the drop-down lists and builds the postal
// index list. The widget only shows the texts and forwards the events.
// Without a reader (classifier switched off) the fields are plain texts.
#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "address/kladr_reader.h"
#include "exchange/text/address_block.h"

enum class TAddressSlot {
  Region, RegionType, District, DistrictType, City, CityType, Settlement, SettlementType, Street, StreetType,
  Index, House, Building, Flat,
};
inline constexpr int kAddressSlots = 14;

// The classifier options of the settings, section "KLADR".
struct TKladrSwitches {
  bool substByIndex = true;
  bool autoSubstIndex = true;
  bool diffHighlight = true;
  bool substIfEmpty = true;
  bool minSubst = true;
  bool noScopes = false;
  bool displayNamesInIndexSubst = true;
};

// The address as the classifier knows it after resolving.
struct TKladrResolved {
  TKladrParts parts;
  std::array<QString, kKladrLevels> name, socr;
  int cityStatus = 0, settlementStatus = 0;
  QString index;
  bool Any() const;
  QString Code() const;  // the known parts joined, empty when nothing is known
};

class TAddressModel {
public:
  TAddressModel() = default;
  explicit TAddressModel(const TKLADR* reader) : reader_(reader) {}

  // ------------------------------------------------------------ set-up

  // The reader to use; nullptr (or a closed reader) makes plain fields.
  void SetReader(const TKLADR* reader);
  const TKLADR* Reader() const { return reader_; }
  bool UsesClassifier() const;
  void SetSwitches(const TKladrSwitches& s);
  const TKladrSwitches& Switches() const { return switches_; }
  // Called after every change of a field's text made by the model and
  // after an exit that changed the field the user typed in.
  std::function<void()> onChanged;

  // ------------------------------------------------------------ texts

  const QString& Text(TAddressSlot slot) const { return text_[int(slot)]; }
  // What the user typed: the field's text, cut to its width, upper case
  // for the names as the program keeps them.
  void SetText(TAddressSlot slot, const QString& text);
  static int Width(TAddressSlot slot);
  static TKladrLevel LevelOf(TAddressSlot slot);     // for the name and type slots
  static bool IsName(TAddressSlot slot);
  static bool IsType(TAddressSlot slot);
  static TAddressSlot NameSlot(TKladrLevel level);
  static TAddressSlot TypeSlot(TKladrLevel level);

  // The address block of the exchange records and back. Country is kept
  // as given.
  void Load(const TAddressBlock& block);
  TAddressBlock Block() const;  // with its composed text
  void Clear();                 // every field empty, notification sent

  // ------------------------------------------------------------ events

  // Activation resolves the loaded address and highlights; a model that is
  // not active does nothing on events and colours nothing.
  void Activate();
  void Deactivate();
  bool Active() const { return active_; }
  // Entering a field: resolve and fill for its level, highlight.
  void Enter(TAddressSlot slot);
  // Leaving a field after the user typed in it.
  void Exit(TAddressSlot slot);
  // Enter pressed in a field: exit and enter again. Shift or Alt fill the
  // index and the address from each other as if switched on; Alt also
  // fills the other fields from the classifier.
  void EnterKey(TAddressSlot slot, bool shift, bool alt);

  // ------------------------------------------------------------ results

  const TKladrResolved& Resolved() const { return resolved_; }
  // Should the field be drawn red?
  bool Red(TAddressSlot slot) const;
  // The drop-down list of a name slot: objects of its level within the
  // parents chosen so far, starting with prefix.
  std::vector<TKladrObject> Choices(TAddressSlot slot, const QString& prefix = QString(), int limit = 200) const;
  // The drop-down list of a type slot: abbreviation and full name.
  std::vector<std::pair<QString, QString>> TypeChoices(TAddressSlot slot) const;
  // The postal-index list of the resolved address.
  const std::vector<TKladrIndexEntry>& IndexChoices() const { return indexList_; }
  // Takes an object from a drop-down list: its name and type into the
  // slots of its level, the levels below it emptied when they no longer
  // belong to it, and the address resolved again.
  void Choose(const TKladrObject& object);

private:
  void Resolve();
  void Fill(bool force, int enteredLevel);
  void FillFromIndex();
  void Highlight();
  std::array<bool, kKladrLevels> MayFill() const;
  bool OnlyOneNameFilled() const;
  void Put(TAddressSlot slot, const QString& text);
  void Notify();

  const TKLADR* reader_ = nullptr;
  TKladrSwitches switches_;
  std::array<QString, kAddressSlots> text_;
  std::array<bool, kAddressSlots> red_{};
  int country_ = 0;
  TKladrResolved resolved_;
  std::vector<TKladrIndexEntry> indexList_;
  bool active_ = false;
  QString enteredText_;
  bool changedByModel_ = false;
};

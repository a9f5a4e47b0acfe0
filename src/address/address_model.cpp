/*
 * Keeps the fourteen field texts of one address editor and, while a reader is open and the model
 * is active, drives them from the classifier. Each focus event runs the same chain. Exit or
 * EnterKey may first fill an empty address from its postal index. Resolve then matches the typed
 * names level by level into resolved_, Fill copies classifier names and types back through Put,
 * and Highlight marks the slots that still disagree. Put raises changedByModel_, which each event
 * clears first and reads last to decide whether onChanged fires. enteredText_, taken on Enter,
 * tells Exit whether the user typed.
 */
#include "address/address_model.h"

#include "codes/yo_letters.h"
#include "platform/text.h"

namespace {

using S = TAddressSlot;

// Case aside, and Е against Ё: users type Е where the classifier has Ё.
bool SameText(const QString& a, const QString& b) {
  // Both sides are trimmed, upper-cased and folded the same way, so padding and letter case never
  // make two texts differ.
  return Codes::FoldYo(Text::Upper(a.trimmed())) == Codes::FoldYo(Text::Upper(b.trimmed()));
}

}  // namespace

// True as soon as one level is resolved; Code and Highlight treat a result with no resolved level
// as nothing known.
bool TKladrResolved::Any() const {
  for (int l = 0; l < kKladrLevels; ++l)
    if (parts.Resolved(TKladrLevel(l))) return true;
  return false;
}

QString TKladrResolved::Code() const {
  QString c;
  for (const QString& p : parts.part) c += p.isEmpty() ? QString(p.size(), '-') : p;
  // Parts are joined from region down; when no level is resolved the joined text is dropped even
  // if some parts hold text.
  return Any() ? c : QString();
}

// ------------------------------------------------------------ set-up

void TAddressModel::SetReader(const TKLADR* reader) {
  // A new reader invalidates everything derived from the old one: the resolution, the index list
  // and the red marks are reset, while the field texts stay.
  reader_ = reader;
  resolved_ = {};
  indexList_.clear();
  red_.fill(false);
}

bool TAddressModel::UsesClassifier() const { return reader_ && reader_->IsOpen(); }

void TAddressModel::SetSwitches(const TKladrSwitches& s) {
  // Only displayNamesInIndexSubst changes what IndexList returns, so only that switch rebuilds the
  // list; any switch may change the colours, hence Highlight for an active model.
  const bool names = s.displayNamesInIndexSubst != switches_.displayNamesInIndexSubst;
  switches_ = s;
  if (!active_) return;
  if (names && UsesClassifier()) indexList_ = reader_->IndexList(resolved_.parts, switches_.displayNamesInIndexSubst);
  Highlight();
}

// ------------------------------------------------------------ texts

int TAddressModel::Width(TAddressSlot slot) {
  switch (slot) {
    case S::Region: case S::District: case S::City: case S::Settlement: case S::Street: return TAddressBlock::kNameWidth;
    case S::RegionType: case S::DistrictType: case S::CityType: case S::SettlementType: case S::StreetType:
      return TAddressBlock::kTypeWidth;
    case S::Index: return 6;
    case S::House: return TAddressBlock::kHouseWidth;
    case S::Building: return TAddressBlock::kBuildingWidth;
    case S::Flat: return TAddressBlock::kFlatWidth;
  }
  return 0;
}

// Slots 0 to 9 alternate name and type per level, so a slot's level is its number halved:
// StreetType is 9, and 9 / 2 = 4 is the street level, whose name slot is 4 * 2 = 8.
bool TAddressModel::IsName(TAddressSlot slot) { return int(slot) < 10 && int(slot) % 2 == 0; }
bool TAddressModel::IsType(TAddressSlot slot) { return int(slot) < 10 && int(slot) % 2 == 1; }
TKladrLevel TAddressModel::LevelOf(TAddressSlot slot) { return TKladrLevel(int(slot) / 2); }
TAddressSlot TAddressModel::NameSlot(TKladrLevel level) { return TAddressSlot(int(level) * 2); }
TAddressSlot TAddressModel::TypeSlot(TKladrLevel level) { return TAddressSlot(int(level) * 2 + 1); }

void TAddressModel::SetText(TAddressSlot slot, const QString& text) {
  // The width cut comes before the digit filter, so an index typed as "12a3456" is cut to "12a345"
  // and keeps "12345", five digits.
  QString t = text.left(Width(slot));
  if (IsName(slot)) t = Text::Upper(t);
  if (slot == S::Index) {
    QString digits;
    for (const QChar c : t)
      if (c >= '0' && c <= '9') digits += c;
    t = digits;
  }
  text_[int(slot)] = t;
}

// Every text the model writes goes through here; unlike SetText it does not filter index digits,
// and it raises changedByModel_ only when the text really differs, so writing the same value again
// sends no notification.
void TAddressModel::Put(TAddressSlot slot, const QString& text) {
  QString t = text.left(Width(slot));
  if (IsName(slot)) t = Text::Upper(t);
  if (text_[int(slot)] == t) return;
  text_[int(slot)] = t;
  changedByModel_ = true;
}

void TAddressModel::Notify() {
  if (onChanged) onChanged();
}

void TAddressModel::Load(const TAddressBlock& b) {
  country_ = b.country;
  const QString* names[] = {&b.region, &b.regionType, &b.district, &b.districtType, &b.city, &b.cityType,
                            &b.settlement, &b.settlementType, &b.street, &b.streetType};
  for (int i = 0; i < 10; ++i) SetText(TAddressSlot(i), *names[i]);
  // The index is shown zero-padded to six digits, 1234 becoming "001234"; 0 means no index and
  // leaves the field empty.
  SetText(S::Index, b.index ? QStringLiteral("%1").arg(b.index, 6, 10, QChar('0')) : QString());
  SetText(S::House, b.house);
  SetText(S::Building, b.building);
  SetText(S::Flat, b.flat);
  // The old resolution belongs to the previous address; an active model resolves and highlights
  // the loaded one at once through Activate.
  resolved_ = {};
  indexList_.clear();
  red_.fill(false);
  if (active_) Activate();
}

TAddressBlock TAddressModel::Block() const {
  TAddressBlock b;
  b.country = country_;
  // toInt gives 0 for an empty or non-numeric field, the value Load reads as no index.
  b.index = Text(S::Index).toInt();
  // The pointer table lists the ten block fields in slot order, so text_[i] goes to the field of
  // slot i.
  QString* names[] = {&b.region, &b.regionType, &b.district, &b.districtType, &b.city, &b.cityType,
                      &b.settlement, &b.settlementType, &b.street, &b.streetType};
  for (int i = 0; i < 10; ++i) *names[i] = text_[i].trimmed();
  b.house = Text(S::House).trimmed();
  b.building = Text(S::Building).trimmed();
  b.flat = Text(S::Flat).trimmed();
  b.UpdateText();
  return b;
}

void TAddressModel::Clear() {
  for (auto& t : text_) t.clear();
  resolved_ = {};
  indexList_.clear();
  red_.fill(false);
  Notify();
}

// ------------------------------------------------------------ events

void TAddressModel::Activate() {
  active_ = true;
  red_.fill(false);
  // With no open reader there is nothing to resolve; red_ stays all false and the fields stay
  // plain texts.
  if (!UsesClassifier()) return;
  Resolve();
  Highlight();
}

void TAddressModel::Deactivate() {
  active_ = false;
  red_.fill(false);
}

void TAddressModel::Enter(TAddressSlot slot) {
  if (!active_ || !UsesClassifier()) return;
  // This text is the baseline that Exit and EnterKey compare against to tell whether the user
  // typed.
  enteredText_ = Text(slot);
  changedByModel_ = false;
  Resolve();
  // Only name and type slots have a level; the other slots pass -1, so Fill never treats a type
  // there as just changed.
  const int level = IsName(slot) || IsType(slot) ? int(LevelOf(slot)) : -1;
  Fill(false, level);
  Highlight();
  if (changedByModel_) Notify();
}

void TAddressModel::Exit(TAddressSlot slot) {
  if (!active_ || !UsesClassifier()) return;
  const bool typed = Text(slot) != enteredText_;
  changedByModel_ = false;
  // Filling from the index runs before Resolve so that the names it puts are resolved in the same
  // pass; it fires only when the index text itself was edited.
  if (slot == S::Index && typed) FillFromIndex();
  Resolve();
  Fill(false, -1);
  Highlight();
  if (typed || changedByModel_) Notify();
  // The baseline moves to the current text, so a second exit without typing does not notify again.
  enteredText_ = Text(slot);
}

void TAddressModel::EnterKey(TAddressSlot slot, bool shift, bool alt) {
  if (!active_ || !UsesClassifier()) return;
  // Shift and Alt switch index filling on for this key press only; the saved switches come back
  // before notifying and before Enter, so Enter resolves under the user's own settings.
  const TKladrSwitches saved = switches_;
  if (shift || alt) {
    switches_.substByIndex = true;
    switches_.autoSubstIndex = true;
  }
  const bool typed = Text(slot) != enteredText_;
  changedByModel_ = false;
  if (slot == S::Index && (typed || shift || alt)) FillFromIndex();
  Resolve();
  Fill(alt, -1);
  Highlight();
  switches_ = saved;
  if (typed || changedByModel_) Notify();
  Enter(slot);
}

// ------------------------------------------------------------ resolving

void TAddressModel::Resolve() {
  // Level by level from region down, each typed name is looked up exactly within the parts found
  // above it, and the found object's parts for its level and all above overwrite r.parts, so a
  // city found under an empty region still brings the region part; a name with no match leaves
  // r.parts as it is.
  TKladrResolved r;
  for (int l = 0; l < kKladrLevels; ++l) {
    const TKladrLevel level = TKladrLevel(l);
    const QString name = Text(NameSlot(level)).trimmed();
    if (name.isEmpty()) continue;
    TKladrParts within;
    for (int a = 0; a < l; ++a) within.part[a] = r.parts.part[a];
    std::vector<TKladrObject> found = reader_->FindExact(level, name, within);
    if (found.empty()) continue;
    const TKladrObject* pick = &found.front();
    const QString socr = Text(TypeSlot(level)).trimmed();
    // With several matches a typed type picks the one with an agreeing abbreviation; otherwise, or
    // when none agrees, the first match is taken.
    if (found.size() > 1 && !socr.isEmpty())
      for (const auto& o : found)
        if (SameText(o.socr, socr)) {
          pick = &o;
          break;
        }
    const TKladrParts got = TKladrParts::Of(*pick);
    for (int a = 0; a <= l; ++a) r.parts.part[a] = got.part[a];
  }
  // Names, types, statuses and the index of every known level; the
  // indexes of the levels above the one whose index the address takes.
  QString code;
  QStringList above;
  for (int l = 0; l < kKladrLevels; ++l) {
    const TKladrLevel level = TKladrLevel(l);
    // The walk stops at the first empty part, so levels below a gap get no names; a part that is
    // present but not resolved still extends code for the levels below.
    if (r.parts[level].isEmpty()) break;
    code += r.parts[level];
    if (!r.parts.Resolved(level)) continue;
    const auto o = reader_->ByCode(TKladrLayout::AncestorCode(code, level));
    if (!o) continue;
    r.name[l] = o->name;
    r.socr[l] = o->socr;
    if (level == TKladrLevel::City) r.cityStatus = o->status;
    if (level == TKladrLevel::Settlement) r.settlementStatus = o->status;
    if (!o->index.isEmpty()) {
      // The deepest level with an index wins and each differing index above it is kept: city
      // 123456 then street 123450 give r.index 123450 and above ["123456"].
      if (!r.index.isEmpty() && r.index != o->index) above << r.index;
      r.index = o->index;
    }
  }
  const bool changed = r.parts.part != resolved_.parts.part;
  resolved_ = r;
  if (changed || indexList_.empty()) indexList_ = reader_->IndexList(r.parts, switches_.displayNamesInIndexSubst);
  // An empty index is filled; one that is a parent's (the city's, filled
  // before the street was chosen) gives way to the object's own.
  const QString typed = Text(S::Index).trimmed();
  // With the city's 123456 typed and the street's 123450 resolved, the typed index is in above and
  // is replaced; a typed 654321 from no level above stays.
  if (switches_.autoSubstIndex && !r.index.isEmpty() && (typed.isEmpty() || (typed != r.index && above.contains(typed))))
    Put(S::Index, r.index);
}

std::array<bool, kKladrLevels> TAddressModel::MayFill() const {
  std::array<bool, kKladrLevels> may;
  may.fill(true);
  // With minSubst, a resolved settlement's status and then a resolved city's status mark upper
  // levels as implied: status 1 drops the district (and the city for a settlement), status 2 or 3
  // drops the region as well.
  if (!switches_.minSubst) return may;
  const auto R = TKladrLevel::Region, D = TKladrLevel::District, C = TKladrLevel::City;
  auto no = [&](std::initializer_list<TKladrLevel> ls) {
    for (auto l : ls) may[int(l)] = false;
  };
  if (resolved_.parts.Resolved(TKladrLevel::Settlement)) {
    if (resolved_.settlementStatus == 1) no({D, C});
    else if (resolved_.settlementStatus == 2 || resolved_.settlementStatus == 3) no({R, D, C});
  }
  // The city's status counts only while the city may still be filled, so a settlement status that
  // dropped the city takes precedence.
  if (may[int(C)] && resolved_.parts.Resolved(C)) {
    if (resolved_.cityStatus == 1) no({D});
    else if (resolved_.cityStatus == 2 || resolved_.cityStatus == 3) no({R, D});
  }
  return may;
}

bool TAddressModel::OnlyOneNameFilled() const {
  int filled = 0;
  for (int l = 0; l < kKladrLevels; ++l)
    if (!Text(NameSlot(TKladrLevel(l))).trimmed().isEmpty()) ++filled;
  return filled == 1;
}

void TAddressModel::Fill(bool force, int enteredLevel) {
  // Without force, names are copied in only while exactly one name field is filled and
  // substIfEmpty is on; Alt in EnterKey passes force.
  if (!(force || (switches_.substIfEmpty && OnlyOneNameFilled()))) return;
  const auto may = MayFill();
  for (int l = 0; l < kKladrLevels; ++l) {
    const TKladrLevel level = TKladrLevel(l);
    if (!resolved_.parts.Resolved(level)) continue;
    const TAddressSlot nameSlot = NameSlot(level), typeSlot = TypeSlot(level);
    const QString name = resolved_.name[l];
    const QString before = Text(nameSlot);
    if (switches_.minSubst) {
      // Under minSubst a differing user text is kept, and an empty or matching field gets the
      // classifier name or is emptied when the level is implied; without minSubst any differing
      // text is overwritten.
      if (!before.trimmed().isEmpty() && !SameText(before, name)) {
        // The user's own text stays.
      } else {
        Put(nameSlot, may[l] ? name : QString());
      }
    } else if (!SameText(before, name)) {
      Put(nameSlot, name);
    }
    // The type follows the name: an empty name empties the type, a name equal to the classifier's
    // fills an empty type, and a name just changed at the entered level overwrites its type.
    const bool justChanged = Text(nameSlot) != before && l == enteredLevel;
    if (Text(nameSlot).trimmed().isEmpty()) Put(typeSlot, QString());
    else if ((SameText(Text(nameSlot), name) && Text(typeSlot).trimmed().isEmpty()) || justChanged)
      Put(typeSlot, resolved_.socr[l]);
  }
}

void TAddressModel::FillFromIndex() {
  // Only an empty address is filled from its postal index.
  if (!switches_.substByIndex || Text(S::Index).size() != 6) return;
  for (int l = 0; l < kKladrLevels; ++l)
    if (!Text(NameSlot(TKladrLevel(l))).trimmed().isEmpty()) return;
  const auto found = reader_->ByIndex(Text(S::Index), 1);
  if (found.empty()) return;
  const auto chain = reader_->ParentChain(found.front().code);
  for (const auto& o : chain) {
    Put(NameSlot(o.level), o.name);
    Put(TypeSlot(o.level), o.socr);
  }
  // Resolve with every level filled, then let the implied ones go.
  Resolve();
  const auto may = MayFill();
  for (int l = 0; l < kKladrLevels; ++l)
    if (!may[l]) {
      Put(NameSlot(TKladrLevel(l)), QString());
      Put(TypeSlot(TKladrLevel(l)), QString());
    }
}

// ------------------------------------------------------------ highlighting

void TAddressModel::Highlight() {
  red_.fill(false);
  if (!switches_.diffHighlight || !resolved_.Any()) return;
  const auto may = MayFill();
  for (int l = 0; l < kKladrLevels; ++l) {
    const TKladrLevel level = TKladrLevel(l);
    for (const bool type : {false, true}) {
      const TAddressSlot slot = type ? TypeSlot(level) : NameSlot(level);
      const QString& want = type ? resolved_.socr[l] : resolved_.name[l];
      // An implied level left empty under minSubst is not red; any other slot is red when it
      // differs from the resolved text, which is empty for an unresolved level, so a typed but
      // unmatched name shows red.
      if (switches_.minSubst && !may[l] && Text(slot).trimmed().isEmpty()) continue;
      red_[int(slot)] = !SameText(Text(slot), want);
    }
  }
  const QString index = Text(S::Index).trimmed();
  // The index is red unless it equals the resolved index or an entry of the index list; an empty
  // index with no resolved index stays uncoloured.
  bool listed = index == resolved_.index;
  for (const auto& e : indexList_) listed = listed || e.index == index;
  red_[int(S::Index)] = !listed;
}

bool TAddressModel::Red(TAddressSlot slot) const { return active_ && red_[int(slot)]; }

// ------------------------------------------------------------ lists

std::vector<TKladrObject> TAddressModel::Choices(TAddressSlot slot, const QString& prefix, int limit) const {
  if (!UsesClassifier() || !IsName(slot)) return {};
  const TKladrLevel level = LevelOf(slot);
  TKladrParts within;
  // For a street with region and city resolved but district not, the city is the deepest resolved
  // level, so region, district and city parts all restrict the list; with noScopes the whole level
  // is searched.
  if (!switches_.noScopes) {
    // Up to the deepest resolved level above: its zeros ("no district")
    // are part of its code, unresolved levels below it restrict nothing.
    int deepest = -1;
    for (int l = 0; l < int(level); ++l)
      if (resolved_.parts.Resolved(TKladrLevel(l))) deepest = l;
    for (int l = 0; l <= deepest; ++l) within.part[l] = resolved_.parts.part[l];
  }
  return reader_->Find(level, prefix, within, limit);
}

std::vector<std::pair<QString, QString>> TAddressModel::TypeChoices(TAddressSlot slot) const {
  if (!UsesClassifier() || !IsType(slot)) return {};
  return reader_->Abbreviations(LevelOf(slot));
}

void TAddressModel::Choose(const TKladrObject& object) {
  changedByModel_ = false;
  // The chain is read from the object's own code before any Put; without a reader it is empty and
  // no parents are filled.
  const auto chain = reader_ ? reader_->ParentChain(object.code) : std::vector<TKladrObject>{};
  Put(NameSlot(object.level), object.name);
  Put(TypeSlot(object.level), object.socr);
  // Levels below that no longer belong to the chosen object go.
  for (int l = int(object.level) + 1; l < kKladrLevels; ++l) {
    const TKladrLevel level = TKladrLevel(l);
    if (!resolved_.parts.Resolved(level)) continue;
    QString code;
    // A lower level stays only if the resolved parts down to the chosen level equal the chosen
    // code's prefix of PrefixLength characters, 2 + 3 + 3 = 8 for a city.
    for (int a = 0; a <= int(object.level); ++a) code += resolved_.parts.part[a];
    if (code != object.code.left(TKladrLayout::PrefixLength(object.level))) {
      Put(NameSlot(level), QString());
      Put(TypeSlot(level), QString());
    }
  }
  // Empty parents take the chosen object's unless they would be implied.
  for (const auto& o : chain)
    if (o.level != object.level && Text(NameSlot(o.level)).trimmed().isEmpty() && !switches_.minSubst) {
      Put(NameSlot(o.level), o.name);
      Put(TypeSlot(o.level), o.socr);
    }
  // The baseline becomes the chosen name, so the Exit that follows a list choice does not count it
  // as typed.
  enteredText_ = Text(NameSlot(object.level));
  if (active_ && UsesClassifier()) {
    Resolve();
    Highlight();
  }
  Notify();
}

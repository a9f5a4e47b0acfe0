/*
 * Builds, once and on first use, the table behind RecordCatalogue. For each record type it holds
 * the role, the field definitions, the 4.00 line layout and the older V3 and V2 layouts, and it
 * keeps one list of nesting rules. Field arrays are expanded from the per-type field lists by a
 * macro. Define derives the 4.00 layout from field order, while the older layouts are spelled out
 * with TLayoutBuilder and handed to Old. Field and layout lookups go through LayoutType first, so
 * a type can borrow another type's fields and layouts, as INDS does with IN42.
 */
#include "exchange/text/record_catalogue.h"

#include <array>
#include <cstring>
#include <vector>

#include "codes/doc_kinds.h"
#include "platform/text.h"

// The record types are the document kinds of the domain codes.
static_assert(RecType::Count == Codes::kRecordKindCount);
// Record type numbers index the catalogue and also serve as document kind codes, so the count and
// these sample values must stay equal.
static_assert(int(RecType::INDS) == int(Codes::kKindINDS) && int(RecType::DSV3) == int(Codes::kKindDSV3) &&
              int(RecType::ZKNC) == int(Codes::kKindZKNC) && int(RecType::STAZH) == int(Codes::kKindSTAZH));

namespace {

// Each entry of a KV_REC_* list becomes a TFieldDef whose name is the stringified field name;
// FieldIndex matches against these strings.
#define KV_REC_DEF_ITEM(name, kind, width) TFieldDef{#name, TFieldKind::kind, width},
#define KV_REC_DEFS(var, list) const TFieldDef var[] = {list(KV_REC_DEF_ITEM)};

KV_REC_DEFS(kZglv, KV_REC_ZGLV)
KV_REC_DEFS(kRbtd, KV_REC_RBTD)
KV_REC_DEFS(kPachk, KV_REC_PACHK)
KV_REC_DEFS(kTipd, KV_REC_TIPD)
KV_REC_DEFS(kAnkt, KV_REC_ANKT)
KV_REC_DEFS(kObmn, KV_REC_OBMN)
KV_REC_DEFS(kDubl, KV_REC_DUBL)
KV_REC_DEFS(kSmrt, KV_REC_SMRT)
KV_REC_DEFS(kVpsk, KV_REC_VPSK)
KV_REC_DEFS(kSpvp, KV_REC_SPVP)
KV_REC_DEFS(kIn41, KV_REC_IN41)
KV_REC_DEFS(kIn42, KV_REC_IN42)
KV_REC_DEFS(kStazh, KV_REC_STAZH)
KV_REC_DEFS(kLgot, KV_REC_LGOT)
KV_REC_DEFS(kIn20, KV_REC_IN20)
KV_REC_DEFS(kIn30, KV_REC_IN30)
KV_REC_DEFS(kNchsl, KV_REC_NCHSL)
KV_REC_DEFS(kVupl, KV_REC_VUPL)
KV_REC_DEFS(kYearSums, KV_REC_YEARSUMS)
KV_REC_DEFS(kKonv, KV_REC_KONV)
KV_REC_DEFS(kDeyat, KV_REC_DEYAT)
KV_REC_DEFS(kPstzh, KV_REC_PSTZH)
KV_REC_DEFS(kPlgt, KV_REC_PLGT)
KV_REC_DEFS(kTerr, KV_REC_TERR)
KV_REC_DEFS(kOsob, KV_REC_OSOB)
KV_REC_DEFS(kDsv1, KV_REC_DSV1)
KV_REC_DEFS(kDsv3, KV_REC_DSV3)

#undef KV_REC_DEFS
#undef KV_REC_DEF_ITEM

// A layout built line by line.
class TLayoutBuilder {
public:
  // Lines first..last hold the fields from `field` on, as defined.
  TLayoutBuilder& Range(int first, int last, int field) {
    for (int l = first; l <= last; ++l) v_.push_back({l, field++, TFieldKind::AsDefined});
    return *this;
  }
  TLayoutBuilder& Add(int line, int field, TFieldKind kind = TFieldKind::AsDefined) {
    v_.push_back({line, field, kind});
    return *this;
  }
  // Moves the list out, so each builder yields one layout.
  std::vector<TLineField> Done() { return std::move(v_); }

private:
  std::vector<TLineField> v_;
};

struct TInfo {
  TRecordRole role = TRecordRole::None;
  bool readable = false;    // accepted by ReadDocument as a document
  bool valuesRead = true;
  int layoutType = 0;       // the type whose fields and layouts it uses
  std::span<const TFieldDef> fields;
  int lineFields = 0;       // fields 0..lineFields-1 are lines 1..lineFields of 4.00
  std::vector<TLineField> v4, v3, v2;
  bool oldSameAsV4 = true;  // older formats use the 4.00 layout
};

// The old personal-data layouts share one pattern: fields up to `keep` as in
// 4.00, then the identity document, then each address as postal index and
// plain text, then the phone; the citizenship is missing.
std::vector<TLineField> OldPersonal(int keepLines, int firstDocLine, int docField, int regAddr,
                                    int factAddr, int phone) {
  TLayoutBuilder b;
  b.Range(1, keepLines, 0);
  b.Range(firstDocLine, firstDocLine + 6, docField);  // kind code .. issued by
  const int a = firstDocLine + 7;
  // Each address appears twice with the same field, once per kind, so both of its lines map to
  // that one address field.
  b.Add(a, regAddr, TFieldKind::AddrIndex).Add(a + 1, regAddr, TFieldKind::AddrPlain);
  b.Add(a + 2, factAddr, TFieldKind::AddrIndex).Add(a + 3, factAddr, TFieldKind::AddrPlain);
  b.Add(a + 4, phone);
  return b.Done();
}

// A correcting record: the kept lines, the two cancel marks after them, then
// the personal block.
std::vector<TLineField> OldCorrection(int keepLines, int patronymicCancel, int birthPlaceCancel, int docField,
                                      int regAddr, int factAddr, int phone) {
  TLayoutBuilder b;
  b.Range(1, keepLines, 0).Add(keepLines + 1, patronymicCancel).Add(keepLines + 2, birthPlaceCancel);
  auto old = b.Done();
  const auto rest = OldPersonal(0, keepLines + 3, docField, regAddr, factAddr, phone);
  old.insert(old.end(), rest.begin(), rest.end());
  return old;
}

struct TCatalogue {
  std::array<TInfo, RecType::Count> info;
  std::vector<RecordCatalogue::TNesting> nestings;

  // A negative lineFields means all fields. A smaller count leaves the trailing fields without a
  // 4.00 line, and 0 gives no layout at all, as for DSV3.
  void Define(int type, TRecordRole role, std::span<const TFieldDef> fields, int lineFields = -1) {
    TInfo& i = info[type];
    i.role = role;
    i.layoutType = type;
    i.fields = fields;
    i.lineFields = lineFields < 0 ? int(fields.size()) : lineFields;
    // The 4.00 layout is positional: line f + 1 holds field f for every f below lineFields.
    for (int f = 0; f < i.lineFields; ++f) i.v4.push_back({f + 1, f, TFieldKind::AsDefined});
  }
  // Sets both older layouts at once; until Old is called, oldSameAsV4 makes every version use v4.
  void Old(int type, std::vector<TLineField> v3, std::vector<TLineField> v2) {
    info[type].v3 = std::move(v3);
    info[type].v2 = std::move(v2);
    info[type].oldSameAsV4 = false;
  }

  TCatalogue() {
    using R = TRecordRole;

    Define(RecType::ZGLV, R::Header, kZglv);
    Define(RecType::RBTD, R::Header, kRbtd, Rbtd::ShortName);
    // RBTD's V3 layout is a copy of its v4 list, so only V2 differs: three lines holding Sender,
    // RegNum and FullName.
    Old(RecType::RBTD, info[RecType::RBTD].v4,
        TLayoutBuilder().Add(1, Rbtd::Sender).Add(2, Rbtd::RegNum).Add(3, Rbtd::FullName).Done());
    Define(RecType::PACHK, R::Header, kPachk, Pachk::MaxTerrCoef);
    Old(RecType::PACHK,
        TLayoutBuilder()
            .Add(1, Pachk::Number)
            .Add(2, Pachk::DocKindText)
            .Add(3, Pachk::Date)
            .Add(4, Pachk::One)
            .Add(5, Pachk::Reserved1)
            .Add(6, Pachk::Reserved2)
            .Done(),
        TLayoutBuilder().Add(1, Pachk::Number).Add(2, Pachk::Date).Add(3, Pachk::One).Done());
    Define(RecType::TIPD, R::Header, kTipd);
    Old(RecType::TIPD,
        TLayoutBuilder().Add(1, Tipd::DocType).Add(2, Tipd::DocCount, TFieldKind::Unused).Add(3, Tipd::DocCount).Done(),
        info[RecType::TIPD].v4);

    Define(RecType::ANKT, R::Document, kAnkt);
    {
      // ANKT, OBMN and DUBL each use one old layout for both V3 and V2.
      auto old = OldPersonal(16, 17, Ankt::DocKind, Ankt::RegAddress, Ankt::FactAddress, Ankt::Phone);
      Old(RecType::ANKT, old, old);
    }
    Define(RecType::OBMN, R::Document, kObmn);
    {
      auto old = OldCorrection(20, Obmn::PatronymicCancel, Obmn::BirthPlaceCancel, Obmn::DocKind, Obmn::RegAddress,
                               Obmn::FactAddress, Obmn::Phone);
      Old(RecType::OBMN, old, old);
    }
    Define(RecType::DUBL, R::Document, kDubl);
    {
      auto old = OldCorrection(30, Dubl::PatronymicCancel, Dubl::BirthPlaceCancel, Dubl::DocKind, Dubl::RegAddress,
                               Dubl::FactAddress, Dubl::Phone);
      old.push_back({45, Dubl::InsNum, TFieldKind::AsDefined});
      old.push_back({46, Dubl::EarlierMark, TFieldKind::AsDefined});
      Old(RecType::DUBL, old, old);
    }
    Define(RecType::VPSK, R::Document, kVpsk, Vpsk::Address);
    Old(RecType::VPSK, TLayoutBuilder().Range(1, 6, 0).Add(7, Vpsk::Text1).Add(8, Vpsk::FillDate).Done(),
        TLayoutBuilder()
            .Range(1, 6, 0)
            .Add(7, Vpsk::Address, TFieldKind::AddrIndex)
            .Add(8, Vpsk::Address, TFieldKind::AddrPlain)
            .Add(9, Vpsk::Text1)
            .Add(10, Vpsk::FillDate)
            .Done());
    Define(RecType::SMRT, R::Document, kSmrt);
    Define(RecType::IN20, R::Document, kIn20, In20::PayKindName);
    Define(RecType::IN30, R::Document, kIn30, In30::PayKindName);
    Define(RecType::IN41, R::Document, kIn41, In41::PrevInsurance);
    Define(RecType::IN42, R::Document, kIn42);
    Old(RecType::IN42,
        TLayoutBuilder().Add(2, In42::Number).Add(4, In42::InsNum).Range(5, 7, In42::Surname).Done(),
        TLayoutBuilder().Add(1, In42::Number).Add(3, In42::InsNum).Range(4, 6, In42::Surname).Done());
    Define(RecType::VUPL, R::Document, kVupl, Vupl::FormTypeText);
    // Layout then gives an empty span for V3 and V2.
    Old(RecType::VUPL, {}, {});  // older files: the record stays empty
    Define(RecType::KONV, R::Document, kKonv);
    Define(RecType::SPVP, R::Document, kSpvp);
    Define(RecType::DSV1, R::Document, kDsv1);
    Define(RecType::DSV3, R::Document, kDsv3, 0);

    Define(RecType::NCHSL, R::Nested, kNchsl);
    Define(RecType::STAZH, R::Nested, kStazh);
    Define(RecType::LGOT, R::Nested, kLgot);
    Define(RecType::DEYAT, R::Nested, kDeyat);
    Define(RecType::PSTZH, R::Nested, kPstzh);
    Define(RecType::PLGT, R::Nested, kPlgt);
    Define(RecType::TERR, R::Nested, kTerr);
    Define(RecType::OSOB, R::Nested, kOsob);
    // VYSL reuses the OSOB field array and the three year-sum types share one array, but each type
    // still gets its own info entry and role.
    Define(RecType::VYSL, R::Nested, kOsob);
    Define(RecType::ZNCHL, R::Nested, kYearSums);
    Define(RecType::UPLCH, R::Nested, kYearSums);
    Define(RecType::ZKNC, R::Nested, kYearSums);
    for (int t : {RecType::TERR, RecType::OSOB, RecType::VYSL}) info[t].valuesRead = false;

    for (int t : {RecType::ANKT, RecType::OBMN, RecType::DUBL, RecType::VPSK, RecType::SMRT, RecType::IN20,
                  RecType::IN30, RecType::IN41, RecType::IN42, RecType::VUPL, RecType::KONV, RecType::SPVP,
                  RecType::DSV1})
      info[t].readable = true;
    // Document kinds without a text layout.
    for (int t : {RecType::SVOD, RecType::SPRV}) info[t].role = R::Document;
    // ИНДС: read as an ИН42 record.
    info[RecType::INDS].role = R::Document;
    info[RecType::INDS].readable = true;
    // With layoutType set to IN42, Fields, Layout and LineFieldCount for INDS return IN42's, while
    // role and readable stay INDS's own.
    info[RecType::INDS].layoutType = RecType::IN42;

    // Each rule gives a parent and a child type, the members that IsNestedIn and RuleFor match on,
    // followed by a field of the parent and two flags. A child may sit below a nested record, such
    // as LGOT under STAZH or PLGT under PSTZH under DEYAT.
    nestings = {
        {RecType::IN20, RecType::NCHSL, In20::NchslCount, false, false},
        {RecType::IN20, RecType::STAZH, In20::StazhCount, false, false},
        {RecType::IN30, RecType::NCHSL, In30::NchslCount, false, false},
        {RecType::IN30, RecType::STAZH, In30::StazhCount, false, false},
        {RecType::IN41, RecType::STAZH, In41::StazhCount, false, false},
        {RecType::STAZH, RecType::LGOT, Stazh::LgotCount, true, true},
        {RecType::VUPL, RecType::ZNCHL, Vupl::ZnchlCount, false, false},
        {RecType::VUPL, RecType::UPLCH, Vupl::UplchCount, false, false},
        {RecType::VUPL, RecType::ZKNC, Vupl::ZkncCount, false, false},
        {RecType::KONV, RecType::DEYAT, Konv::DeyatCount, false, false},
        {RecType::DEYAT, RecType::PSTZH, Deyat::PstzhCount, false, true},
        {RecType::PSTZH, RecType::PLGT, Pstzh::PlgtCount, false, true},
        {RecType::KONV, RecType::TERR, Konv::TerrCount, false, false},
        {RecType::KONV, RecType::OSOB, Konv::OsobCount, false, false},
        {RecType::KONV, RecType::VYSL, Konv::VyslCount, false, false},
    };
  }
};

// Built on the first call only; C++ guarantees a function-local static is initialised once, even
// when several threads call at the same time.
const TCatalogue& Cat() {
  static const TCatalogue c;
  return c;
}

// 0 and anything at or past Count are not types; each lookup below that indexes info checks this
// first, either directly or through LayoutType.
bool Valid(int type) { return type > 0 && type < RecType::Count; }

}  // namespace

namespace RecordCatalogue {

QString Tag(int type) { return Valid(type) ? Codes::RecordName(type) : QString(); }

QByteArray TagOem(int type) { return Valid(type) ? Codes::RecordNameOem(type) : QByteArray(); }

int TypeOfTagOem(const QByteArray& oem) { return Codes::KindOfRecordNameOem(oem); }

int TypeOfTag(const QString& tag) { return Codes::KindOfRecordName(tag); }

TRecordRole Role(int type) { return Valid(type) ? Cat().info[type].role : TRecordRole::None; }

int LayoutType(int type) { return Valid(type) ? Cat().info[type].layoutType : 0; }

// False for types without a layout type and for types defined with no line fields, such as DSV3.
bool HasLayout(int type) {
  const int lt = LayoutType(type);
  return lt != 0 && Cat().info[lt].lineFields > 0;
}

bool HasFields(int type) { return !Fields(type).empty(); }

bool IsReadableDocument(int type) { return Valid(type) && Cat().info[type].readable; }

bool ValuesRead(int type) { return Valid(type) && Cat().info[type].valuesRead; }

// Goes through the layout type, so INDS gives IN42's fields; types never defined give an empty
// span.
std::span<const TFieldDef> Fields(int type) {
  const int lt = LayoutType(type);
  return lt ? Cat().info[lt].fields : std::span<const TFieldDef>();
}

int FieldIndex(int type, const char* name) {
  const auto f = Fields(type);
  // The writers ask by literal, the same ones for every document: the last
  // answer for the same type and pointer is tried first, checked by name.
  struct TSlot {
    int type = -1;
    const char* name = nullptr;
    size_t index = 0;
  };
  // A per-thread cache of 256 slots. The slot is picked from the pointer, with its low three bits
  // dropped, mixed with the type, and any later lookup that lands on the same slot overwrites it.
  thread_local std::array<TSlot, 256> remembered;
  TSlot& slot = remembered[(reinterpret_cast<quintptr>(name) >> 3 ^ size_t(type) * 31) & 255];
  // A hit needs the same type and the same pointer, and the name at the cached index is compared
  // again, so a reused pointer to other text falls through to the scan.
  if (slot.type == type && slot.name == name && slot.index < f.size() && std::strcmp(f[slot.index].name, name) == 0)
    return int(slot.index);
  // A linear scan by string compare, so any literal with the right text matches wherever it is
  // stored. A name that is not found gives -1 and is not cached.
  for (size_t i = 0; i < f.size(); ++i)
    if (std::strcmp(f[i].name, name) == 0) {
      slot = {type, name, i};
      return int(i);
    }
  return -1;
}

std::span<const TLineField> Layout(int type, TLayoutVersion version) {
  const int lt = LayoutType(type);
  if (!lt) return {};
  const TInfo& i = Cat().info[lt];
  // Types whose old layouts were never set by Old read every version with the 4.00 layout.
  if (version == TLayoutVersion::V4 || i.oldSameAsV4) return i.v4;
  return version == TLayoutVersion::V3 ? std::span<const TLineField>(i.v3) : std::span<const TLineField>(i.v2);
}

int LineFieldCount(int type) {
  const int lt = LayoutType(type);
  return lt ? Cat().info[lt].lineFields : 0;
}

// Accepts 200 to 250 inclusive, then only 300 and 400, so 260 and 310 are rejected.
bool IsSupportedVersion(int version) {
  return (version >= 200 && version <= 250) || version == 300 || version == 400;
}

// Only the lower bounds count: 250 gives V2, 300 gives V3, and anything from 400 up gives V4.
TLayoutVersion LayoutOf(int version) {
  if (version >= 400) return TLayoutVersion::V4;
  if (version >= 300) return TLayoutVersion::V3;
  return TLayoutVersion::V2;
}

std::span<const TNesting> Nestings() { return Cat().nestings; }

// True when a chain of rules leads from type up to docType; for example, PLGT is nested in KONV
// through PSTZH and DEYAT. The recursion ends because the rules above form no cycle.
bool IsNestedIn(int type, int docType) {
  for (const auto& n : Cat().nestings)
    if (n.child == type && (n.parent == docType || IsNestedIn(n.parent, docType))) return true;
  return false;
}

// Returns the first matching rule, which lives as long as the program. For LGOT the same STAZH
// rule comes back whether docType is IN20, IN30 or IN41, and the result is null when no chain
// reaches docType.
const TNesting* RuleFor(int child, int docType) {
  for (const auto& n : Cat().nestings)
    if (n.child == child && (n.parent == docType || IsNestedIn(n.parent, docType))) return &n;
  return nullptr;
}

}  // namespace RecordCatalogue

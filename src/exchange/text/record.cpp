/*
 * Holds each record's values as a vector of variants, one per catalogue field of its type, and
 * Clear gives each one the storage that its field kind calls for. Every getter and setter goes
 * through ValueIf. A field index out of range, or a field held as another storage, reads as zero
 * or empty and is ignored on write, with no error. TRecordNode builds the nesting on top of these
 * buffers.
 */
#include "exchange/text/record.h"

#include "exchange/text/text_cut_watch.h"

namespace {
enum class TStore { Int, Real, Text, Address };

// The text kinds, Real and the three address kinds each have their own storage; every other kind,
// dates and Unused included, is held as qint64.
TStore StoreOf(TFieldKind k) {
  switch (k) {
    case TFieldKind::Str:
    case TFieldKind::Code:
    case TFieldKind::InsNum:
    case TFieldKind::OwnTag:
    case TFieldKind::Version:
      return TStore::Text;
    case TFieldKind::Real:
      return TStore::Real;
    case TFieldKind::Addr:
    case TFieldKind::AddrIndex:
    case TFieldKind::AddrPlain:
      return TStore::Address;
    default:
      return TStore::Int;
  }
}

// A field's value when it is held as T; none for a field out of range or
// held otherwise.
template <class T, class TValues>
auto* ValueIf(TValues& values, int field) {
  return (field >= 0 && field < int(values.size())) ? std::get_if<T>(&values[size_t(field)]) : nullptr;
}

const TAddressBlock& NoAddress() {
  static const TAddressBlock none;
  return none;
}
}  // namespace

TRecord::TRecord(int type) : type_(type) { Clear(); }

// Values follow the catalogue fields of type_ in order. A type with no fields, such as 0 or one
// with no layout type, leaves values_ empty, so every accessor then gives zero or empty.
void TRecord::Clear() {
  const auto fields = RecordCatalogue::Fields(type_);
  values_.clear();
  values_.reserve(fields.size());
  for (const TFieldDef& f : fields) {
    switch (StoreOf(f.kind)) {
      case TStore::Int: values_.emplace_back(qint64(0)); break;
      case TStore::Real: values_.emplace_back(0.0); break;
      case TStore::Text: values_.emplace_back(QString()); break;
      case TStore::Address: values_.emplace_back(TAddressBlock()); break;
    }
  }
}

TFieldKind TRecord::Kind(int field) const {
  const auto fields = RecordCatalogue::Fields(type_);
  return (field >= 0 && field < int(fields.size())) ? fields[field].kind : TFieldKind::Unused;
}

QString TRecord::Str(int field) const {
  const auto* v = ValueIf<QString>(values_, field);
  return v ? *v : QString();
}

// The width lookup below indexes the catalogue by the same field that ValueIf has already bounded;
// a width of 0 stores the text as given.
void TRecord::SetStr(int field, const QString& value) {
  if (auto* v = ValueIf<QString>(values_, field)) {
    const TFieldDef& def = RecordCatalogue::Fields(type_)[field];
    *v = def.width > 0 ? TTextCutWatch::Field(value, def.width, type_, def.name) : value;
  }
}

qint64 TRecord::Int(int field) const {
  const auto* v = ValueIf<qint64>(values_, field);
  return v ? *v : 0;
}

void TRecord::SetInt(int field, qint64 value) {
  if (auto* v = ValueIf<qint64>(values_, field)) *v = value;
}

double TRecord::Real(int field) const {
  const auto* v = ValueIf<double>(values_, field);
  return v ? *v : 0;
}

void TRecord::SetReal(int field, double value) {
  if (auto* v = ValueIf<double>(values_, field)) *v = value;
}

const TAddressBlock& TRecord::Address(int field) const {
  const auto* v = ValueIf<TAddressBlock>(values_, field);
  return v ? *v : NoAddress();
}

// This is a thread-local block that is reset on each call, so writes to it are lost and the next
// miss on the same thread reuses it.
TAddressBlock& TRecord::Address(int field) {
  if (auto* v = ValueIf<TAddressBlock>(values_, field)) return *v;
  static thread_local TAddressBlock scratch;
  scratch = TAddressBlock();
  return scratch;
}

void TRecord::SetAddress(int field, const TAddressBlock& value) {
  if (auto* v = ValueIf<TAddressBlock>(values_, field)) *v = value;
}

// The pointers point into children and stay valid only while that vector is not resized.
std::vector<const TRecordNode*> TRecordNode::Children(int type) const {
  std::vector<const TRecordNode*> out;
  for (const auto& c : children)
    if (c.record.Type() == type) out.push_back(&c);
  return out;
}

int TRecordNode::CountOf(int type) const {
  int n = 0;
  for (const auto& c : children)
    if (c.record.Type() == type) ++n;
  return n;
}

#pragma once
// TRecord: the in-memory buffer of one exchange record, typed by the
// catalogue. Documents fill records before a pack is written and read them
// after it is read. Text is cut to the field's width when stored, as the
// fixed-size fields of the file demand.
#include <QString>
#include <variant>
#include <vector>

#include "exchange/text/address_block.h"
#include "exchange/text/record_catalogue.h"

class TRecord {
public:
  TRecord() = default;
  explicit TRecord(int type);

  int Type() const { return type_; }
  int FieldCount() const { return int(values_.size()); }
  TFieldKind Kind(int field) const;
  // Every field back to empty, the type kept.
  void Clear();

  QString Str(int field) const;
  void SetStr(int field, const QString& value);
  qint64 Int(int field) const;
  void SetInt(int field, qint64 value);
  double Real(int field) const;
  void SetReal(int field, double value);
  // Packed date YYYYMMDD; 0 (or the empty date of the file layer) for none.
  qint32 Date(int field) const { return qint32(Int(field)); }
  void SetDate(int field, qint32 packed) { SetInt(field, packed); }
  const TAddressBlock& Address(int field) const;
  // Editable address; a field of another kind gives a scratch block.
  TAddressBlock& Address(int field);
  void SetAddress(int field, const TAddressBlock& value);

  bool operator==(const TRecord& o) const = default;

private:
  using TValue = std::variant<qint64, double, QString, TAddressBlock>;
  int type_ = 0;
  std::vector<TValue> values_;
};

// A record with the records nested in it (a СТАЖ with its ЛГОТ lines, a
// ДЕЯТ with its ПСТЖ lines and theirs). Children are kept in the order they
// are written: grouped by type in the order of the nesting rules, and in
// the order they were put or read within a group.
struct TRecordNode {
  TRecord record;
  std::vector<TRecordNode> children;

  // Children of one type, in order.
  std::vector<const TRecordNode*> Children(int type) const;
  int CountOf(int type) const;
};

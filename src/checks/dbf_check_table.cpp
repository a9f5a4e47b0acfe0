/*
 * Maps a data-module table onto the rules' TCheckTable. Field kinds come from the DBF field type,
 * values are read through the table object, and the cursor calls pass straight to it. FieldIndex
 * caches name lookups per view and checks each cached hit against the current field list before
 * using it.
 */
#include "checks/dbf_check_table.h"

#include "storage/db_table.h"

// Char and Currency fall through to Text, as does any type value the switch does not list.
TCheckFieldKind CheckFieldKindOf(Dbf::TFieldType type) {
  switch (type) {
    case Dbf::TFieldType::Num:
    case Dbf::TFieldType::Float:
    case Dbf::TFieldType::Integer:
    case Dbf::TFieldType::Double: return TCheckFieldKind::Number;
    case Dbf::TFieldType::Date:
    case Dbf::TFieldType::DateTime: return TCheckFieldKind::Date;
    case Dbf::TFieldType::Logical: return TCheckFieldKind::Logical;
    case Dbf::TFieldType::Memo: return TCheckFieldKind::Memo;
    case Dbf::TFieldType::Char:
    case Dbf::TFieldType::Currency: break;
  }
  return TCheckFieldKind::Text;
}

QStringList TDbfCheckTable::FieldNames() const {
  QStringList names;
  for (int i = 0; i < table_.FieldCount(); ++i) names << table_.Field(i).name;
  return names;
}

int TDbfCheckTable::FieldIndex(const QString& name) const {
  const auto it = indexes_.constFind(name);
  // A cached index is used only while it is in range and the field there still carries the name,
  // compared without regard to case; otherwise the table is asked again.
  if (it != indexes_.cend() && *it >= 0 && *it < table_.FieldCount()) {
    const QString& found = table_.Field(*it).name;
    if (found == name || found.compare(name, Qt::CaseInsensitive) == 0) return *it;
  }
  const int i = table_.FieldIndex(name);
  // Only names that are found get cached, so a missing field is looked up afresh on each call and
  // is found once the reopened table has it.
  if (i >= 0) indexes_.insert(name, i);
  return i;
}

TCheckValue TDbfCheckTable::Value(int index) const {
  TCheckValue v;
  v.kind = CheckFieldKindOf(table_.Field(index).type);
  switch (v.kind) {
    case TCheckFieldKind::Number:
      v.text = table_.GetString(index);
      v.number = table_.GetNumber(index);
      break;
    case TCheckFieldKind::Date:
      v.text = table_.GetString(index);
      // An empty or unreadable date is no date.
      if (table_.Field(index).type == Dbf::TFieldType::Date) {
        const QDate d = table_.GetDate(index);
        // Rules test a date by its number: a valid date gives its Julian day, anything else gives
        // 0.
        v.number = d.isValid() ? double(d.toJulianDay()) : 0;
      } else {
        // A date-time is not converted; its number only tells whether the field holds anything, 1
        // or 0.
        v.number = table_.IsEmpty(index) ? 0 : 1;
      }
      break;
    case TCheckFieldKind::Logical:
      // An empty logical reads as false; a logical always holds a value.
      v.logical = table_.GetBool(index);
      // The text is T or F, so that rules comparing text see the logical too.
      v.text = v.logical ? QStringLiteral("T") : QStringLiteral("F");
      break;
    case TCheckFieldKind::Memo:
      v.text = table_.GetMemo(index);
      break;
    case TCheckFieldKind::Text:
      v.text = table_.GetString(index);
      break;
  }
  return v;
}

void TDbfCheckTable::First() { table_.First(); }
void TDbfCheckTable::Next() { table_.Next(); }
bool TDbfCheckTable::Eof() const { return table_.Eof(); }
// Record number 0 means the cursor stands on no row, as in an empty scope.
bool TDbfCheckTable::HasRow() const { return table_.RecNo() != 0; }
qint64 TDbfCheckTable::RecordCount() const { return table_.VisibleCount(); }

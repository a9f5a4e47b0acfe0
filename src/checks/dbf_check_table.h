#pragma once
// The check rules' view of a data-module table: a thin adapter over the
// table object. It moves the cursor it wraps, as the searching predicates
// require, through the table object so that the rows hanging below follow.
#include <QHash>

#include "checks/check_table.h"
#include "platform/dbf/dbf_defs.h"

class TDbTable;

// Numeric, integer, double, date and date-time fields are zero-tested;
// currency is judged by its text like character fields.
TCheckFieldKind CheckFieldKindOf(Dbf::TFieldType type);

class TDbfCheckTable : public TCheckTable {
public:
  explicit TDbfCheckTable(TDbTable& table) : table_(table) {}
  TDbTable& Table() const { return table_; }

  QStringList FieldNames() const override;
  int FieldIndex(const QString& name) const override;
  TCheckValue Value(int index) const override;
  void First() override;
  void Next() override;
  bool Eof() const override;
  bool HasRow() const override;
  qint64 RecordCount() const override;

private:
  TDbTable& table_;
  // Rules name the same fields over and over; a hit is confirmed against
  // the table, whose structure may change when it is reopened.
  mutable QHash<QString, int> indexes_;
};

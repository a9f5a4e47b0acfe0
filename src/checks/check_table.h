#pragma once
// What the check rules need of a table: a cursor over the rows the data
// module shows (already restricted to the current person and year), the
// current row's field values with their kind, and the row count. The
// data module's tables serve it through a thin adapter; tests use an
// in-memory one.
#include <QString>
#include <QStringList>

// Numbers and dates are "zero-tested": they only count as filled when
// their value is not 0. Text, logical and memo fields are judged by text.
enum class TCheckFieldKind { Text, Number, Date, Logical, Memo };

inline bool IsZeroTested(TCheckFieldKind k) {
  return k == TCheckFieldKind::Number || k == TCheckFieldKind::Date;
}

struct TCheckValue {
  TCheckFieldKind kind = TCheckFieldKind::Text;
  // The value as the table reads it: character fields without their
  // trailing blanks (leading blanks kept), numbers in their shortest form,
  // dates as "dd.mm.yyyy" or empty, logicals "T" or "F".
  QString text;
  double number = 0;   // Number: the value; Date: 0 for an empty date
  bool logical = false;
};

class TCheckTable {
public:
  virtual ~TCheckTable() = default;

  // Field names in table order, as the table spells them.
  virtual QStringList FieldNames() const = 0;
  // Case-insensitive; -1 when the table has no such field.
  virtual int FieldIndex(const QString& name) const = 0;
  // The current row's value; only called with an index from FieldIndex
  // and while HasRow().
  virtual TCheckValue Value(int index) const = 0;

  // Navigation as data sets do it: Next() past the last row sets Eof()
  // and stays on that row; an empty table has Eof() and no row.
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;
  // True when the cursor stands on a row (also at Eof after a walk).
  virtual bool HasRow() const = 0;
  virtual qint64 RecordCount() const = 0;
};

// The data module's table objects as the rules name them.
class TCheckTables {
public:
  virtual ~TCheckTables() = default;
  // By object name ("Dbf_PersInfo"), case-insensitive; nullptr when unknown.
  virtual TCheckTable* FindTable(const QString& objectName) = 0;
};

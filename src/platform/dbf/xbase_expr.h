#pragma once
// xBase expressions as used in index keys, tag conditions and record
// filters: parsed once into a tree, then evaluated per record.
//
// Character values are byte strings in the table's own code page (cp866
// for our tables), so keys built from them sort as the stored bytes do.
// String literals in the expression text are encoded into that code page
// when the expression is parsed.
#include <QByteArray>
#include <QString>
#include <memory>

namespace Xb {

enum class TType { Char, Num, Date, Bool };

struct TValue {
  TType type = TType::Char;
  QByteArray str;     // Char: raw bytes, blanks kept
  double num = 0;     // Num
  qint64 date = 0;    // Date: Julian day number, 0 = empty date
  bool log = false;   // Bool

  static TValue Char(QByteArray s) { TValue v; v.type = TType::Char; v.str = std::move(s); return v; }
  static TValue Num(double n) { TValue v; v.type = TType::Num; v.num = n; return v; }
  static TValue Date(qint64 jd) { TValue v; v.type = TType::Date; v.date = jd; return v; }
  static TValue Bool(bool b) { TValue v; v.type = TType::Bool; v.log = b; return v; }
};

// What an expression reads: field names are resolved once when parsing,
// values are fetched by index for every evaluation.
class TFieldSource {
public:
  virtual ~TFieldSource() = default;
  // Case-insensitive; -1 when the table has no such field.
  virtual int FieldIndex(const QString& name) const = 0;
  virtual TType FieldType(int index) const = 0;
  // Current record's value. An empty N field is 0, an empty D field is
  // date 0, an empty L field is false.
  virtual TValue FieldValue(int index) const = 0;
  // A text field's stored bytes without a copy, when the source has them
  // at hand (the same bytes FieldValue gives); false otherwise.
  virtual bool FieldBytes(int /*index*/, QByteArrayView& /*bytes*/) const { return false; }
  // Physical record number, 1-based.
  virtual quint32 RecNo() const = 0;
};

enum class TCodePage { Oem, Ansi };

class TExpr {
public:
  virtual ~TExpr() = default;
  // Throws TKvError naming the expression on a syntax error, an unknown
  // field or function, or mismatched operand types.
  static std::shared_ptr<const TExpr> Parse(const QString& text, const TFieldSource& fields,
                                            TCodePage cp = TCodePage::Oem);

  virtual TValue Eval(const TFieldSource& record) const = 0;
  // For conditions and filters: a non-logical result counts as false.
  bool Test(const TFieldSource& record) const;
  virtual TType Type() const = 0;
  const QString& Text() const { return text_; }

protected:
  QString text_;
};

using TExprPtr = std::shared_ptr<const TExpr>;

}  // namespace Xb

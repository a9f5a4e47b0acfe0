#pragma once
// The nodes of a parsed xBase expression: a typed tree that the parser of
// xbase_expr.cpp builds once and that is evaluated per record without
// touching QString. Only the parser builds them, through Nodes::.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "platform/dbf/xbase_expr.h"

namespace Xb {

class TNode {
public:
  explicit TNode(TType type) : type(type) {}
  virtual ~TNode() = default;
  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;

  const TType type;

  // Only the accessor of the node's own type is ever called.
  virtual QByteArray Str(const TFieldSource& r) const {
    QByteArray out;
    AppendStr(r, out);
    return out;
  }
  virtual void AppendStr(const TFieldSource& r, QByteArray& out) const { out += Str(r); }
  // The text without a copy, when the node has it at hand (a constant, a
  // field's bytes); false otherwise.
  virtual bool View(const TFieldSource&, QByteArrayView&) const { return false; }
  virtual double Num(const TFieldSource&) const { return 0; }
  virtual qint64 Date(const TFieldSource&) const { return 0; }
  virtual bool Log(const TFieldSource&) const { return false; }
  virtual bool IsConst() const { return false; }

  TValue Value(const TFieldSource& r) const {
    switch (type) {
      case TType::Char: return TValue::Char(Str(r));
      case TType::Num: return TValue::Num(Num(r));
      case TType::Date: return TValue::Date(Date(r));
      case TType::Bool: return TValue::Bool(Log(r));
    }
    return {};
  }
};

using TNodePtr = std::unique_ptr<TNode>;
using TArgs = std::vector<TNodePtr>;

enum class TArith { Add, Sub, Mul, Div, Mod };
enum class TRel { Eq, Exact, Ne, Lt, Le, Gt, Ge };

// A function the expressions know. Argument kinds: C N D L, or * for any;
// the optional ones follow a '['.
struct TFunctionSig {
  const char* name;
  const char* args;
  TType result;
  int caseMap;  // 1 upper, -1 lower, 0 none
};

namespace Nodes {

TNodePtr Const(TValue v);
TNodePtr Field(int index, TType type);
// a + b on strings; a chain of them becomes one node.
TNodePtr Concat(TNodePtr a, TNodePtr b);
// a - b on strings: a's trailing blanks moved to the end of the result.
TNodePtr StrMinus(TNodePtr a, TNodePtr b);
TNodePtr NumOp(TArith op, TNodePtr a, TNodePtr b);
TNodePtr Neg(TNodePtr a);
// date + sign * days
TNodePtr DateShift(TNodePtr date, TNodePtr days, int sign);
TNodePtr DateDiff(TNodePtr a, TNodePtr b);
TNodePtr Compare(TRel op, TNodePtr a, TNodePtr b);
// a $ b
TNodePtr Contains(TNodePtr a, TNodePtr b);
TNodePtr Logic(bool isAnd, TNodePtr a, TNodePtr b);
TNodePtr Not(TNodePtr a);
TNodePtr Iif(TNodePtr c, TNodePtr a, TNodePtr b);

// nullptr when the (upper-case) name is no known function.
const TFunctionSig* FindFunction(const QString& upperName);
// caseTable: the code page's table for UPPER and LOWER, else nullptr.
TNodePtr Call(const TFunctionSig& fn, TArgs args, const unsigned char* caseTable);

}  // namespace Nodes
}  // namespace Xb

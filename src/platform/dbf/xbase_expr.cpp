// The xBase expression evaluator: a recursive-descent parser that builds a
// typed tree once, and nodes that evaluate it per record without touching
// QString. Fields and functions are resolved while parsing, so evaluation
// never looks anything up by name.
//
// Language, as understood here:
//   literals    numbers (12, 1.5, .5), strings in "..", '..' or [..],
//               logicals .T. .F. (also .Y. .N.)
//   operators   by falling precedence:
//                 unary + -
//                 * / %                     numbers
//                 + -                       numbers; strings; date ± number,
//                                           date - date (days)
//                 = == <> # != < <= > >= $  comparisons, all of one level
//                 .NOT. !
//                 .AND.
//                 .OR.
//   keywords, field and function names are case-insensitive.
//
// Comparison of strings (the table's "exact" switch is off):
//   a = b     true when b is empty, or b is no longer than a and equals the
//             first len(b) bytes of a; so "ИВАНОВА" = "ИВАНОВ" holds, and
//             "AB" = "AB " does not. <>, # and != are its negation.
//   a == b    the same bytes and the same length.
//   < <= > >= both sides padded with blanks to the longer length, then
//             compared as unsigned bytes (trailing blanks do not count).
//   a $ b     a occurs in b; an empty a occurs nowhere.
// Numbers compare as doubles, dates by day number (the empty date is the
// earliest), logicals with .F. below .T.
//
// Odd data never fails an evaluation:
//   - positions and lengths are cut to the string (SUBSTR past the end and
//     negative lengths give ""; a negative SUBSTR start counts from the end);
//   - STR and STRZERO fill the width with asterisks when the number does not
//     fit, a width below 1 gives "";
//   - x / 0 and x % 0 give 0;
//   - SPACE, REPLICATE and SXCHAR stop at 65535 bytes;
//   - date ± days on the empty date gives the empty date, a difference
//     with the empty date is 0, and a date outside the years 1-9999 prints
//     as the empty date.
#include "platform/dbf/xbase_expr.h"

#include <QList>
#include <vector>

#include "platform/dbf/xbase_expr_nodes.h"
#include "platform/error.h"
#include "platform/text.h"

namespace Xb {
namespace {

constexpr int kMaxDepth = 200;
// Long operator chains build deep trees that are walked recursively.
constexpr size_t kMaxTokens = 2000;

// ---------------------------------------------------------------- lexer

enum class TTok {
  End, Num, Str, Ident, LParen, RParen, Comma,
  Plus, Minus, Star, Slash, Percent,
  Eq, Exact, Ne, Lt, Le, Gt, Ge, Dollar,
  Not, And, Or, True, False
};

struct TToken {
  TTok kind = TTok::End;
  QString text;  // identifier (upper-cased), string contents, operator as written
  double num = 0;
  int pos = 0;   // 1-based
};

bool IsIdentStart(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool IsIdentChar(QChar c) { return IsIdentStart(c) || (c.unicode() >= '0' && c.unicode() <= '9'); }
bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

QString TypeName(TType t) {
  switch (t) {
    case TType::Char: return QStringLiteral("строкой");
    case TType::Num: return QStringLiteral("числом");
    case TType::Date: return QStringLiteral("датой");
    case TType::Bool: return QStringLiteral("логическим значением");
  }
  return {};
}

// ---------------------------------------------------------------- parser

class TParser {
public:
  TParser(const QString& text, const TFieldSource& fields, TCodePage cp)
      : text_(text), fields_(fields), cp_(cp) {}

  TNodePtr Run() {
    Lex();
    if (tokens_.front().kind == TTok::End) Fail(QStringLiteral("пустое выражение"));
    TNodePtr root = Or();
    if (Peek().kind != TTok::End)
      Fail(QStringLiteral("лишний текст в позиции %1").arg(Peek().pos));
    return root;
  }

private:
  [[noreturn]] void Fail(const QString& what) const {
    throw TKvError(QStringLiteral("Ошибка в выражении \"%1\": %2").arg(text_, what));
  }

  // ---- lexer
  void Lex() {
    const int n = int(text_.size());
    int i = 0;
    auto at = [&](int k) { return k < n ? text_[k] : QChar(); };
    while (true) {
      while (i < n && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\r' || text_[i] == '\n')) ++i;
      TToken t;
      t.pos = i + 1;
      if (i >= n) {
        tokens_.push_back(t);
        return;
      }
      const QChar c = text_[i];
      auto simple = [&](TTok kind, int len) {
        t.kind = kind;
        t.text = text_.mid(i, len);
        i += len;
      };
      if (IsDigit(c) || (c == '.' && IsDigit(at(i + 1)))) {
        int j = i;
        while (j < n && IsDigit(text_[j])) ++j;
        if (j < n && text_[j] == '.' && IsDigit(at(j + 1))) {
          ++j;
          while (j < n && IsDigit(text_[j])) ++j;
        }
        t.kind = TTok::Num;
        t.text = text_.mid(i, j - i);
        t.num = t.text.toDouble();
        i = j;
      } else if (c == '.') {
        int j = i + 1;
        while (j < n && IsIdentStart(text_[j])) ++j;
        const QString word = text_.mid(i + 1, j - i - 1).toUpper();
        if (j >= n || text_[j] != '.' || word.isEmpty())
          Fail(QStringLiteral("недопустимый символ \".\" в позиции %1").arg(i + 1));
        if (word == QLatin1String("AND")) t.kind = TTok::And;
        else if (word == QLatin1String("OR")) t.kind = TTok::Or;
        else if (word == QLatin1String("NOT")) t.kind = TTok::Not;
        else if (word == QLatin1String("T") || word == QLatin1String("Y")) t.kind = TTok::True;
        else if (word == QLatin1String("F") || word == QLatin1String("N")) t.kind = TTok::False;
        else Fail(QStringLiteral("неизвестное слово \".%1.\" в позиции %2").arg(word).arg(i + 1));
        t.text = text_.mid(i, j + 1 - i);
        i = j + 1;
      } else if (IsIdentStart(c)) {
        int j = i;
        while (j < n && IsIdentChar(text_[j])) ++j;
        t.kind = TTok::Ident;
        t.text = text_.mid(i, j - i);
        i = j;
      } else if (c == '"' || c == '\'' || c == '[') {
        const QChar close = c == '[' ? QChar(']') : c;
        const int j = int(text_.indexOf(close, i + 1));
        if (j < 0) Fail(QStringLiteral("строка в позиции %1 не закрыта").arg(i + 1));
        t.kind = TTok::Str;
        t.text = text_.mid(i + 1, j - i - 1);
        i = j + 1;
      } else {
        const QChar d = at(i + 1);
        switch (c.unicode()) {
          case '(': simple(TTok::LParen, 1); break;
          case ')': simple(TTok::RParen, 1); break;
          case ',': simple(TTok::Comma, 1); break;
          case '+': simple(TTok::Plus, 1); break;
          case '-': simple(TTok::Minus, 1); break;
          case '*': simple(TTok::Star, 1); break;
          case '/': simple(TTok::Slash, 1); break;
          case '%': simple(TTok::Percent, 1); break;
          case '$': simple(TTok::Dollar, 1); break;
          case '#': simple(TTok::Ne, 1); break;
          case '=': d == '=' ? simple(TTok::Exact, 2) : simple(TTok::Eq, 1); break;
          case '!': d == '=' ? simple(TTok::Ne, 2) : simple(TTok::Not, 1); break;
          case '<':
            if (d == '>') simple(TTok::Ne, 2);
            else if (d == '=') simple(TTok::Le, 2);
            else simple(TTok::Lt, 1);
            break;
          case '>': d == '=' ? simple(TTok::Ge, 2) : simple(TTok::Gt, 1); break;
          default:
            Fail(QStringLiteral("недопустимый символ \"%1\" в позиции %2").arg(c).arg(i + 1));
        }
      }
      tokens_.push_back(std::move(t));
      if (tokens_.size() > kMaxTokens) Fail(QStringLiteral("выражение слишком длинное"));
    }
  }

  const TToken& Peek() const { return tokens_[pos_]; }
  const TToken& Next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
  bool Accept(TTok k) {
    if (Peek().kind != k) return false;
    Next();
    return true;
  }
  void Expect(TTok k, const char* what) {
    if (!Accept(k)) Fail(QStringLiteral("ожидается \"%1\" в позиции %2").arg(QLatin1String(what)).arg(Peek().pos));
  }

  struct TDepth {
    explicit TDepth(TParser& p) : p_(p) {
      if (++p_.depth_ > kMaxDepth) p_.Fail(QStringLiteral("слишком глубокая вложенность"));
    }
    ~TDepth() { --p_.depth_; }
    TParser& p_;
  };

  void Require(const TNode& n, TType t, const QString& op) const {
    if (n.type != t)
      Fail(QStringLiteral("в операции \"%1\" ожидается значение, являющееся %2").arg(op, TypeName(t)));
  }

  // ---- grammar
  TNodePtr Or() {
    TNodePtr a = And();
    while (Peek().kind == TTok::Or) {
      const QString op = Next().text;
      TNodePtr b = And();
      Require(*a, TType::Bool, op);
      Require(*b, TType::Bool, op);
      a = Nodes::Logic(false, std::move(a), std::move(b));
    }
    return a;
  }

  TNodePtr And() {
    TNodePtr a = Not();
    while (Peek().kind == TTok::And) {
      const QString op = Next().text;
      TNodePtr b = Not();
      Require(*a, TType::Bool, op);
      Require(*b, TType::Bool, op);
      a = Nodes::Logic(true, std::move(a), std::move(b));
    }
    return a;
  }

  TNodePtr Not() {
    TDepth guard(*this);
    if (Peek().kind == TTok::Not) {
      const QString op = Next().text;
      TNodePtr a = Not();
      Require(*a, TType::Bool, op);
      return Nodes::Not(std::move(a));
    }
    return Relation();
  }

  TNodePtr Relation() {
    TNodePtr a = Sum();
    while (true) {
      const TTok k = Peek().kind;
      TRel rel;
      switch (k) {
        case TTok::Eq: rel = TRel::Eq; break;
        case TTok::Exact: rel = TRel::Exact; break;
        case TTok::Ne: rel = TRel::Ne; break;
        case TTok::Lt: rel = TRel::Lt; break;
        case TTok::Le: rel = TRel::Le; break;
        case TTok::Gt: rel = TRel::Gt; break;
        case TTok::Ge: rel = TRel::Ge; break;
        case TTok::Dollar: break;
        default: return a;
      }
      const QString op = Next().text;
      TNodePtr b = Sum();
      if (k == TTok::Dollar) {
        Require(*a, TType::Char, op);
        Require(*b, TType::Char, op);
        a = Nodes::Contains(std::move(a), std::move(b));
      } else {
        if (a->type != b->type)
          Fail(QStringLiteral("несовместимые типы в операции \"%1\"").arg(op));
        a = Nodes::Compare(rel, std::move(a), std::move(b));
      }
    }
  }

  TNodePtr Sum() {
    TNodePtr a = Product();
    while (Peek().kind == TTok::Plus || Peek().kind == TTok::Minus) {
      const bool plus = Peek().kind == TTok::Plus;
      const QString op = Next().text;
      TNodePtr b = Product();
      const TType x = a->type, y = b->type;
      if (x == TType::Num && y == TType::Num) {
        a = Nodes::NumOp(plus ? TArith::Add : TArith::Sub, std::move(a), std::move(b));
      } else if (x == TType::Char && y == TType::Char) {
        if (plus) a = Nodes::Concat(std::move(a), std::move(b));
        else a = Nodes::StrMinus(std::move(a), std::move(b));
      } else if (x == TType::Date && y == TType::Num) {
        a = Nodes::DateShift(std::move(a), std::move(b), plus ? 1 : -1);
      } else if (plus && x == TType::Num && y == TType::Date) {
        a = Nodes::DateShift(std::move(b), std::move(a), 1);
      } else if (!plus && x == TType::Date && y == TType::Date) {
        a = Nodes::DateDiff(std::move(a), std::move(b));
      } else {
        Fail(QStringLiteral("несовместимые типы в операции \"%1\"").arg(op));
      }
    }
    return a;
  }

  TNodePtr Product() {
    TNodePtr a = Unary();
    while (Peek().kind == TTok::Star || Peek().kind == TTok::Slash || Peek().kind == TTok::Percent) {
      const TTok k = Peek().kind;
      const QString op = Next().text;
      TNodePtr b = Unary();
      Require(*a, TType::Num, op);
      Require(*b, TType::Num, op);
      const TArith ar = k == TTok::Star ? TArith::Mul : (k == TTok::Slash ? TArith::Div : TArith::Mod);
      a = Nodes::NumOp(ar, std::move(a), std::move(b));
    }
    return a;
  }

  TNodePtr Unary() {
    TDepth guard(*this);
    if (Peek().kind == TTok::Minus || Peek().kind == TTok::Plus) {
      const bool minus = Peek().kind == TTok::Minus;
      const QString op = Next().text;
      TNodePtr a = Unary();
      Require(*a, TType::Num, op);
      if (!minus) return a;
      return Nodes::Neg(std::move(a));
    }
    return Primary();
  }

  TNodePtr Primary() {
    const TToken& t = Next();
    switch (t.kind) {
      case TTok::Num: return Nodes::Const(TValue::Num(t.num));
      case TTok::Str:
        return Nodes::Const(
            TValue::Char(cp_ == TCodePage::Oem ? Text::ToOem(t.text) : Text::ToAnsi(t.text)));
      case TTok::True: return Nodes::Const(TValue::Bool(true));
      case TTok::False: return Nodes::Const(TValue::Bool(false));
      case TTok::LParen: {
        TNodePtr a = Or();
        Expect(TTok::RParen, ")");
        return a;
      }
      case TTok::Ident:
        if (Peek().kind == TTok::LParen) return Call(t);
        return Field(t);
      case TTok::End: Fail(QStringLiteral("выражение оборвано"));
      default: Fail(QStringLiteral("ожидается значение в позиции %1").arg(t.pos));
    }
  }

  TNodePtr Field(const TToken& t) {
    const int index = fields_.FieldIndex(t.text);
    if (index < 0) Fail(QStringLiteral("неизвестное поле %1").arg(t.text));
    return Nodes::Field(index, fields_.FieldType(index));
  }

  TNodePtr Call(const TToken& name) {
    const QString upper = name.text.toUpper();
    Expect(TTok::LParen, "(");
    TArgs args;
    if (!Accept(TTok::RParen)) {
      do {
        args.push_back(Or());
      } while (Accept(TTok::Comma));
      Expect(TTok::RParen, ")");
    }
    if (upper == QLatin1String("IIF") || upper == QLatin1String("IF")) return Iif(upper, std::move(args));
    const TFunctionSig* def = Nodes::FindFunction(upper);
    if (!def) Fail(QStringLiteral("неизвестная функция %1").arg(name.text));

    int required = 0, optional = 0;
    bool inOptional = false;
    QList<char> kinds;
    for (const char* p = def->args; *p; ++p) {
      if (*p == '[') {
        inOptional = true;
        continue;
      }
      kinds.append(*p);
      (inOptional ? optional : required)++;
    }
    if (int(args.size()) < required || int(args.size()) > required + optional)
      Fail(QStringLiteral("неверное число аргументов функции %1").arg(upper));
    for (size_t i = 0; i < args.size(); ++i) {
      TType want;
      switch (kinds[qsizetype(i)]) {
        case 'C': want = TType::Char; break;
        case 'N': want = TType::Num; break;
        case 'D': want = TType::Date; break;
        case 'L': want = TType::Bool; break;
        default: continue;
      }
      if (args[i]->type != want)
        Fail(QStringLiteral("аргумент %1 функции %2 должен быть %3").arg(i + 1).arg(upper, TypeName(want)));
    }
    const Text::TCodePage tcp = cp_ == TCodePage::Oem ? Text::TCodePage::Cp866 : Text::TCodePage::Cp1251;
    const unsigned char* table = def->caseMap > 0 ? Text::UpperTable(tcp)
                                 : def->caseMap < 0 ? Text::LowerTable(tcp) : nullptr;
    return Nodes::Call(*def, std::move(args), table);
  }

  TNodePtr Iif(const QString& name, TArgs args) {
    if (args.size() != 3) Fail(QStringLiteral("неверное число аргументов функции %1").arg(name));
    if (args[0]->type != TType::Bool)
      Fail(QStringLiteral("аргумент 1 функции %1 должен быть %2").arg(name, TypeName(TType::Bool)));
    if (args[1]->type != args[2]->type)
      Fail(QStringLiteral("аргументы 2 и 3 функции %1 должны быть одного типа").arg(name));
    return Nodes::Iif(std::move(args[0]), std::move(args[1]), std::move(args[2]));
  }

  const QString& text_;
  const TFieldSource& fields_;
  TCodePage cp_;
  std::vector<TToken> tokens_;
  size_t pos_ = 0;
  int depth_ = 0;
};

class TCompiled final : public TExpr {
public:
  TCompiled(const QString& text, TNodePtr root) : root_(std::move(root)) { text_ = text; }
  TValue Eval(const TFieldSource& record) const override { return root_->Value(record); }
  TType Type() const override { return root_->type; }
  bool Log(const TFieldSource& record) const { return root_->Log(record); }

private:
  TNodePtr root_;
};

}  // namespace

std::shared_ptr<const TExpr> TExpr::Parse(const QString& text, const TFieldSource& fields,
                                          TCodePage cp) {
  TParser parser(text, fields, cp);
  return std::make_shared<TCompiled>(text, parser.Run());
}

bool TExpr::Test(const TFieldSource& record) const {
  if (Type() != TType::Bool) return false;
  if (const auto* compiled = dynamic_cast<const TCompiled*>(this)) return compiled->Log(record);
  return Eval(record).log;
}

}  // namespace Xb

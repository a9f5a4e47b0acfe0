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

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"

namespace Xb {
namespace {

constexpr int kMaxString = 65535;
constexpr int kMaxDepth = 200;
// Long operator chains build deep trees that are walked recursively.
constexpr size_t kMaxTokens = 2000;
constexpr int kDefaultWidth = 10;

// ---------------------------------------------------------------- helpers

int ToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return static_cast<int>(v);  // xBase takes the integer part
}

void AppendBlanks(QByteArray& out, qsizetype n) {
  if (n > 0) out.append(n, ' ');
}

// STR and STRZERO: n rounded half away from zero to d decimals, right-
// aligned in w characters; asterisks when it does not fit.
void AppendNumber(QByteArray& out, double n, int w, int d, bool zeros) {
  w = std::clamp(w, 0, 255);
  d = std::clamp(d, 0, 15);
  if (w == 0) return;
  char buf[400];
  int len = 0;
  if (std::isfinite(n)) {
    const double p = std::pow(10.0, d);
    double scaled = n * p;
    if (std::fabs(scaled) < 1e17) {
      // Nudge by a relative hair so that 2.675 (stored as 2.67499…) rounds
      // up as the decimal text says.
      scaled += std::copysign(std::fabs(scaled) * 1e-13, scaled);
      scaled = std::round(scaled);
      if (scaled == 0) scaled = 0;  // no "-0"
      len = std::snprintf(buf, sizeof buf, "%.*f", d, scaled / p);
    } else {
      len = std::snprintf(buf, sizeof buf, "%.*f", d, n);
    }
  }
  if (len <= 0 || len > w) {
    out.append(w, '*');
    return;
  }
  const int pad = w - len;
  if (!zeros) {
    AppendBlanks(out, pad);
    out.append(buf, len);
  } else if (buf[0] == '-') {
    out.append('-');
    out.append(pad, '0');
    out.append(buf + 1, len - 1);
  } else {
    out.append(pad, '0');
    out.append(buf, len);
  }
}

qsizetype TrimmedRightLen(const QByteArray& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

qsizetype LeadingBlanks(const QByteArray& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

bool BlankText(const QByteArray& s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// Blank-padded byte comparison: -1, 0 or 1.
int PaddedCompare(const QByteArray& a, const QByteArray& b) {
  const qsizetype n = std::max(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool PrefixEqual(const QByteArray& a, const QByteArray& b) {
  if (b.size() > a.size()) return false;
  return std::memcmp(a.constData(), b.constData(), size_t(b.size())) == 0;
}

void AppendDigits(QByteArray& out, int v, int width) {
  char buf[8];
  for (int i = width - 1; i >= 0; --i) {
    buf[i] = char('0' + v % 10);
    v /= 10;
  }
  out.append(buf, width);
}

bool DateParts(qint64 jd, int& y, int& m, int& d) {
  if (jd == 0) return false;
  const QDate date = QDate::fromJulianDay(jd);
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) return false;
  date.getDate(&y, &m, &d);
  return true;
}

qint64 MakeDate(int y, int m, int d) {
  const QDate date(y, m, d);
  return date.isValid() && y >= 1 && y <= 9999 ? date.toJulianDay() : 0;
}

// Reads up to three numbers separated by anything but digits.
int ReadNumbers(const QByteArray& s, int (&v)[3], int (&digits)[3]) {
  int count = 0;
  qsizetype i = 0;
  while (count < 3) {
    while (i < s.size() && (s[i] < '0' || s[i] > '9')) ++i;
    if (i >= s.size()) break;
    int n = 0, k = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      if (k < 9) n = n * 10 + (s[i] - '0');
      ++k;
      ++i;
    }
    v[count] = n;
    digits[count] = k;
    ++count;
  }
  return count;
}

// ------------------------------------------------------------------ nodes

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

class TConst final : public TNode {
public:
  explicit TConst(TValue v) : TNode(v.type), v_(std::move(v)) {}
  QByteArray Str(const TFieldSource&) const override { return v_.str; }
  void AppendStr(const TFieldSource&, QByteArray& out) const override { out += v_.str; }
  double Num(const TFieldSource&) const override { return v_.num; }
  qint64 Date(const TFieldSource&) const override { return v_.date; }
  bool Log(const TFieldSource&) const override { return v_.log; }
  bool IsConst() const override { return true; }

private:
  TValue v_;
};

class TField final : public TNode {
public:
  TField(int index, TType type) : TNode(type), index_(index) {}
  QByteArray Str(const TFieldSource& r) const override { return r.FieldValue(index_).str; }
  void AppendStr(const TFieldSource& r, QByteArray& out) const override {
    out += r.FieldValue(index_).str;
  }
  double Num(const TFieldSource& r) const override { return r.FieldValue(index_).num; }
  qint64 Date(const TFieldSource& r) const override { return r.FieldValue(index_).date; }
  bool Log(const TFieldSource& r) const override { return r.FieldValue(index_).log; }

private:
  int index_;
};

// String +, flattened: a+b+c appends every part into one buffer.
class TConcat final : public TNode {
public:
  explicit TConcat(std::vector<TNodePtr> parts) : TNode(TType::Char), parts_(std::move(parts)) {}
  void AppendStr(const TFieldSource& r, QByteArray& out) const override {
    for (const auto& p : parts_) p->AppendStr(r, out);
  }
  QByteArray Str(const TFieldSource& r) const override {
    QByteArray out;
    out.reserve(64);
    AppendStr(r, out);
    return out;
  }
  std::vector<TNodePtr>& Parts() { return parts_; }

private:
  std::vector<TNodePtr> parts_;
};

// String -: the trailing blanks of the left side move to the end.
class TStrMinus final : public TNode {
public:
  TStrMinus(TNodePtr a, TNodePtr b) : TNode(TType::Char), a_(std::move(a)), b_(std::move(b)) {}
  void AppendStr(const TFieldSource& r, QByteArray& out) const override {
    const QByteArray a = a_->Str(r);
    const qsizetype kept = TrimmedRightLen(a);
    out.append(a.constData(), kept);
    b_->AppendStr(r, out);
    AppendBlanks(out, a.size() - kept);
  }

private:
  TNodePtr a_, b_;
};

enum class TArith { Add, Sub, Mul, Div, Mod };

class TNumOp final : public TNode {
public:
  TNumOp(TArith op, TNodePtr a, TNodePtr b)
      : TNode(TType::Num), op_(op), a_(std::move(a)), b_(std::move(b)) {}
  double Num(const TFieldSource& r) const override {
    const double x = a_->Num(r), y = b_->Num(r);
    switch (op_) {
      case TArith::Add: return x + y;
      case TArith::Sub: return x - y;
      case TArith::Mul: return x * y;
      case TArith::Div: return y == 0 ? 0 : x / y;
      case TArith::Mod: return y == 0 ? 0 : std::fmod(x, y);
    }
    return 0;
  }

private:
  TArith op_;
  TNodePtr a_, b_;
};

class TNeg final : public TNode {
public:
  explicit TNeg(TNodePtr a) : TNode(TType::Num), a_(std::move(a)) {}
  double Num(const TFieldSource& r) const override { return -a_->Num(r); }

private:
  TNodePtr a_;
};

// date + days, days + date, date - days.
class TDateShift final : public TNode {
public:
  TDateShift(TNodePtr date, TNodePtr days, int sign)
      : TNode(TType::Date), date_(std::move(date)), days_(std::move(days)), sign_(sign) {}
  qint64 Date(const TFieldSource& r) const override {
    const qint64 d = date_->Date(r);
    if (d == 0) return 0;
    const qint64 res = d + sign_ * qint64(ToInt(days_->Num(r)));
    return res > 0 ? res : 0;
  }

private:
  TNodePtr date_, days_;
  int sign_;
};

class TDateDiff final : public TNode {
public:
  TDateDiff(TNodePtr a, TNodePtr b) : TNode(TType::Num), a_(std::move(a)), b_(std::move(b)) {}
  double Num(const TFieldSource& r) const override {
    const qint64 a = a_->Date(r), b = b_->Date(r);
    return a == 0 || b == 0 ? 0 : double(a - b);
  }

private:
  TNodePtr a_, b_;
};

enum class TRel { Eq, Exact, Ne, Lt, Le, Gt, Ge };

bool FromOrder(TRel op, int c) {
  switch (op) {
    case TRel::Eq:
    case TRel::Exact: return c == 0;
    case TRel::Ne: return c != 0;
    case TRel::Lt: return c < 0;
    case TRel::Le: return c <= 0;
    case TRel::Gt: return c > 0;
    case TRel::Ge: return c >= 0;
  }
  return false;
}

class TCompare final : public TNode {
public:
  TCompare(TRel op, TNodePtr a, TNodePtr b)
      : TNode(TType::Bool), op_(op), a_(std::move(a)), b_(std::move(b)) {}
  bool Log(const TFieldSource& r) const override {
    switch (a_->type) {
      case TType::Char: {
        const QByteArray a = a_->Str(r), b = b_->Str(r);
        switch (op_) {
          case TRel::Eq: return PrefixEqual(a, b);
          case TRel::Ne: return !PrefixEqual(a, b);
          case TRel::Exact: return a == b;
          default: return FromOrder(op_, PaddedCompare(a, b));
        }
      }
      case TType::Num: {
        const double a = a_->Num(r), b = b_->Num(r);
        return FromOrder(op_, a < b ? -1 : (a > b ? 1 : 0));
      }
      case TType::Date: {
        const qint64 a = a_->Date(r), b = b_->Date(r);
        return FromOrder(op_, a < b ? -1 : (a > b ? 1 : 0));
      }
      case TType::Bool: return FromOrder(op_, int(a_->Log(r)) - int(b_->Log(r)));
    }
    return false;
  }

private:
  TRel op_;
  TNodePtr a_, b_;
};

class TContains final : public TNode {
public:
  TContains(TNodePtr a, TNodePtr b) : TNode(TType::Bool), a_(std::move(a)), b_(std::move(b)) {}
  bool Log(const TFieldSource& r) const override {
    const QByteArray a = a_->Str(r);
    if (a.isEmpty()) return false;
    return b_->Str(r).contains(a);
  }

private:
  TNodePtr a_, b_;
};

class TLogic final : public TNode {
public:
  TLogic(bool isAnd, TNodePtr a, TNodePtr b)
      : TNode(TType::Bool), and_(isAnd), a_(std::move(a)), b_(std::move(b)) {}
  bool Log(const TFieldSource& r) const override {
    return and_ ? (a_->Log(r) && b_->Log(r)) : (a_->Log(r) || b_->Log(r));
  }

private:
  bool and_;
  TNodePtr a_, b_;
};

class TNot final : public TNode {
public:
  explicit TNot(TNodePtr a) : TNode(TType::Bool), a_(std::move(a)) {}
  bool Log(const TFieldSource& r) const override { return !a_->Log(r); }

private:
  TNodePtr a_;
};

class TIif final : public TNode {
public:
  TIif(TNodePtr c, TNodePtr a, TNodePtr b)
      : TNode(a->type), c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
  QByteArray Str(const TFieldSource& r) const override { return Pick(r).Str(r); }
  void AppendStr(const TFieldSource& r, QByteArray& out) const override {
    Pick(r).AppendStr(r, out);
  }
  double Num(const TFieldSource& r) const override { return Pick(r).Num(r); }
  qint64 Date(const TFieldSource& r) const override { return Pick(r).Date(r); }
  bool Log(const TFieldSource& r) const override { return Pick(r).Log(r); }

private:
  const TNode& Pick(const TFieldSource& r) const { return c_->Log(r) ? *a_ : *b_; }
  TNodePtr c_, a_, b_;
};

// ---------------------------------------------------------------- functions

class TCall;
using TArgs = std::vector<TNodePtr>;
using TStrFn = void (*)(const TCall&, const TFieldSource&, QByteArray&);
using TNumFn = double (*)(const TCall&, const TFieldSource&);
using TDateFn = qint64 (*)(const TCall&, const TFieldSource&);
using TLogFn = bool (*)(const TCall&, const TFieldSource&);

class TCall final : public TNode {
public:
  TCall(TType type, TArgs args, const unsigned char* caseTable)
      : TNode(type), args(std::move(args)), caseTable(caseTable) {}
  void AppendStr(const TFieldSource& r, QByteArray& out) const override { strFn(*this, r, out); }
  double Num(const TFieldSource& r) const override { return numFn(*this, r); }
  qint64 Date(const TFieldSource& r) const override { return dateFn(*this, r); }
  bool Log(const TFieldSource& r) const override { return logFn(*this, r); }

  int IntArg(size_t i, const TFieldSource& r, int absent) const {
    return i < args.size() ? ToInt(args[i]->Num(r)) : absent;
  }

  TArgs args;
  const unsigned char* caseTable;  // UPPER / LOWER: the code page's table
  TStrFn strFn = nullptr;
  TNumFn numFn = nullptr;
  TDateFn dateFn = nullptr;
  TLogFn logFn = nullptr;
};

void FnStr(const TCall& c, const TFieldSource& r, QByteArray& out, bool zeros) {
  const int w = c.IntArg(1, r, kDefaultWidth);
  const int d = c.IntArg(2, r, 0);
  AppendNumber(out, c.args[0]->Num(r), w, d, zeros);
}

void FnStrZero(const TCall& c, const TFieldSource& r, QByteArray& out) { FnStr(c, r, out, true); }
void FnStrPlain(const TCall& c, const TFieldSource& r, QByteArray& out) { FnStr(c, r, out, false); }

void FnLeft(const TCall& c, const TFieldSource& r, QByteArray& out) {
  const QByteArray s = c.args[0]->Str(r);
  const int k = c.IntArg(1, r, 0);
  if (k > 0) out.append(s.constData(), std::min<qsizetype>(k, s.size()));
}

void FnRight(const TCall& c, const TFieldSource& r, QByteArray& out) {
  const QByteArray s = c.args[0]->Str(r);
  const qsizetype k = std::min<qsizetype>(std::max(c.IntArg(1, r, 0), 0), s.size());
  out.append(s.constData() + s.size() - k, k);
}

void FnSubStr(const TCall& c, const TFieldSource& r, QByteArray& out) {
  const QByteArray s = c.args[0]->Str(r);
  const int p = c.IntArg(1, r, 1);
  qsizetype start = p > 0 ? p - 1 : (p < 0 ? std::max<qsizetype>(s.size() + p, 0) : 0);
  if (start >= s.size()) return;
  qsizetype k = s.size() - start;
  if (c.args.size() > 2) k = std::min<qsizetype>(k, c.IntArg(2, r, 0));
  if (k > 0) out.append(s.constData() + start, k);
}

void FnRTrim(const TCall& c, const TFieldSource& r, QByteArray& out) {
  const QByteArray s = c.args[0]->Str(r);
  out.append(s.constData(), TrimmedRightLen(s));
}

void FnLTrim(const TCall& c, const TFieldSource& r, QByteArray& out) {
  const QByteArray s = c.args[0]->Str(r);
  const qsizetype i = LeadingBlanks(s);
  out.append(s.constData() + i, s.size() - i);
}

void FnAllTrim(const TCall& c, const TFieldSource& r, QByteArray& out) {
  const QByteArray s = c.args[0]->Str(r);
  const qsizetype end = TrimmedRightLen(s);
  const qsizetype i = std::min(LeadingBlanks(s), end);
  out.append(s.constData() + i, end - i);
}

void FnCase(const TCall& c, const TFieldSource& r, QByteArray& out) {
  const QByteArray s = c.args[0]->Str(r);
  const qsizetype at = out.size();
  out.append(s);
  char* p = out.data() + at;
  for (qsizetype i = 0; i < s.size(); ++i)
    p[i] = static_cast<char>(c.caseTable[static_cast<unsigned char>(p[i])]);
}

void FnDToC(const TCall& c, const TFieldSource& r, QByteArray& out) {
  int y, m, d;
  if (!DateParts(c.args[0]->Date(r), y, m, d)) {
    out.append("  .  .    ", 10);
    return;
  }
  AppendDigits(out, d, 2);
  out.append('.');
  AppendDigits(out, m, 2);
  out.append('.');
  AppendDigits(out, y, 4);
}

void FnDToS(const TCall& c, const TFieldSource& r, QByteArray& out) {
  int y, m, d;
  if (!DateParts(c.args[0]->Date(r), y, m, d)) {
    out.append(8, ' ');
    return;
  }
  AppendDigits(out, y, 4);
  AppendDigits(out, m, 2);
  AppendDigits(out, d, 2);
}

void FnSpace(const TCall& c, const TFieldSource& r, QByteArray& out) {
  AppendBlanks(out, std::min(c.IntArg(0, r, 0), kMaxString));
}

void FnReplicate(const TCall& c, const TFieldSource& r, QByteArray& out) {
  const QByteArray s = c.args[0]->Str(r);
  if (s.isEmpty()) return;
  const int n = std::min<qsizetype>(c.IntArg(1, r, 0), kMaxString / s.size());
  for (int i = 0; i < n; ++i) out.append(s);
}

double FnVal(const TCall& c, const TFieldSource& r) {
  const QByteArray s = c.args[0]->Str(r);
  const char* p = s.constData();
  const char* end = p + s.size();
  while (p < end && *p == ' ') ++p;
  bool neg = false;
  if (p < end && (*p == '-' || *p == '+')) {
    neg = *p == '-';
    ++p;
  }
  double v = 0;
  if (std::from_chars(p, end, v, std::chars_format::fixed).ec != std::errc()) return 0;
  return neg ? -v : v;
}

double FnRecNo(const TCall&, const TFieldSource& r) { return double(r.RecNo()); }
double FnLen(const TCall& c, const TFieldSource& r) { return double(c.args[0]->Str(r).size()); }

qint64 FnCToD(const TCall& c, const TFieldSource& r) {
  int v[3], digits[3];
  if (ReadNumbers(c.args[0]->Str(r), v, digits) != 3) return 0;
  const int year = digits[2] <= 2 ? 1900 + v[2] : v[2];
  return MakeDate(year, v[1], v[0]);
}

qint64 FnSToD(const TCall& c, const TFieldSource& r) {
  const QByteArray s = c.args[0]->Str(r);
  if (s.size() < 8) return 0;
  int n[8];
  for (int i = 0; i < 8; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    n[i] = s[i] - '0';
  }
  return MakeDate(n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3], n[4] * 10 + n[5], n[6] * 10 + n[7]);
}

bool FnEmpty(const TCall& c, const TFieldSource& r) {
  const TNode& a = *c.args[0];
  switch (a.type) {
    case TType::Char: return BlankText(a.Str(r));
    case TType::Num: return a.Num(r) == 0;
    case TType::Date: return a.Date(r) == 0;
    case TType::Bool: return !a.Log(r);
  }
  return true;
}

// Argument kinds: C N D L, or * for any.
struct TFnDef {
  const char* name;
  const char* args;  // required kinds, then optional ones after '['
  TType result;
  TStrFn str;
  TNumFn num;
  TDateFn date;
  TLogFn log;
  int caseMap;  // 1 upper, -1 lower, 0 none
};

const TFnDef kFunctions[] = {
    {"STRZERO", "N[NN", TType::Char, FnStrZero, nullptr, nullptr, nullptr, 0},
    {"STR", "N[NN", TType::Char, FnStrPlain, nullptr, nullptr, nullptr, 0},
    {"LEFT", "CN", TType::Char, FnLeft, nullptr, nullptr, nullptr, 0},
    {"RIGHT", "CN", TType::Char, FnRight, nullptr, nullptr, nullptr, 0},
    {"SUBSTR", "CN[N", TType::Char, FnSubStr, nullptr, nullptr, nullptr, 0},
    {"TRIM", "C", TType::Char, FnRTrim, nullptr, nullptr, nullptr, 0},
    {"RTRIM", "C", TType::Char, FnRTrim, nullptr, nullptr, nullptr, 0},
    {"LTRIM", "C", TType::Char, FnLTrim, nullptr, nullptr, nullptr, 0},
    {"ALLTRIM", "C", TType::Char, FnAllTrim, nullptr, nullptr, nullptr, 0},
    {"UPPER", "C", TType::Char, FnCase, nullptr, nullptr, nullptr, 1},
    {"LOWER", "C", TType::Char, FnCase, nullptr, nullptr, nullptr, -1},
    {"DTOC", "D", TType::Char, FnDToC, nullptr, nullptr, nullptr, 0},
    {"DTOS", "D", TType::Char, FnDToS, nullptr, nullptr, nullptr, 0},
    {"SPACE", "N", TType::Char, FnSpace, nullptr, nullptr, nullptr, 0},
    // The key expression of a tag whose keys are added by hand.
    {"SXCHAR", "N", TType::Char, FnSpace, nullptr, nullptr, nullptr, 0},
    {"REPLICATE", "CN", TType::Char, FnReplicate, nullptr, nullptr, nullptr, 0},
    {"VAL", "C", TType::Num, nullptr, FnVal, nullptr, nullptr, 0},
    {"RECNO", "", TType::Num, nullptr, FnRecNo, nullptr, nullptr, 0},
    {"LEN", "C", TType::Num, nullptr, FnLen, nullptr, nullptr, 0},
    {"CTOD", "C", TType::Date, nullptr, nullptr, FnCToD, nullptr, 0},
    {"STOD", "C", TType::Date, nullptr, nullptr, FnSToD, nullptr, 0},
    {"EMPTY", "*", TType::Bool, nullptr, nullptr, nullptr, FnEmpty, 0},
};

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
      a = std::make_unique<TLogic>(false, std::move(a), std::move(b));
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
      a = std::make_unique<TLogic>(true, std::move(a), std::move(b));
    }
    return a;
  }

  TNodePtr Not() {
    TDepth guard(*this);
    if (Peek().kind == TTok::Not) {
      const QString op = Next().text;
      TNodePtr a = Not();
      Require(*a, TType::Bool, op);
      return std::make_unique<TNot>(std::move(a));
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
        a = std::make_unique<TContains>(std::move(a), std::move(b));
      } else {
        if (a->type != b->type)
          Fail(QStringLiteral("несовместимые типы в операции \"%1\"").arg(op));
        a = std::make_unique<TCompare>(rel, std::move(a), std::move(b));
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
        a = std::make_unique<TNumOp>(plus ? TArith::Add : TArith::Sub, std::move(a), std::move(b));
      } else if (x == TType::Char && y == TType::Char) {
        if (plus) a = Concat(std::move(a), std::move(b));
        else a = std::make_unique<TStrMinus>(std::move(a), std::move(b));
      } else if (x == TType::Date && y == TType::Num) {
        a = std::make_unique<TDateShift>(std::move(a), std::move(b), plus ? 1 : -1);
      } else if (plus && x == TType::Num && y == TType::Date) {
        a = std::make_unique<TDateShift>(std::move(b), std::move(a), 1);
      } else if (!plus && x == TType::Date && y == TType::Date) {
        a = std::make_unique<TDateDiff>(std::move(a), std::move(b));
      } else {
        Fail(QStringLiteral("несовместимые типы в операции \"%1\"").arg(op));
      }
    }
    return a;
  }

  static TNodePtr Concat(TNodePtr a, TNodePtr b) {
    std::vector<TNodePtr> parts;
    for (TNodePtr* p : {&a, &b}) {
      if (auto* c = dynamic_cast<TConcat*>(p->get())) {
        for (auto& q : c->Parts()) parts.push_back(std::move(q));
      } else {
        parts.push_back(std::move(*p));
      }
    }
    return std::make_unique<TConcat>(std::move(parts));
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
      a = std::make_unique<TNumOp>(ar, std::move(a), std::move(b));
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
      return std::make_unique<TNeg>(std::move(a));
    }
    return Primary();
  }

  TNodePtr Primary() {
    const TToken& t = Next();
    switch (t.kind) {
      case TTok::Num: return std::make_unique<TConst>(TValue::Num(t.num));
      case TTok::Str:
        return std::make_unique<TConst>(
            TValue::Char(cp_ == TCodePage::Oem ? Text::ToOem(t.text) : Text::ToAnsi(t.text)));
      case TTok::True: return std::make_unique<TConst>(TValue::Bool(true));
      case TTok::False: return std::make_unique<TConst>(TValue::Bool(false));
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
    return std::make_unique<TField>(index, fields_.FieldType(index));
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
    const TFnDef* def = nullptr;
    for (const TFnDef& f : kFunctions)
      if (upper == QLatin1String(f.name)) def = &f;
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
    auto call = std::make_unique<TCall>(def->result, std::move(args), table);
    call->strFn = def->str;
    call->numFn = def->num;
    call->dateFn = def->date;
    call->logFn = def->log;
    return call;
  }

  TNodePtr Iif(const QString& name, TArgs args) {
    if (args.size() != 3) Fail(QStringLiteral("неверное число аргументов функции %1").arg(name));
    if (args[0]->type != TType::Bool)
      Fail(QStringLiteral("аргумент 1 функции %1 должен быть %2").arg(name, TypeName(TType::Bool)));
    if (args[1]->type != args[2]->type)
      Fail(QStringLiteral("аргументы 2 и 3 функции %1 должны быть одного типа").arg(name));
    return std::make_unique<TIif>(std::move(args[0]), std::move(args[1]), std::move(args[2]));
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

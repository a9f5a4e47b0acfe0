// The nodes of the xBase expressions and the functions they call; the
// language and its rules for odd data are described in xbase_expr.cpp.
#include "platform/dbf/xbase_expr_nodes.h"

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

// Implements the tree nodes that a parsed xBase expression is built from, and the built-in
// functions they call. Each node fixes its result type when it is built, and evaluation goes
// through the typed accessors Str, AppendStr, Num, Date, Log and View against the current record.
// Text nodes append into one caller buffer, and TextOf reads a field or constant in place whenever
// the source can give its bytes. Functions come from the kFunctions table: FindFunction gives the
// parser the signature stored inside an entry, and Nodes::Call finds that entry by its address and
// copies its function pointers into a TCall node.
constexpr int kMaxString = 65535;
// Width of STR and STRZERO when the width argument is absent, so STR(5) gives nine blanks followed
// by "5".
constexpr int kDefaultWidth = 10;

// ---------------------------------------------------------------- helpers

int ToInt(double v) {
  // NaN becomes 0 and values are clamped to ±1e9 before the cast, so the conversion always fits an
  // int; the cast truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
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
  // The width cap keeps the padded text inside text[256], and the decimals cap keeps kPowers[d] in
  // range.
  w = std::clamp(w, 0, 255);
  d = std::clamp(d, 0, 15);
  if (w == 0) return;
  char buf[400];
  int len = 0;
  // NaN and infinities leave len at 0, which the check below turns into a row of asterisks.
  if (std::isfinite(n)) {
    static const double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double p = kPowers[d];
    double scaled = n * p;
    // Below 1e17 the scaled value fits a long long and the nudge is larger than the double's
    // error. Trace STR(2.675,5,2): scaled is 267.49999…, the nudge lifts it past 267.5, round
    // gives 268, and "%.2f" of 2.68 pads to " 2.68". Larger magnitudes are printed directly.
    if (std::fabs(scaled) < 1e17) {
      // Nudge by a relative hair so that 2.675 (stored as 2.67499…) rounds
      // up as the decimal text says.
      scaled += std::copysign(std::fabs(scaled) * 1e-13, scaled);
      scaled = std::round(scaled);
      // -0.0 compares equal to 0, so this assignment replaces a negative zero with a positive one.
      if (scaled == 0) scaled = 0;  // no "-0"
      if (d == 0) {
        // Whole numbers (every STRZERO of a key) without printf: the text
        // is that of the integer.
        long long v = static_cast<long long>(scaled);
        const bool negative = v < 0;
        // The magnitude is taken in unsigned arithmetic, and the digits are then written most
        // significant first.
        unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        char digits[24];
        int k = 0;
        do {
          digits[k++] = char('0' + u % 10);
          u /= 10;
        } while (u);
        if (negative) buf[len++] = '-';
        while (k) buf[len++] = digits[--k];
      } else {
        // Dividing the rounded integer back by p lets "%.*f" print a value that has already been
        // rounded half away from zero.
        len = std::snprintf(buf, sizeof buf, "%.*f", d, scaled / p);
      }
    } else {
      len = std::snprintf(buf, sizeof buf, "%.*f", d, n);
    }
  }
  // Text wider than w gives w asterisks, so STR(12345,3) yields "***".
  if (len <= 0 || len > w) {
    out.append(w, '*');
    return;
  }
  // Padded in place and appended at once.
  const int pad = w - len;
  // With zeros on, a leading minus stays in front of the fill. STRZERO(-5,4): buf is "-5", pad is
  // 2, text becomes "-", then "00", then "5", giving "-005". The plain STR(-5,4) gives "  -5".
  char text[256];
  const bool sign = zeros && buf[0] == '-';
  if (sign) text[0] = '-';
  std::memset(text + (sign ? 1 : 0), zeros ? '0' : ' ', size_t(pad));
  std::memcpy(text + pad + (sign ? 1 : 0), buf + (sign ? 1 : 0), size_t(len - (sign ? 1 : 0)));
  out.append(text, w);
}

// Drops only trailing spaces; tabs and other bytes count as text.
qsizetype TrimmedRightLen(QByteArrayView s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

qsizetype LeadingBlanks(QByteArrayView s) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

// Treats tab, CR and LF as blank as well, and an empty string counts as blank.
bool BlankText(const QByteArray& s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// Blank-padded byte comparison: -1, 0 or 1.
int PaddedCompare(QByteArrayView a, QByteArrayView b) {
  // Shorter side is read as if padded with spaces. "AB" against "AB " gives 0; "AB" against "ABC"
  // compares a space (32) with 'C' and gives -1.
  const qsizetype n = std::max(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Implements the non-exact "=": an empty b matches any a, and a longer b never matches.
bool PrefixEqual(QByteArrayView a, QByteArrayView b) {
  if (b.size() > a.size()) return false;
  return std::memcmp(a.constData(), b.constData(), size_t(b.size())) == 0;
}

// Writes the lowest width digits of v with leading zeros and drops any higher digits; buf limits
// width to 8.
void AppendDigits(QByteArray& out, int v, int width) {
  char buf[8];
  for (int i = width - 1; i >= 0; --i) {
    buf[i] = char('0' + v % 10);
    v /= 10;
  }
  out.append(buf, width);
}

// Returns false for the empty date and for years outside 1 to 9999, so callers print blanks for
// them.
bool DateParts(qint64 jd, int& y, int& m, int& d) {
  if (jd == 0) return false;
  const QDate date = QDate::fromJulianDay(jd);
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) return false;
  date.getDate(&y, &m, &d);
  return true;
}

// An impossible day, such as day 31 of month 2, gives 0, the empty date.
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
      // Only the first nine digits go into the value so that n cannot overflow, while k still
      // counts every digit for the CTOD year rule.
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


// A node's text: seen in place when it can be, else made into hold.
QByteArrayView TextOf(const TNode& n, const TFieldSource& r, QByteArray& hold) {
  // The returned view may point into hold, so hold must outlive every use of the view; each caller
  // declares it in the same scope.
  QByteArrayView v;
  if (n.View(r, v)) return v;
  hold = n.Str(r);
  return hold;
}

class TConst final : public TNode {
public:
  explicit TConst(TValue v) : TNode(v.type), v_(std::move(v)) {}
  QByteArray Str(const TFieldSource&) const override { return v_.str; }
  void AppendStr(const TFieldSource&, QByteArray& out) const override { out += v_.str; }
  double Num(const TFieldSource&) const override { return v_.num; }
  qint64 Date(const TFieldSource&) const override { return v_.date; }
  bool Log(const TFieldSource&) const override { return v_.log; }
  bool IsConst() const override { return true; }
  // Constants always give a view, so comparisons and LEFT/RIGHT/SUBSTR on literals copy nothing.
  bool View(const TFieldSource&, QByteArrayView& v) const override {
    v = v_.str;
    return true;
  }

private:
  TValue v_;
};

class TField final : public TNode {
public:
  TField(int index, TType type) : TNode(type), index_(index) {}
  QByteArray Str(const TFieldSource& r) const override { return r.FieldValue(index_).str; }
  // Copies straight from the source's stored bytes when it has them, avoiding the TValue that
  // FieldValue builds.
  void AppendStr(const TFieldSource& r, QByteArray& out) const override {
    QByteArrayView v;
    if (r.FieldBytes(index_, v))
      out.append(v.data(), v.size());
    else
      out += r.FieldValue(index_).str;
  }
  bool View(const TFieldSource& r, QByteArrayView& v) const override { return r.FieldBytes(index_, v); }
  double Num(const TFieldSource& r) const override { return r.FieldValue(index_).num; }
  qint64 Date(const TFieldSource& r) const override { return r.FieldValue(index_).date; }
  bool Log(const TFieldSource& r) const override { return r.FieldValue(index_).log; }

private:
  int index_;
};

// String +, flattened: a+b+c appends every part into one buffer.
class TConcat final : public TNode {
public:
  // parts holds every operand in order; Nodes::Concat flattens nested concatenations into this one
  // list.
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
  // The left side is fetched whole because its trailing blank count is needed: "AB  " - "CD" gives
  // "ABCD  ".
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
      // Division and modulo by zero both give 0 instead of an infinity or NaN.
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
    // The empty date stays empty whatever is added to it.
    if (d == 0) return 0;
    // Days are truncated by ToInt, so adding 1.9 adds one day; a result at or below day 0 becomes
    // the empty date.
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
    // A difference involving the empty date is 0, not a day count.
    return a == 0 || b == 0 ? 0 : double(a - b);
  }

private:
  TNodePtr a_, b_;
};

// Maps a three-way result to the relation; Eq and Exact mean the same for numbers, dates and
// logicals, because text handles them separately in TCompare.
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
    // The parser only builds a comparison whose two sides share a type, so switching on the left
    // type alone is enough.
    switch (a_->type) {
      case TType::Char: {
        QByteArray holdA, holdB;
        // Both hold buffers stay in scope until the comparison ends, because the views may point
        // into them.
        const QByteArrayView a = TextOf(*a_, r, holdA), b = TextOf(*b_, r, holdB);
        switch (op_) {
          case TRel::Eq: return PrefixEqual(a, b);
          case TRel::Ne: return !PrefixEqual(a, b);
          // View equality needs equal length and equal bytes, which is the "==" rule.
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
      // The difference of the two flags orders .F. below .T.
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
    // An empty needle is never found, even though an empty substring would otherwise match
    // everywhere.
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
    // The right operand is evaluated only when the left one does not already decide the result.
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
  // The node's type comes from a; the parser requires a and b to share a type, and Pick evaluates
  // only the chosen branch.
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
using TStrFn = void (*)(const TCall&, const TFieldSource&, QByteArray&);
using TNumFn = double (*)(const TCall&, const TFieldSource&);
using TDateFn = qint64 (*)(const TCall&, const TFieldSource&);
using TLogFn = bool (*)(const TCall&, const TFieldSource&);

// The node behind every built-in function: Nodes::Call fills the function pointers from the table
// entry, and each entry sets only the one that matches its result type.
class TCall final : public TNode {
public:
  TCall(TType type, TArgs args, const unsigned char* caseTable)
      : TNode(type), args(std::move(args)), caseTable(caseTable) {}
  void AppendStr(const TFieldSource& r, QByteArray& out) const override { strFn(*this, r, out); }
  double Num(const TFieldSource& r) const override { return numFn(*this, r); }
  qint64 Date(const TFieldSource& r) const override { return dateFn(*this, r); }
  bool Log(const TFieldSource& r) const override { return logFn(*this, r); }

  // Optional arguments the call omitted take the given default, for example SUBSTR without a
  // length.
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
  QByteArray hold;
  const QByteArrayView s = TextOf(*c.args[0], r, hold);
  const int k = c.IntArg(1, r, 0);
  // A count of zero or less gives "", and a count longer than the string is cut to its length.
  if (k > 0) out.append(s.constData(), std::min<qsizetype>(k, s.size()));
}

void FnRight(const TCall& c, const TFieldSource& r, QByteArray& out) {
  QByteArray hold;
  const QByteArrayView s = TextOf(*c.args[0], r, hold);
  // The count is held between 0 and the length, so RIGHT("ABC",5) gives "ABC" and a negative count
  // gives "".
  const qsizetype k = std::min<qsizetype>(std::max(c.IntArg(1, r, 0), 0), s.size());
  out.append(s.constData() + s.size() - k, k);
}

void FnSubStr(const TCall& c, const TFieldSource& r, QByteArray& out) {
  QByteArray hold;
  const QByteArrayView s = TextOf(*c.args[0], r, hold);
  const int p = c.IntArg(1, r, 1);
  // A start of 0 acts like 1, and a negative start counts from the end: SUBSTR("ABCDE",-2) starts
  // at offset 3 and gives "DE". A start past the end gives "".
  qsizetype start = p > 0 ? p - 1 : (p < 0 ? std::max<qsizetype>(s.size() + p, 0) : 0);
  if (start >= s.size()) return;
  qsizetype k = s.size() - start;
  // A negative or zero length makes k non-positive, so nothing is appended.
  if (c.args.size() > 2) k = std::min<qsizetype>(k, c.IntArg(2, r, 0));
  if (k > 0) out.append(s.constData() + start, k);
}

void FnRTrim(const TCall& c, const TFieldSource& r, QByteArray& out) {
  QByteArray hold;
  const QByteArrayView s = TextOf(*c.args[0], r, hold);
  out.append(s.constData(), TrimmedRightLen(s));
}

void FnLTrim(const TCall& c, const TFieldSource& r, QByteArray& out) {
  QByteArray hold;
  const QByteArrayView s = TextOf(*c.args[0], r, hold);
  const qsizetype i = LeadingBlanks(s);
  out.append(s.constData() + i, s.size() - i);
}

void FnAllTrim(const TCall& c, const TFieldSource& r, QByteArray& out) {
  QByteArray hold;
  const QByteArrayView s = TextOf(*c.args[0], r, hold);
  const qsizetype end = TrimmedRightLen(s);
  // For an all-blank string end is 0, and the min keeps the start from passing it, so the result
  // is "".
  const qsizetype i = std::min(LeadingBlanks(s), end);
  out.append(s.constData() + i, end - i);
}

// The bytes are appended and then remapped in place through the 256-entry case table that the
// parser picked by code page and by the sign of caseMap.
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
    // The empty or out-of-range date prints as ten characters in the same DD.MM.YYYY layout.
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
  // A negative count appends nothing, because AppendBlanks ignores n below 1.
  AppendBlanks(out, std::min(c.IntArg(0, r, 0), kMaxString));
}

void FnReplicate(const TCall& c, const TFieldSource& r, QByteArray& out) {
  const QByteArray s = c.args[0]->Str(r);
  if (s.isEmpty()) return;
  // The repeat count is capped so the output stays within kMaxString; a 3-byte string repeats at
  // most 21845 times, and a negative count repeats none.
  const int n = std::min<qsizetype>(c.IntArg(1, r, 0), kMaxString / s.size());
  for (int i = 0; i < n; ++i) out.append(s);
}

// Leading spaces and one sign are consumed here, then from_chars reads a fixed-format number and
// stops at the first byte it cannot use, so " 12.5abc" gives 12.5. Text with no number at the
// front gives 0.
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
  // Numbers are read in the order day, month, year. A year written with at most two digits gets
  // 1900 added, so 85 means 1985; fewer than three numbers give the empty date.
  const int year = digits[2] <= 2 ? 1900 + v[2] : v[2];
  return MakeDate(year, v[1], v[0]);
}

qint64 FnSToD(const TCall& c, const TFieldSource& r) {
  const QByteArray s = c.args[0]->Str(r);
  // Only the first eight bytes are read; they must all be digits and form YYYYMMDD, and anything
  // else gives the empty date.
  if (s.size() < 8) return 0;
  int n[8];
  for (int i = 0; i < 8; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    n[i] = s[i] - '0';
  }
  return MakeDate(n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3], n[4] * 10 + n[5], n[6] * 10 + n[7]);
}

// The '*' in its signature matches no type letter in the parser's check, so any argument type is
// accepted here.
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

// One table entry: the signature the parser checks, plus an evaluator for each result type, of
// which only the one matching sig.result is set.
struct TFnDef {
  TFunctionSig sig;
  TStrFn str;
  TNumFn num;
  TDateFn date;
  TLogFn log;
};

// Argument letters are C, N, D and L, and '[' marks the rest as optional. A caseMap of 1 or -1
// asks for the upper or lower table. TRIM and RTRIM share one evaluator, and SXCHAR evaluates
// exactly like SPACE.
const TFnDef kFunctions[] = {
    {{"STRZERO", "N[NN", TType::Char, 0}, FnStrZero, nullptr, nullptr, nullptr},
    {{"STR", "N[NN", TType::Char, 0}, FnStrPlain, nullptr, nullptr, nullptr},
    {{"LEFT", "CN", TType::Char, 0}, FnLeft, nullptr, nullptr, nullptr},
    {{"RIGHT", "CN", TType::Char, 0}, FnRight, nullptr, nullptr, nullptr},
    {{"SUBSTR", "CN[N", TType::Char, 0}, FnSubStr, nullptr, nullptr, nullptr},
    {{"TRIM", "C", TType::Char, 0}, FnRTrim, nullptr, nullptr, nullptr},
    {{"RTRIM", "C", TType::Char, 0}, FnRTrim, nullptr, nullptr, nullptr},
    {{"LTRIM", "C", TType::Char, 0}, FnLTrim, nullptr, nullptr, nullptr},
    {{"ALLTRIM", "C", TType::Char, 0}, FnAllTrim, nullptr, nullptr, nullptr},
    {{"UPPER", "C", TType::Char, 1}, FnCase, nullptr, nullptr, nullptr},
    {{"LOWER", "C", TType::Char, -1}, FnCase, nullptr, nullptr, nullptr},
    {{"DTOC", "D", TType::Char, 0}, FnDToC, nullptr, nullptr, nullptr},
    {{"DTOS", "D", TType::Char, 0}, FnDToS, nullptr, nullptr, nullptr},
    {{"SPACE", "N", TType::Char, 0}, FnSpace, nullptr, nullptr, nullptr},
    // The key expression of a tag whose keys are added by hand.
    {{"SXCHAR", "N", TType::Char, 0}, FnSpace, nullptr, nullptr, nullptr},
    {{"REPLICATE", "CN", TType::Char, 0}, FnReplicate, nullptr, nullptr, nullptr},
    {{"VAL", "C", TType::Num, 0}, nullptr, FnVal, nullptr, nullptr},
    {{"RECNO", "", TType::Num, 0}, nullptr, FnRecNo, nullptr, nullptr},
    {{"LEN", "C", TType::Num, 0}, nullptr, FnLen, nullptr, nullptr},
    {{"CTOD", "C", TType::Date, 0}, nullptr, nullptr, FnCToD, nullptr},
    {{"STOD", "C", TType::Date, 0}, nullptr, nullptr, FnSToD, nullptr},
    {{"EMPTY", "*", TType::Bool, 0}, nullptr, nullptr, nullptr, FnEmpty},
};

}  // namespace

namespace Nodes {

TNodePtr Const(TValue v) { return std::make_unique<TConst>(std::move(v)); }
TNodePtr Field(int index, TType type) { return std::make_unique<TField>(index, type); }
// When an operand is already a TConcat, its parts are moved into the new list, so a+b+c becomes
// one node of three parts; the emptied old node is destroyed when a or b goes out of scope.
TNodePtr Concat(TNodePtr a, TNodePtr b) {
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
TNodePtr StrMinus(TNodePtr a, TNodePtr b) { return std::make_unique<TStrMinus>(std::move(a), std::move(b)); }
TNodePtr NumOp(TArith op, TNodePtr a, TNodePtr b) { return std::make_unique<TNumOp>(op, std::move(a), std::move(b)); }
TNodePtr Neg(TNodePtr a) { return std::make_unique<TNeg>(std::move(a)); }
TNodePtr DateShift(TNodePtr date, TNodePtr days, int sign) {
  return std::make_unique<TDateShift>(std::move(date), std::move(days), sign);
}
TNodePtr DateDiff(TNodePtr a, TNodePtr b) { return std::make_unique<TDateDiff>(std::move(a), std::move(b)); }
TNodePtr Compare(TRel op, TNodePtr a, TNodePtr b) { return std::make_unique<TCompare>(op, std::move(a), std::move(b)); }
TNodePtr Contains(TNodePtr a, TNodePtr b) { return std::make_unique<TContains>(std::move(a), std::move(b)); }
TNodePtr Logic(bool isAnd, TNodePtr a, TNodePtr b) { return std::make_unique<TLogic>(isAnd, std::move(a), std::move(b)); }
TNodePtr Not(TNodePtr a) { return std::make_unique<TNot>(std::move(a)); }
TNodePtr Iif(TNodePtr c, TNodePtr a, TNodePtr b) {
  return std::make_unique<TIif>(std::move(c), std::move(a), std::move(b));
}

// Returns a pointer into kFunctions itself, which Call relies on to find the entry again.
const TFunctionSig* FindFunction(const QString& upperName) {
  for (const TFnDef& f : kFunctions)
    if (upperName == QLatin1String(f.sig.name)) return &f.sig;
  return nullptr;
}

// The entry is found by address identity, so fn must be a signature that FindFunction returned;
// any other signature throws TKvError.
TNodePtr Call(const TFunctionSig& fn, TArgs args, const unsigned char* caseTable) {
  const TFnDef* def = nullptr;
  for (const TFnDef& f : kFunctions)
    if (&f.sig == &fn) def = &f;
  if (!def) throw TKvError(QStringLiteral("Неизвестная функция ") + QString::fromLatin1(fn.name));
  auto call = std::make_unique<TCall>(fn.result, std::move(args), caseTable);
  call->strFn = def->str;
  call->numFn = def->num;
  call->dateFn = def->date;
  call->logFn = def->log;
  return call;
}

}  // namespace Nodes
}  // namespace Xb

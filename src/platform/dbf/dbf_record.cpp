/*
 * Reads the values of one record in place from its bytes, using the header's field layout, and
 * converts between the stored text of numbers and dates and their values. TDbfRecord never owns
 * the bytes: Point aims it at a record buffer, and every accessor reads at data_ plus the field's
 * offset, so a view from FieldBytes lasts only as long as that buffer. With no buffer pointed at,
 * each accessor returns the empty value of its kind. The free functions are the text codecs:
 * ParseNumberText and ParseDateText read stored text, and NumberText and DateText write it, with
 * NumberText taking an integer path to the same bytes NumberTextByPrintf gives.
 */
#include "platform/dbf/dbf_record.h"

#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>

namespace Dbf {

// Folds the stored field types into the three typed kinds expressions use; every other type, memo
// included, reads as Char.
Xb::TType TDbfRecord::TypeOf(TFieldType t) {
  switch (t) {
    case TFieldType::Num:
    case TFieldType::Float:
    case TFieldType::Integer:
    case TFieldType::Double:
    case TFieldType::Currency:
      return Xb::TType::Num;
    case TFieldType::Date:
    case TFieldType::DateTime:
      return Xb::TType::Date;
    case TFieldType::Logical:
      return Xb::TType::Bool;
    default:
      return Xb::TType::Char;
  }
}

Xb::TType TDbfRecord::FieldType(int index) const {
  if (index < 0 || index >= h_->fields.size()) return Xb::TType::Char;
  return TypeOf(h_->fields[index].def.type);
}

// Out of range, or with no record pointed at, returns the empty value of the field's kind: an
// unknown index counts as Char and yields empty bytes, while a known Char field yields width
// blanks.
Xb::TValue TDbfRecord::FieldValue(int index) const {
  if (index < 0 || index >= h_->fields.size() || !data_) {
    switch (FieldType(index)) {
      case Xb::TType::Num: return Xb::TValue::Num(0);
      case Xb::TType::Date: return Xb::TValue::Date(0);
      case Xb::TType::Bool: return Xb::TValue::Bool(false);
      default: return Xb::TValue::Char(index >= 0 && index < h_->fields.size() ? QByteArray(h_->fields[index].def.width, ' ') : QByteArray());
    }
  }
  switch (FieldType(index)) {
    case Xb::TType::Num: return Xb::TValue::Num(Number(index));
    case Xb::TType::Date: return Xb::TValue::Date(JulianDay(index));
    case Xb::TType::Bool: return Xb::TValue::Bool(Logical(index));
    default: break;
  }
  const TFieldLayout& f = h_->fields[index];
  // A memo's value is its content read from the memo file, not the block pointer stored in the
  // record.
  if (f.def.type == TFieldType::Memo) return Xb::TValue::Char(Raw(index));
  return Xb::TValue::Char(QByteArray(data_ + f.offset, f.def.width));
}

// Gives a view straight into the record buffer, without copying, and only for fixed-width text
// fields; memo and typed fields return false so the caller falls back to FieldValue.
bool TDbfRecord::FieldBytes(int index, QByteArrayView& bytes) const {
  if (index < 0 || index >= h_->fields.size() || !data_ || FieldType(index) != Xb::TType::Char) return false;
  const TFieldLayout& f = h_->fields[index];
  if (f.def.type == TFieldType::Memo) return false;
  bytes = QByteArrayView(data_ + f.offset, f.def.width);
  return true;
}

QByteArray TDbfRecord::Raw(int index) const {
  if (!data_) return {};
  const TFieldLayout& f = h_->fields[index];
  if (f.def.type == TFieldType::Memo) {
    const quint32 block = MemoBlock(index);
    // Block 0 means no memo, and with no memo file the content also reads as empty.
    return memo_ && block ? memo_->Read(block) : QByteArray();
  }
  return QByteArray(data_ + f.offset, f.def.width);
}

quint32 TDbfRecord::MemoBlock(int index) const {
  const TFieldLayout& f = h_->fields[index];
  return ParseMemoPointer(data_ + f.offset, f.def.width);
}

// Text fields count as empty when every byte is a blank or NUL; a memo is empty when it has no
// block, there is no memo file, or its content is empty.
bool TDbfRecord::IsEmpty(int index) const {
  if (!data_) return true;
  const TFieldLayout& f = h_->fields[index];
  const char* p = data_ + f.offset;
  switch (f.def.type) {
    case TFieldType::Memo: {
      const quint32 block = MemoBlock(index);
      return block == 0 || !memo_ || memo_->Read(block).isEmpty();
    }
    case TFieldType::Integer:
    case TFieldType::Double:
    case TFieldType::Currency:
    case TFieldType::DateTime:
      return false;  // binary: always a value
    default:
      for (int i = 0; i < f.def.width; ++i)
        if (p[i] != ' ' && p[i] != '\0') return false;
      return true;
  }
}

double TDbfRecord::Number(int index) const {
  if (!data_) return 0;
  const TFieldLayout& f = h_->fields[index];
  const char* p = data_ + f.offset;
  switch (f.def.type) {
    // Binary fields are copied in host byte order; a width too small for the type reads as 0
    // rather than reading past the field.
    case TFieldType::Integer: {
      if (f.def.width < 4) return 0;
      qint32 v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case TFieldType::Double: {
      if (f.def.width < 8) return 0;
      double v;
      std::memcpy(&v, p, 8);
      return std::isfinite(v) ? v : 0;
    }
    case TFieldType::Currency: {
      if (f.def.width < 8) return 0;
      qint64 v;
      std::memcpy(&v, p, 8);
      // Currency holds the amount times 10000 as a 64-bit integer: a stored 123450 reads as
      // 12.345.
      return double(v) / 10000.0;
    }
    default:
      return ParseNumberText(p, f.def.width);
  }
}

qint64 TDbfRecord::JulianDay(int index) const {
  if (!data_) return 0;
  const TFieldLayout& f = h_->fields[index];
  const char* p = data_ + f.offset;
  // A DateTime keeps its Julian day in the first 4 bytes; the other 4 are not read, and a day of 0
  // or below reads as empty.
  if (f.def.type == TFieldType::DateTime) {
    if (f.def.width < 8) return 0;
    qint32 jd;
    std::memcpy(&jd, p, 4);
    return jd > 0 ? jd : 0;
  }
  if (f.def.width < 8) return 0;
  return ParseDateText(p);
}

bool TDbfRecord::Logical(int index) const {
  if (!data_) return false;
  const char c = data_[h_->fields[index].offset];
  // Only T, t, Y or y read as true; a blank, '?' or any other byte reads as false.
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

double ParseNumberText(const char* p, int width, bool* ok) {
  // Leading blanks, an optional sign, digits with one '.' (',' accepted),
  // trailing blanks. Anything else is unreadable.
  char buf[64];
  int n = 0;
  int i = 0;
  while (i < width && (p[i] == ' ' || p[i] == '\0')) ++i;
  if (i == width) {
    if (ok) *ok = true;
    return 0;
  }
  bool digits = false, dot = false;
  // At most one sign, and only before the digits.
  if (p[i] == '-' || p[i] == '+') buf[n++] = p[i++];
  // The n < 60 cap leaves room in buf for the terminator; a longer run of digits stops the loop
  // and then fails the trailing check below.
  for (; i < width && n < 60; ++i) {
    const char c = p[i];
    if (c >= '0' && c <= '9') {
      buf[n++] = c;
      digits = true;
    } else if ((c == '.' || c == ',') && !dot) {
      buf[n++] = '.';
      dot = true;
    } else {
      break;
    }
  }
  // Anything but blanks after the number, such as a second point or a letter, makes the whole
  // field unreadable.
  for (; i < width; ++i)
    if (p[i] != ' ' && p[i] != '\0') {
      if (ok) *ok = false;
      return 0;
    }
  // A bare sign or point has no digits and is unreadable.
  if (!digits) {
    if (ok) *ok = false;
    return 0;
  }
  buf[n] = 0;
  // Up to 15 digits the digits make an exact integer and a power of ten up
  // to 1e15 is exact: one division rounds as strtod does, without its
  // cost (every numeric field read comes here).
  const int signs = (buf[0] == '-' || buf[0] == '+') ? 1 : 0;
  // Counts digits only. For " -12.50" buf is "-12.50", and six characters less sign and point
  // gives 4, so m = 1250, decimals = 2 and the result is -12.5.
  if (n - signs - (dot ? 1 : 0) <= 15) {
    qint64 m = 0;
    int decimals = 0;
    bool after = false;
    for (int k = signs; k < n; ++k) {
      if (buf[k] == '.') {
        after = true;
        continue;
      }
      m = m * 10 + (buf[k] - '0');
      if (after) ++decimals;
    }
    static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = double(m) / kTens[decimals];
    if (ok) *ok = true;
    return buf[0] == '-' ? -v : v;
  }
  // More than 15 digits go through strtod; an overflow to infinity reads as 0 with ok false.
  const double v = std::strtod(buf, nullptr);
  if (ok) *ok = std::isfinite(v);
  return std::isfinite(v) ? v : 0;
}

// Reads exactly eight bytes. Any non-digit, blanks included, gives 0, as does a month or day QDate
// rejects or a year of 0.
qint64 ParseDateText(const char* p) {
  int v[3] = {0, 0, 0};
  const int len[3] = {4, 2, 2};
  int at = 0;
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < len[k]; ++j, ++at) {
      const char c = p[at];
      if (c < '0' || c > '9') return 0;
      v[k] = v[k] * 10 + (c - '0');
    }
  }
  const QDate d(v[0], v[1], v[2]);
  return d.isValid() && v[0] >= 1 ? d.toJulianDay() : 0;
}

QByteArray DateText(qint64 jd) {
  if (jd == 0) return QByteArray(8, ' ');
  const QDate d = QDate::fromJulianDay(jd);
  // Years are kept to 1..9999 so the four-digit year always fills the 8 bytes exactly.
  if (!d.isValid() || d.year() < 1 || d.year() > 9999) return QByteArray(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
  return QByteArray(buf, 8);
}

namespace {

// n / 10^decimals in fixed notation, as "%.*f" writes it: a '-' when
// negative, at least one digit before the point. Returns the length.
int FixedText(qint64 n, int decimals, char* out) {
  char digits[32];
  int k = 0;
  // Negating in unsigned arithmetic keeps even the most negative qint64 representable.
  quint64 u = n < 0 ? quint64(0) - quint64(n) : quint64(n);
  do {
    digits[k++] = char('0' + u % 10);
    u /= 10;
  } while (u);
  while (k <= decimals) digits[k++] = '0';
  int len = 0;
  if (n < 0) out[len++] = '-';
  while (k > decimals) out[len++] = digits[--k];
  if (decimals > 0) {
    out[len++] = '.';
    while (k > 0) out[len++] = digits[--k];
  }
  return len;
}

}  // namespace

namespace {

// v times 10^decimals, rounded half away from zero as the decimal text
// says (2.675 -> 2.68): the product is lifted over the error of its last
// bits, and no further (123456789012.25 stays .25). False when too large
// to round.
bool Scaled(double v, int decimals, double* scaled, double* p) {
  *p = std::pow(10.0, decimals);
  *scaled = v * *p;
  // Also rejects NaN, since the comparison is false for it; at 1e17 and above a double has no
  // fractional bits left to round.
  if (!(std::fabs(*scaled) < 1e17)) return false;
  *scaled += std::copysign(std::fabs(*scaled) * 4 * std::numeric_limits<double>::epsilon(), *scaled);
  *scaled = std::round(*scaled);
  // Turns -0 into +0, so -0.001 at 2 decimals writes 0.00 rather than -0.00.
  if (*scaled == 0) *scaled = 0;
  return true;
}

QByteArray RightAligned(const char* text, int len, int width) {
  if (len > width) return {};
  return QByteArray(width - len, ' ') + QByteArray(text, len);
}

}  // namespace

QByteArray NumberText(double v, int width, int decimals) {
  if (!std::isfinite(v)) return {};
  double scaled = 0, p = 1;
  // Every record of a pack posts numbers: below 2^52 the quotient printed
  // to `decimals` places gives back the digits of `scaled` exactly, so
  // they are written directly (printf's float path cost more than the post).
  if (decimals >= 0 && decimals <= 15 && Scaled(v, decimals, &scaled, &p) && std::fabs(scaled) < 4503599627370496.0) {
    char buf[32];
    return RightAligned(buf, FixedText(qint64(scaled), decimals, buf), width);
  }
  return NumberTextByPrintf(v, width, decimals);
}

QByteArray NumberTextByPrintf(double v, int width, int decimals) {
  if (!std::isfinite(v)) return {};
  char buf[400];
  double scaled = 0, p = 1;
  // Printing the already rounded quotient keeps printf from settling ties on its own binary value;
  // only a value too large to scale is printed as it is.
  if (Scaled(v, decimals, &scaled, &p))
    std::snprintf(buf, sizeof buf, "%.*f", decimals, scaled / p);
  else
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  // A text wider than the field comes back from RightAligned as an empty QByteArray.
  return RightAligned(buf, int(std::strlen(buf)), width);
}

}  // namespace Dbf

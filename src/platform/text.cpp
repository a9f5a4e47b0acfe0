/*
 * Converts between UTF-16 and two single-byte code pages. Each page has a 128-entry table of
 * upper-half characters and a reverse map from code unit to byte, built on first use. A character
 * a page lacks becomes a look-alike or kReplacement, so each UTF-16 unit yields exactly one byte.
 * Case mapping covers ASCII and basic Cyrillic, both for QString and, through 256-byte tables for
 * each page, for encoded bytes. LooksLikeDosText decides from byte counts whether a text is
 * DOS-encoded.
 */
#include "platform/text.h"

#include <array>

namespace Text {
namespace {
#include "platform/code_page_tables.inc"

const char16_t* High(TCodePage cp) { return cp == TCodePage::Cp866 ? kCp866High : kCp1251High; }

// Reverse maps for the upper half: UTF-16 code unit -> byte, 0 = none.
struct TReverse {
  // Every stored byte is 0x80 or above, so 0 can only mean "no mapping"; characters below 0x80 are
  // handled before any lookup.
  std::array<unsigned char, 0x10000> byte{};
  explicit TReverse(const char16_t* high) {
    for (int i = 0; i < 128; ++i) byte[high[i]] = static_cast<unsigned char>(0x80 + i);
  }
};

const TReverse& Reverse(TCodePage cp) {
  // Built once on first use; C++ makes this static initialisation thread-safe.
  static const TReverse oem(kCp866High), ansi(kCp1251High);
  return cp == TCodePage::Cp866 ? oem : ansi;
}

// Look-alikes for characters that a code page lacks. Tried only after the
// code page itself failed, so cp1251 keeps its own « » and dashes.
char Substitute(char16_t c) {
  switch (c) {
    case 0x00AB: case 0x00BB: case 0x201C: case 0x201D: case 0x201E: case 0x201F:
    case 0x2033:
      return '"';
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
      return '\'';
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015:
    case 0x2212:
      return '-';
    case 0x00A0: case 0x2002: case 0x2003: case 0x2009: case 0x202F:
      return ' ';
    case 0x2022: case 0x00B7:
      return '*';
    default:
      return kReplacement;
  }
}
}  // namespace

bool Representable(QChar c, TCodePage cp) {
  const char16_t u = c.unicode();
  // ASCII is representable in both pages.
  return u < 0x80 || Reverse(cp).byte[u] != 0;
}

QByteArray Encode(const QString& text, TCodePage cp) {
  QByteArray out;
  // EncodeInto writes exactly text.size() bytes, so sizing the array to the text fills it
  // completely.
  out.resize(text.size());
  EncodeInto(text, cp, out.data());
  return out;
}

// Works like EncodeInto but applies map to each character first, so for example upper-cased text
// is encoded without an intermediate string; dst must hold text.size() bytes.
void EncodeMappedInto(QStringView text, TCodePage cp, char* dst, QChar (*map)(QChar)) {
  const auto& rev = Reverse(cp).byte;
  for (QChar ch : text) {
    const char16_t u = map(ch).unicode();
    if (u < 0x80) {
      *dst++ = static_cast<char>(u);
    } else if (unsigned char b = rev[u]) {
      *dst++ = static_cast<char>(b);
    } else {
      *dst++ = Substitute(u);
    }
  }
}

void EncodeInto(QStringView text, TCodePage cp, char* dst) {
  const auto& rev = Reverse(cp).byte;
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u < 0x80) {
      *dst++ = static_cast<char>(u);
    } else if (unsigned char b = rev[u]) {
      *dst++ = static_cast<char>(b);
    } else {
      *dst++ = Substitute(u);
    }
  }
}

QString Decode(const char* bytes, int size, TCodePage cp) {
  const char16_t* high = High(cp);
  // Each byte gives one character: below 0x80 it is unchanged, above it goes through the page's
  // table.
  QString out(size, Qt::Uninitialized);
  QChar* dst = out.data();
  for (int i = 0; i < size; ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    dst[i] = QChar(b < 0x80 ? char16_t(b) : high[b - 0x80]);
  }
  return out;
}

QString Decode(const QByteArray& bytes, TCodePage cp) {
  return Decode(bytes.constData(), int(bytes.size()), cp);
}

namespace {
// Goes from byte to character to byte: a character the target page lacks becomes its look-alike or
// kReplacement. ASCII bytes are left as they are.
QByteArray Recode(const QByteArray& in, TCodePage from, TCodePage to) {
  const char16_t* high = High(from);
  const auto& rev = Reverse(to).byte;
  QByteArray out(in);
  for (char& c : out) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) continue;
    const char16_t u = high[b - 0x80];
    const unsigned char t = rev[u];
    c = t ? static_cast<char>(t) : Substitute(u);
  }
  return out;
}
}  // namespace

QByteArray OemToAnsi(const QByteArray& oem) { return Recode(oem, TCodePage::Cp866, TCodePage::Cp1251); }
QByteArray AnsiToOem(const QByteArray& ansi) { return Recode(ansi, TCodePage::Cp1251, TCodePage::Cp866); }

QChar Upper(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 'a' && u <= 'z') return QChar(char16_t(u - 32));
  if (u >= 0x0430 && u <= 0x044F) return QChar(char16_t(u - 0x20));  // а..я
  if (u >= 0x0450 && u <= 0x045F) return QChar(char16_t(u - 0x50));  // ѐ..џ, ё among them
  return c;
}

QChar Lower(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 'A' && u <= 'Z') return QChar(char16_t(u + 32));
  if (u >= 0x0410 && u <= 0x042F) return QChar(char16_t(u + 0x20));
  // The inverse of Upper's 0x0450 range.
  if (u >= 0x0400 && u <= 0x040F) return QChar(char16_t(u + 0x50));
  return c;
}

namespace {
// A text with nothing to change is handed back as it is, without a copy.
QString MapCase(const QString& s, QChar (*map)(QChar)) {
  qsizetype i = 0;
  while (i < s.size() && map(s[i]) == s[i]) ++i;
  if (i == s.size()) return s;
  QString r(s);
  QChar* c = r.data();
  for (; i < r.size(); ++i) c[i] = map(c[i]);
  return r;
}
}  // namespace

QString Upper(const QString& s) { return MapCase(s, static_cast<QChar (*)(QChar)>(&Upper)); }

QString Lower(const QString& s) { return MapCase(s, static_cast<QChar (*)(QChar)>(&Lower)); }

namespace {
// A byte whose case partner is missing from the page maps to itself, so each table covers all 256
// bytes.
struct TCaseTables {
  std::array<unsigned char, 256> upper{}, lower{};
  explicit TCaseTables(TCodePage cp) {
    const auto& rev = Reverse(cp).byte;
    const char16_t* high = High(cp);
    auto map = [&](unsigned char b, QChar (*fn)(QChar)) {
      const char16_t u = b < 0x80 ? char16_t(b) : high[b - 0x80];
      const char16_t m = fn(QChar(u)).unicode();
      if (m == u) return b;
      if (m < 0x80) return static_cast<unsigned char>(m);
      return rev[m] ? rev[m] : b;
    };
    for (int i = 0; i < 256; ++i) {
      upper[i] = map(static_cast<unsigned char>(i), static_cast<QChar (*)(QChar)>(&Upper));
      lower[i] = map(static_cast<unsigned char>(i), static_cast<QChar (*)(QChar)>(&Lower));
    }
  }
};

const TCaseTables& CaseTables(TCodePage cp) {
  static const TCaseTables oem(TCodePage::Cp866), ansi(TCodePage::Cp1251);
  return cp == TCodePage::Cp866 ? oem : ansi;
}

QByteArray MapBytes(const QByteArray& in, const unsigned char* table) {
  QByteArray out(in);
  for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  return out;
}
}  // namespace

// Pointers into static tables that stay valid for the program's life; index them with an unsigned
// byte.
const unsigned char* UpperTable(TCodePage cp) { return CaseTables(cp).upper.data(); }
const unsigned char* LowerTable(TCodePage cp) { return CaseTables(cp).lower.data(); }
QByteArray UpperBytes(const QByteArray& bytes, TCodePage cp) { return MapBytes(bytes, UpperTable(cp)); }
QByteArray LowerBytes(const QByteArray& bytes, TCodePage cp) { return MapBytes(bytes, LowerTable(cp)); }

// Counts three byte ranges: a over 128..175 and 224..239, w over 192..255, g over 176..223. More a
// than w answers true and fewer g than w answers false; otherwise the answer is true only if a
// single byte value makes up more than half of g. Example: ten bytes in 128..175 and four bytes of
// 200 give a=10, w=4, so the answer is true.
bool LooksLikeDosText(const QByteArray& bytes) {
  long a = 0, w = 0, g = 0;
  std::array<long, 256> perByte{};
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if ((b >= 128 && b <= 175) || (b >= 224 && b <= 239)) ++a;
    if (b >= 192) ++w;
    if (b >= 176 && b <= 223) {
      ++g;
      ++perByte[b];
    }
  }
  if (a > w) return true;
  if (g < w) return false;
  // Pseudo-graphics dominate: a DOS text when one box character stands out.
  for (int b = 176; b <= 223; ++b)
    if (perByte[b] * 2 > g) return true;
  return false;
}

}  // namespace Text

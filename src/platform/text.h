#pragma once
// The one place where text crosses a code-page boundary. Tables and text
// exchange files hold cp866 ("OEM", "DOS"); KVARIS.INI and XML files hold
// cp1251 ("ANSI", "Windows"). Inside the program text is QString.
#include <QByteArray>
#include <QString>

namespace Text {

enum class TCodePage { Cp866, Cp1251 };

// A character that the target code page cannot hold becomes a look-alike
// from this fixed list (quotes, dashes, spaces …) or else this character.
inline constexpr char kReplacement = '?';

QByteArray Encode(const QString& text, TCodePage cp);
// The same into `out`, which holds text.size() bytes.
void EncodeInto(QStringView text, TCodePage cp, char* out);
// The same with each character mapped first (Upper or Lower below).
void EncodeMappedInto(QStringView text, TCodePage cp, char* out, QChar (*map)(QChar));
QString Decode(const QByteArray& bytes, TCodePage cp);
QString Decode(const char* bytes, int size, TCodePage cp);

inline QByteArray ToOem(const QString& s) { return Encode(s, TCodePage::Cp866); }
inline QString FromOem(const QByteArray& b) { return Decode(b, TCodePage::Cp866); }
inline QByteArray ToAnsi(const QString& s) { return Encode(s, TCodePage::Cp1251); }
inline QString FromAnsi(const QByteArray& b) { return Decode(b, TCodePage::Cp1251); }

// Byte-level recoding, length preserved (each byte maps to one byte).
QByteArray OemToAnsi(const QByteArray& oem);
QByteArray AnsiToOem(const QByteArray& ansi);

// Does the code page hold this character?
bool Representable(QChar c, TCodePage cp);

// Cyrillic-aware case mapping, Ё/ё included; Latin as usual; other
// characters unchanged. Length is always preserved.
QChar Upper(QChar c);
QChar Lower(QChar c);
QString Upper(const QString& s);
QString Lower(const QString& s);

// The same case mapping for text held in a code page, byte by byte: a
// table of 256 bytes per direction. A byte whose other case the code page
// lacks stays as it is, so the length never changes.
const unsigned char* UpperTable(TCodePage cp);
const unsigned char* LowerTable(TCodePage cp);
QByteArray UpperBytes(const QByteArray& bytes, TCodePage cp);
QByteArray LowerBytes(const QByteArray& bytes, TCodePage cp);

// Decides whether a buffer of Cyrillic text is DOS (cp866) rather than
// Windows (cp1251), by counting letter bytes of either code page.
bool LooksLikeDosText(const QByteArray& bytes);

}  // namespace Text

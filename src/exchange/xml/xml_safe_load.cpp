/*
 * Loads an XML file from outside into a pugixml DOM that holds windows-1251 bytes and is parsed in
 * place in the caller's buffer. LoadBuffer drops a UTF-8 byte order mark, checks the declared
 * encoding and recodes UTF-8. It then scans the raw bytes for bad references and control
 * characters and parses without resolving escapes. After the parse it refuses a doctype, a fault
 * found by the scan, a missing root or a nesting past the limit, and leaves the DOM empty on every
 * false return. Load only reads the file and hands the bytes to LoadBuffer; DecodeText and
 * Unescape later turn DOM texts into QString and resolve the references the parser left.
 */
#include "exchange/xml/xml_safe_load.h"

#include <QFile>
#include <QRegularExpression>
#include <cctype>
#include <cstring>

#include "platform/system_error.h"
#include "platform/text.h"

namespace {

// The encoding named by the declaration, lower case; empty when none.
QString DeclaredEncoding(const QByteArray& buffer) {
  // Only a declaration at the very start is read; a file without one gives an empty result, which
  // LoadBuffer takes as windows-1251.
  if (!buffer.startsWith("<?xml")) return QString();
  const qsizetype end = buffer.indexOf("?>");
  // The declaration must close within the first 512 bytes, so a file with no "?>" near its start
  // is not searched to its end. Example: for <?xml version="1.0" encoding="UTF-8"?> end is 36, and
  // the match gives "utf-8".
  if (end < 0 || end > 512) return QString();
  static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
  // Latin-1 maps each byte to one character, so the bytes before "?>" are matched as they are,
  // whatever the file's encoding.
  const auto m = re.match(QString::fromLatin1(buffer.left(end)));
  return m.hasMatch() ? m.captured(1).trimmed().toLower() : QString();
}

// Depth of the deepest element, counted without recursion.
int DepthOf(const pugi::xml_document& dom, int limit) {
  // depth is the level of n below the document, 0 for its top-level nodes, and only elements raise
  // deepest, to depth + 1. Example: <a><b/></a> gives 1 at a and 2 at b; the climb from b then
  // reaches the document and returns 2.
  int depth = 0, deepest = 0;
  pugi::xml_node n = dom.first_child();
  while (n) {
    if (n.type() == pugi::node_element) deepest = std::max(deepest, depth + 1);
    // Stops as soon as the limit is passed, so a very deep file is not walked to its bottom; the
    // caller only compares the result with the limit.
    if (deepest > limit) return deepest;
    if (n.first_child()) {
      n = n.first_child();
      ++depth;
      continue;
    }
    // A node with no child and no next sibling climbs until an ancestor has a next sibling;
    // reaching the document node means the whole tree has been seen.
    while (n && !n.next_sibling()) {
      n = n.parent();
      --depth;
      if (!n || n.type() == pugi::node_document) return deepest;
    }
    if (n) n = n.next_sibling();
  }
  return deepest;
}

// The parser's reason in the user's language.
QString ParseStatusText(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_out_of_memory: return QStringLiteral("недостаточно памяти");
    case pugi::status_unrecognized_tag: return QStringLiteral("неизвестная разметка");
    case pugi::status_bad_pi: return QStringLiteral("ошибка в инструкции обработки или объявлении XML");
    case pugi::status_bad_comment: return QStringLiteral("ошибка в комментарии");
    case pugi::status_bad_cdata: return QStringLiteral("ошибка в разделе CDATA");
    case pugi::status_bad_doctype: return QStringLiteral("ошибка в объявлении типа документа");
    case pugi::status_bad_pcdata: return QStringLiteral("ошибка в тексте элемента");
    case pugi::status_bad_start_element: return QStringLiteral("ошибка в открывающем теге");
    case pugi::status_bad_attribute: return QStringLiteral("ошибка в атрибуте");
    case pugi::status_bad_end_element: return QStringLiteral("ошибка в закрывающем теге");
    case pugi::status_end_element_mismatch: return QStringLiteral("закрывающий тег не соответствует открывающему");
    case pugi::status_no_document_element: return QStringLiteral("нет корневого элемента");
    default: return QStringLiteral("файл не является правильным XML");
  }
}

// A character XML allows in a document.
bool IsXmlChar(uint c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// What the parser lets through unchecked (it keeps references as they are
// written): every reference must be one of the five predefined entities
// or name a character XML allows, and no control character may stand in
// the text. Comments, CDATA sections and instructions are passed over.
// Returns the offset of the first fault, -1 when there is none.
qsizetype BadReferenceOrChar(const QByteArray& b, QString& what) {
  const qsizetype n = b.size();
  const char* p = b.constData();
  // Gives the index just past the end marker, or n when the marker is missing, so an unclosed
  // comment, section or instruction ends the scan.
  auto skipTo = [&](qsizetype from, const char* end) {
    const qsizetype at = b.indexOf(end, from);
    return at < 0 ? n : at + qsizetype(std::strlen(end));
  };
  for (qsizetype i = 0; i < n; ++i) {
    const uchar c = uchar(p[i]);
    // Tested before the markup test, so a control byte is refused in tags and attribute values
    // too; the bytes inside comments, CDATA and instructions are jumped over unseen.
    if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) {
      what = QStringLiteral("недопустимый символ с кодом %1").arg(c);
      return i;
    }
    if (c == '<') {
      // Setting i one before the end lets the loop's ++i land just past the marker.
      if (b.mid(i, 4) == "<!--") i = skipTo(i + 4, "-->") - 1;
      else if (b.mid(i, 9) == "<![CDATA[") i = skipTo(i + 9, "]]>") - 1;
      else if (b.mid(i, 2) == "<?") i = skipTo(i + 2, "?>") - 1;
      continue;
    }
    if (c != '&') continue;
    qsizetype semi = i + 1;
    while (semi < n && semi - i <= 16 && p[semi] != ';') ++semi;
    const QByteArray name = semi < n && p[semi] == ';' ? b.mid(i + 1, semi - i - 1) : QByteArray();
    bool ok = false;
    if (name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos") {
      ok = true;
    } else if (name.startsWith('#') && name.size() > 1) {
      // Only a lowercase x marks hex, so "&#X41;" fails the digit test and is refused. Example:
      // "&#x1F600;" has hex digits 1F600, which IsXmlChar allows; "&#0;" gives code 0 and fails.
      const bool hex = name[1] == 'x';
      const QByteArray digits = name.mid(hex ? 2 : 1);
      bool all = !digits.isEmpty();
      for (char d : digits) all = all && (hex ? std::isxdigit(uchar(d)) : std::isdigit(uchar(d)));
      // At most 8 digits keep the number small enough for the range check; a longer run gives code
      // 0, which fails.
      const qulonglong code = all && digits.size() <= 8 ? digits.toULongLong(&all, hex ? 16 : 10) : 0;
      ok = all && IsXmlChar(uint(code)) && code <= 0x10FFFF;
    }
    if (!ok) {
      what = name.isEmpty() ? QStringLiteral("знак & вне ссылки")
                            : QStringLiteral("недопустимая ссылка &%1;").arg(QString::fromLatin1(name.left(16)));
      return i;
    }
    // Resumes after the ';', so the reference's name is not scanned again.
    i = semi;
  }
  return -1;
}

}  // namespace

namespace XmlSafeLoad {

// On a read error the buffer may hold part of the file, but false is returned before anything is
// parsed.
bool Load(const QString& path, QByteArray& buffer, pugi::xml_document& dom, int maxDepth, QString& reason) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    reason = SysError::OfDevice(f);
    return false;
  }
  buffer = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    reason = SysError::OfDevice(f);
    return false;
  }
  return LoadBuffer(buffer, dom, maxDepth, reason);
}

bool LoadBuffer(QByteArray& buffer, pugi::xml_document& dom, int maxDepth, QString& reason) {
  // Cleared first, so every false return below leaves dom empty, whatever it held before.
  dom.reset();
  bool utf8 = false;
  // The byte order mark is dropped so the declaration test sees "<?xml" at the very start.
  if (buffer.startsWith("\xEF\xBB\xBF")) {
    buffer.remove(0, 3);
    utf8 = true;
  }
  const QString enc = DeclaredEncoding(buffer);
  // A missing encoding counts as windows-1251, as do the two names tested; a byte order mark is
  // still recoded from UTF-8 even under a windows-1251 declaration.
  if (enc == QLatin1String("utf-8") || enc == QLatin1String("utf8")) {
    utf8 = true;
  } else if (!enc.isEmpty() && enc != QLatin1String("windows-1251") && enc != QLatin1String("cp1251")) {
    reason = QStringLiteral("Неподдерживаемая кодировка файла: ") + enc;
    return false;
  }
  // The DOM holds windows-1251 bytes; a UTF-8 file is recoded once.
  if (utf8) buffer = Text::ToAnsi(QString::fromUtf8(buffer));
  // Tested after recoding, so a file holding only a byte order mark counts as empty.
  if (buffer.isEmpty()) {
    reason = QStringLiteral("Файл пуст");
    return false;
  }
  // Looked for before the parser writes into the buffer, said after its
  // own refusals (a DTD is named as such).
  QString what;
  // The buffer still holds the file's bytes here. A fault found is reported only after the parse
  // and the doctype test, so their reasons come first.
  const qsizetype bad = BadReferenceOrChar(buffer, what);
  // No escapes: references are resolved when a text is read, so that a
  // character reference becomes the character, not UTF-8 bytes.
  const unsigned flags = pugi::parse_cdata | pugi::parse_eol | pugi::parse_embed_pcdata | pugi::parse_doctype |
                         pugi::parse_declaration;
  // encoding_utf8 keeps pugixml from converting, so the windows-1251 bytes reach the nodes as they
  // are; the nodes point into buffer.
  const pugi::xml_parse_result r =
      dom.load_buffer_inplace(buffer.data(), size_t(buffer.size()), flags, pugi::encoding_utf8);
  if (!r) {
    // r.offset counts bytes of the buffer after the mark was dropped and any recoding, so for a
    // UTF-8 file it need not match the position in the file.
    reason = QStringLiteral("Ошибка разбора XML в позиции %1: %2").arg(r.offset).arg(ParseStatusText(r.status));
    dom.reset();
    return false;
  }
  // A doctype can only stand among the document's own children, so only that one level is
  // searched.
  for (pugi::xml_node n = dom.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_doctype) {
      reason = QStringLiteral("Объявление типа документа (DTD) и сущности в файле не допускаются");
      dom.reset();
      return false;
    }
  }
  if (bad >= 0) {
    reason = QStringLiteral("Файл не является правильным XML: %1 в позиции %2").arg(what).arg(bad);
    dom.reset();
    return false;
  }
  if (!dom.document_element()) {
    reason = QStringLiteral("В файле нет корневого элемента");
    dom.reset();
    return false;
  }
  // Example: with maxDepth 2, <a><b><c/></b></a> gives 3 and is refused.
  if (DepthOf(dom, maxDepth) > maxDepth) {
    reason = QStringLiteral("Вложенность элементов больше %1").arg(maxDepth);
    dom.reset();
    return false;
  }
  return true;
}

QString DecodeText(const char* bytes, bool unescape) {
  // DOM texts are NUL-ended windows-1251 bytes, so strlen gives their length.
  const QString s = Text::Decode(bytes, int(std::strlen(bytes)), Text::TCodePage::Cp1251);
  // Unescape runs only when asked and when an '&' is present, so a plain text gets no second pass.
  return unescape && s.contains(QLatin1Char('&')) ? Unescape(s) : s;
}

QString Unescape(const QString& text) {
  QString out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != QLatin1Char('&')) {
      out += c;
      continue;
    }
    // The ';' must be within 12 characters of the '&', so a stray '&' does not pull in a long
    // stretch of text.
    const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
    if (semi < 0 || semi - i > 12) {
      out += c;
      continue;
    }
    const QString name = text.mid(i + 1, semi - i - 1);
    QString value;
    if (name == QLatin1String("lt")) value = QStringLiteral("<");
    else if (name == QLatin1String("gt")) value = QStringLiteral(">");
    else if (name == QLatin1String("amp")) value = QStringLiteral("&");
    else if (name == QLatin1String("quot")) value = QStringLiteral("\"");
    else if (name == QLatin1String("apos")) value = QStringLiteral("'");
    else if (name.startsWith(QLatin1Char('#'))) {
      bool ok = false;
      // Either case of x marks hex here. toUInt fails on an empty or non-digit name and leaves ok
      // false.
      const uint code = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
                            ? name.mid(2).toUInt(&ok, 16)
                            : name.mid(1).toUInt(&ok, 10);
      // Zero, values past U+10FFFF and surrogate halves stay unresolved. Example: "&#233;" gives
      // U+00E9, and "&#x1F600;" becomes a surrogate pair of two QChar.
      if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
        const char32_t cp = code;
        value = QString::fromUcs4(&cp, 1);
      }
    }
    // Only the '&' is emitted and i is not moved, so the rest of an unknown reference is copied
    // character by character.
    if (value.isEmpty()) {
      out += c;  // an unknown entity stays as it was written
      continue;
    }
    out += value;
    // Jumps to the ';'; the loop's ++i then moves past it.
    i = semi;
  }
  return out;
}

}  // namespace XmlSafeLoad

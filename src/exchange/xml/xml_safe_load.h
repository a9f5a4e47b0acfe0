#pragma once
// Loading an XML file that comes from outside. The file is read once into a
// buffer and parsed in place, so the memory is the file and its nodes.
// Refused: a document type declaration (so no DTD, no external or internal
// entities, no entity expansion), a nesting deeper than the limit, an
// encoding other than windows-1251 and UTF-8 (which is recoded), and
// anything that is not well-formed. Texts keep their references; DecodeText
// resolves the five predefined entities and character references only.
#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

namespace XmlSafeLoad {

// `buffer` must outlive `dom`. On failure `reason` says why.
bool Load(const QString& path, QByteArray& buffer, pugi::xml_document& dom, int maxDepth, QString& reason);
bool LoadBuffer(QByteArray& buffer, pugi::xml_document& dom, int maxDepth, QString& reason);

// A windows-1251 text of the DOM as QString; with `unescape` the
// references in it are resolved.
QString DecodeText(const char* bytes, bool unescape);
QString Unescape(const QString& text);

}  // namespace XmlSafeLoad

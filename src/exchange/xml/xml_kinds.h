#pragma once
// The document kinds that have an XML form: their template files, the
// names of their document elements and their kind names.
#include <QString>

namespace XmlKinds {

// "template_ANKT.xml" …; empty for a kind without a template.
QString TemplateFile(int kind);
// "АНКЕТА_ЗЛ" …; empty for a kind without a template.
QString ElementName(int kind);
// "Анкета застрахованного лица" …; "НЕИЗВЕСТНО" for any other kind.
QString KindName(int kind);
// The kind of a document element name; 0 for a name not in the table.
int KindOfElement(const QString& element);

}  // namespace XmlKinds

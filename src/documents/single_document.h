#pragma once
// The exchange records of one person's document as the text format writes
// them: a pack holding only that document is written into a folder, read
// back line by line and removed. The preview of the current document and
// `kvaris-cli doc show --records` both show this.
#include <QString>
#include <QStringList>

class TPFDoc;

struct TDocumentLines {
  QStringList header;    // ЗГЛВ, РБТД, ПАЧК, ТИПД
  QStringList document;  // the document line and its nested lines
};

namespace SingleDocument {
// The current person of the document's source table. Throws TKvError with
// the pack file's message when the pack cannot be written.
TDocumentLines Lines(TPFDoc& doc, const QString& folder);
// The same written by an XML document (the register of additional
// contributions has no text layout): the file's text. Throws TKvError with
// the writer's message.
QString XmlText(TPFDoc& doc, const QString& folder);
}  // namespace SingleDocument

/*
 * Writes the current person's document alone into a file in the given folder, reads the file back,
 * deletes it and returns its text. Both functions run the same steps on the document: build a
 * one-entry order, move to its entry, reset the pack state, open the output, write the pack's
 * opening records, count and put the document, end the pack records and close the file. A failure
 * at any step throws TKvError with the writer's own error text.
 */
#include "documents/single_document.h"

#include <QDir>
#include <QFile>

#include "documents/pf_doc.h"
#include "exchange/xml/format_xml.h"
#include "platform/error.h"
#include "platform/text.h"

namespace SingleDocument {

TDocumentLines Lines(TPFDoc& doc, const QString& folder) {
  TPackFile* pack = doc.PackFile();
  // Only a text-format document has a pack file; XML documents go through XmlText.
  if (!pack) throw TKvError(QStringLiteral("Записи документа показываются только в текстовом формате"));
  // fail always throws, so each call ends the function; the pack's error code is turned into text
  // when the exception is raised.
  auto fail = [pack](const QString& what) {
    throw TKvError(what + QStringLiteral(": ") + TTextRecordFile::ErrorText(pack->ErrorCode()));
  };

  // The order holds only the current person, so the pack written below carries exactly one
  // document.
  doc.BuildSingleOrder();
  doc.Order().First();
  if (!doc.GoToCurrent()) throw TKvError(QStringLiteral("Не выбрано застрахованное лицо"));
  doc.RememberGroupKey();
  doc.ResetTypes();
  doc.ResetPackCounters();
  if (!pack->OpenWrite(QDir(folder).filePath(QStringLiteral("document")))) fail(QStringLiteral("Ошибка записи"));
  doc.BeginPackRecords();
  doc.CountDocument();
  doc.PutDocument();
  if (doc.WriteFailed() || !pack->WriteDocument()) {
    // The file is closed before the throw so the pack is not left open for writing.
    pack->CloseWrite();
    fail(QStringLiteral("Ошибка записи документа"));
  }
  doc.EndPackRecords();
  if (doc.WriteFailed() || !pack->CloseWrite()) fail(QStringLiteral("Ошибка записи пачки"));

  QFile f(pack->FinalFileName());
  if (!f.open(QIODevice::ReadOnly)) throw TKvError(QStringLiteral("Не удалось прочитать ") + f.fileName());
  const QByteArray bytes = f.readAll();
  f.close();
  // The file is removed only once it has been read; a failed open throws first and leaves it in
  // the folder.
  QFile::remove(pack->FinalFileName());

  TDocumentLines out;
  // The text is decoded from the OEM code page and split on CRLF; a trailing CRLF leaves an empty
  // last element, which the next line drops.
  QStringList lines = Text::FromOem(bytes).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  // The first four lines are the pack's header records and the rest are the document. For example,
  // seven lines give four header lines and three document lines; with fewer than four lines the
  // document part is empty.
  out.header = lines.mid(0, 4);
  out.document = lines.mid(4);
  return out;
}

QString XmlText(TPFDoc& doc, const QString& folder) {
  TFormatXML* xml = doc.FormatXML();
  if (!xml) throw TKvError(QStringLiteral("Документ пишется в текстовом формате"));
  auto fail = [xml](const QString& what) { throw TKvError(what + QStringLiteral(": ") + xml->LastError()); };
  // The output folder must be set before BeginFile opens the file.
  xml->SetOutputFolder(folder);
  doc.BuildSingleOrder();
  doc.Order().First();
  if (!doc.GoToCurrent()) throw TKvError(QStringLiteral("Не выбрано застрахованное лицо"));
  doc.RememberGroupKey();
  doc.ResetTypes();
  doc.ResetPackCounters();
  if (!xml->BeginFile(doc.Kind(), QString())) fail(QStringLiteral("Ошибка записи"));
  doc.BeginPackRecords();
  doc.CountDocument();
  doc.PutDocument();
  if (doc.WriteFailed() || !xml->WriteDocument()) fail(QStringLiteral("Ошибка записи документа"));
  doc.EndPackRecords();
  if (doc.WriteFailed() || !xml->FinishFile()) fail(QStringLiteral("Ошибка записи пачки"));
  QFile f(xml->FileName());
  if (!f.open(QIODevice::ReadOnly)) throw TKvError(QStringLiteral("Не удалось прочитать ") + f.fileName());
  const QByteArray bytes = f.readAll();
  f.close();
  QFile::remove(xml->FileName());
  // Unlike the pack file, the XML file is decoded from the ANSI code page.
  return Text::FromAnsi(bytes);
}

}  // namespace SingleDocument

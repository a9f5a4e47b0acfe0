#pragma once
// TPackSource: one exchange file opened for loading, whatever its format.
// An XML pack of format 7.00 is read by the XML reader, anything else by
// the text reader; both hand out the same records (header, organisation,
// pack, then one document at a time with its nested records).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "exchange/text/record.h"

// What the chooser shows of a file before anything is loaded.
struct TPackFileInfo {
  bool recognised = false;  // a pack of a readable format
  bool loadable = false;    // and of a kind that loads
  bool xml = false;
  QString fileType;         // "Пачка XML документов ПФР", "Пачка документов ПФР"
  int kind = 0;             // the pack's document kind
  QString kindName;
  QString version;          // "04.00"
  QString program, programVersion;
  QString orgName, regNum;
  int year = 0;             // reporting year (0: none)
  qint32 date = 0;          // packed pack date
  int documents = 0;
  QString error;            // why the file was not recognised
};

class TPackSource {
public:
  virtual ~TPackSource() = default;

  // The reader that fits the file; nullptr with the reason in error when
  // it cannot be opened or its header not read.
  static std::unique_ptr<TPackSource> Open(const QString& path, QString* error);
  // The same over bytes (a stored pack, a fuzz input); name stands in the
  // messages and decides nothing but the XML test.
  static std::unique_ptr<TPackSource> OpenBytes(const QByteArray& bytes, const QString& name, QString* error);
  // The header of a file for the chooser; nothing is written.
  static TPackFileInfo Describe(const QString& path);

  virtual bool IsXml() const = 0;
  // The format version × 100 (400 for "04.00", 700 for XML).
  virtual int Version() const = 0;
  // The pack's document kind (ИНДС stays 36).
  virtual int Kind() const = 0;
  // A header record (ЗГЛВ, РБТД, ПАЧК); false when the file has none.
  virtual bool Header(int type, TRecord& record) = 0;
  // The next document; false at the end or on an error.
  virtual bool Next() = 0;
  virtual const TRecordNode& Document() const = 0;
  // The number of documents the header announces.
  virtual int DocumentCount() const = 0;
  // The reader's complaint; empty when the file reads cleanly so far.
  virtual QString Error() const = 0;
  // A check of the file, unlike loading, goes on past a document whose
  // values could not all be read, as long as the file's lines hold together.
  virtual void ReadPastBadValues() {}
  // Every value of the current document that could not be read, one text
  // each, where the reader can tell them apart (the complaint names the
  // first).
  virtual QStringList BadValues() const { return {}; }
  // The complaint, naming the record, field and text of the value it is
  // about where the reader knows them.
  QString FullError() const;

  // The kinds that load: XML 5, 10, 11, 12, 13, 16, 39, 40; text the same and 36.
  static bool Loadable(int kind, bool xml);
  // The reporting year of a pack record: its first year when not zero and
  // of at most 4 digits, else its second, else the year of the pack date.
  static int ReportingYear(const TRecord& pachk);
};

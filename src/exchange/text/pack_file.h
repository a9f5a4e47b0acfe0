#pragma once
// TPackFile: the text exchange file. A pack is written through a work file
// in the target folder; CloseWrite puts the header records (ЗГЛВ, РБТД,
// ПАЧК, ТИПД) in front of the document lines and gives the file its final
// name, built from the registration number and the pack number. Reading
// takes the header in any order, then one document at a time with the
// records nested in it.
//
// Writing:  OpenWrite; PutRecord(ЗГЛВ/РБТД/ПАЧК); per document PutRecord of
//           the document, then of its nested records, and WriteDocument;
//           CloseWrite; FinalFileName.
// Reading:  OpenRead; GetRecord of the header; ReadDocument until false;
//           after each, GetRecord / Document(); Close. Error() tells whether
//           the loop ended on an error.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "exchange/text/record.h"
#include "exchange/text/record_catalogue.h"
#include "exchange/text/record_writer.h"
#include "exchange/text/text_record_file.h"

class TPackFile : public TTextRecordFile, public TRecordWriter {
public:
  static constexpr int kWriteVersion = 400;
  static constexpr int kRealWidth = 16;
  static constexpr int kRealDecimals = 2;
  // Work-file names tried before OpenWrite gives up.
  static constexpr int kWorkNameAttempts = 100;

  // Separator ",", the double quote as paired quote and as string quotes,
  // field wrap "" and ",", numbering on, upper case, OEM conversion off.
  TPackFile();
  ~TPackFile() override;

  // Version × 100: 400 when writing; after OpenRead, the file's.
  int FormatVersion() const { return version_; }
  void SetNumbering(bool on) { numbering_ = on; }
  bool Numbering() const { return numbering_; }
  void SetCounting(bool on) { counting_ = on; }
  bool Counting() const { return counting_; }
  // Reading: a document's line with fewer fields than its record type has
  // is error 107 (a loader wants every value, not empty ones for missing).
  void SetRequireAllFields(bool on) { allFields_ = on; }

  // --- Writing ------------------------------------------------------------
  // Begins a pack in the folder of `name` (the name itself is not used).
  bool OpenWrite(const QString& name);
  // Hands a record to the pack: a header record, the document record (which
  // starts a new document and sets the pack's document type), or a record
  // nested in the current document (a ЛГОТ goes to the last СТАЖ, a ПСТЖ to
  // the last ДЕЯТ, a ПЛГТ to the last ПСТЖ of the last ДЕЯТ).
  bool PutRecord(int type, const TRecord& record) override;
  bool WriteDocument() override;
  bool CloseWrite();
  // Gives the pack up: the work file goes, no final file is made.
  void AbandonWrite();
  QString WorkFileName() const { return workName_; }
  QString FinalFileName() const { return finalName_; }
  // "00012300.007" for registration number 076-012-000123 and pack 7.
  static QString PackFileName(const QString& regNum, qint64 packNumber);

  // --- Reading ------------------------------------------------------------
  bool OpenRead(const QString& name);
  // The same from a device the caller opened (a stored pack in memory).
  bool OpenRead(QIODevice* device);
  // Next document with its nested records; false at the end or on an
  // error. A field that fails to convert leaves the record filled with 0
  // for it and the error set while true is returned.
  bool ReadDocument();

  // --- Records ------------------------------------------------------------
  // A header record, the current document record, or the n-th nested
  // record of a type within the current document (depth first, in order).
  bool GetRecord(int type, TRecord& record, int n = 0) const;
  int RecordCount(int type) const;
  // The current document with its nested records.
  const TRecordNode& Document() const { return doc_; }
  bool HasDocument() const { return hasDoc_; }
  // Type of the current document (ИНДС documents hold an ИН42 record).
  int CurrentDocumentType() const { return hasDoc_ ? curType_ : 0; }
  // Line number of the current document's first line.
  int DocumentLine() const { return docLine_; }

  // The ТИПД values.
  int DocumentType() const { return docType_; }
  int DocumentCount() const { return docCount_; }
  QString InfoType() const { return infoType_; }
  int Counter(int type) const;

  // The values of the current document that could not be read, each as
  // "Строка 5: <the error> (ВУПЛ.PaidFunded = "4O0.00")". Error() names the
  // first of them only.
  QStringList ValueFaultTexts() const;

private:
  struct TValueFault {
    int line;
    int type;
    int field;
    int code;
    QString text;  // as written, shortened
  };
  void Reset();
  bool ReadHeader();
  int LineType() const;
  void WriteValue(const TLineField& lf, const TFieldDef& def, int type, const TRecord& rec);
  bool WriteRecordLine(const TRecord& rec, int type, int fields = -1);
  bool WriteNode(const TRecordNode& node);
  void ReadRecordLine(TRecord& rec, int type, TLayoutVersion lv);
  void CheckFieldCount(int type, TLayoutVersion lv);
  void NoteFieldError();
  void StartDocument(int type, const TRecord& record);
  TRecordNode* FindParent(int parentType);
  bool AddNested(TRecordNode&& node);
  static void Arrange(TRecordNode& node);
  void Renumber(TRecordNode& node, bool writing);
  QByteArray Quoted(const QByteArray& bytes) const;
  bool AppendFile(const QString& from, const QString& to);
  void DropWorkFile();
  QString NewWorkName(const QString& folder, bool open);

  int version_ = kWriteVersion;
  bool numbering_ = true;
  bool counting_ = false;
  bool allFields_ = false;
  std::array<quint8, RecType::Count> counters_{};
  std::array<std::optional<TRecord>, 5> header_;
  int docType_ = 0;
  int docCount_ = 0;
  QString infoType_;

  TRecordNode doc_;
  bool hasDoc_ = false;
  // Per nested type, the place of its last record among the children of
  // its parent's last record (-1: none yet).
  std::array<int, RecType::Count> lastChild_{};
  int curType_ = 0;
  int docLine_ = 0;
  int docError_ = 0;
  std::vector<TValueFault> valueFaults_;
  int docErrorLine_ = 0;

  QString folder_;
  QString workName_;
  QString finalName_;
  bool writingPack_ = false;
};

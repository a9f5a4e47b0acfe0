#pragma once
// TFormatXML: the XML exchange file of format 7.00, written from and read
// into the same records that the text pack file takes and hands out.
//
// Writing:  BeginFile (kind, template folder); PutRecord of ЗГЛВ, РБТД and
//           ПАЧК; per document PutRecord of the document record and of its
//           nested records, then EmitDocument (WriteDocument is the same);
//           the ПАЧК may be put again at any time, the last one counts;
//           FinishFile; FileName.
// Reading:  IsXmlPack; OpenFile; GetRecord of ЗГЛВ, РБТД, ПАЧК; NextDocument
//           until false, and after each GetRecord of the document record and
//           of its nested records (each call hands the next one of its type),
//           or Document() with the records nested as the text reader nests
//           them. LastError is empty when the file was read without error.
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "exchange/text/record.h"
#include "exchange/text/record_writer.h"
#include "exchange/xml/xml_pack_document.h"

class TUserIo;

class TFormatXML : public TRecordWriter {
public:
  explicit TFormatXML(TUserIo* io = nullptr);

  // Names from the classifiers, which live above this layer: the category
  // name of a category code and the country name of a country code.
  void SetCategoryNames(std::function<QString(const QString&)> lookup) {
    categoryName_ = std::move(lookup);
    categoryNames_.clear();
  }
  void SetCountryNames(std::function<QString(int)> lookup) {
    countryName_ = std::move(lookup);
    countryNames_.clear();
  }
  // True: the year in the file name is the year of the date of forming;
  // false: the reporting year.
  void SetYearRule(bool formingYear) { formingYear_ = formingYear; }
  // The folder the file is written to (the temporary folder).
  void SetOutputFolder(const QString& folder) { folder_ = folder; }
  // Element errors are remembered, not shown.
  void SetQuiet(bool quiet) { xml_.SetQuiet(quiet); }

  // --- Writing ------------------------------------------------------------
  bool BeginFile(int kind, const QString& templateFolder);
  bool PutRecord(int type, const TRecord& record) override;
  bool EmitDocument();
  bool WriteDocument() override { return EmitDocument(); }
  bool FinishFile();
  QString FileName() const { return fileName_; }
  // Documents of the pack's kind written so far.
  int WrittenCount() const;
  // "PFR-700-Y-2004-ORG-067-001-000123-DCK-00007-DPT-000000-DCK-00000.XML"
  static QString PackFileName(int year, const QString& regNum, qint64 packNumber);

  // --- Reading ------------------------------------------------------------
  // ".xml" in any case and, in the first 100 bytes, the declaration and the
  // root "ФайлПФР" in any case. A file that cannot be opened sets `error`.
  static bool IsXmlPack(const QString& path, QString* error = nullptr);
  bool OpenFile(const QString& path);
  // The same from bytes already read (a stored pack); `name` stands in the
  // messages.
  bool OpenBytes(const QByteArray& bytes, const QString& name);
  bool NextDocument();
  // A header record or the current document record; for the nested types
  // the next one of the type (a ЛГОТ: of the СТАЖ last handed out). False
  // when there is none or the type does not belong to the pack's kind.
  bool GetRecord(int type, TRecord& record);
  const TRecordNode& Document() const { return doc_; }
  bool HasDocument() const { return hasDoc_; }
  int CurrentDocumentType() const { return hasDoc_ ? doc_.record.Type() : 0; }
  // The pack's kind, from the file's document type element.
  int KindCode() const { return kind_; }
  // The number of documents the file announces, and the number found.
  int DocumentCount() const { return announced_; }
  int DocumentsFound() const { return int(documents_.size()); }
  QString LastError() const;

  // The DOM, for tests.
  const TXMLDataFromSPU& Xml() const { return xml_; }

private:
  // Writing, per kind (format_xml_write.cpp).
  bool WritePackElements();
  bool WriteDocumentElements();
  void WritePersonal();
  void WriteSzv13();
  void WriteSzv4();
  void WritePeriods(int blockLevel, const std::vector<const TRecordNode*>& periods, bool conversion);
  void WriteFeatures(int level, TXmlLiteral prefix, const TRecord& r, bool conversion);
  void WriteAdv11();
  void WriteSzvk();
  void WriteDsv();
  void WriteEmployer(int level, TXmlLiteral prefix);
  void WriteTariff(int level, const QString& code, TXmlLiteral removePrefix);
  void WriteCategory(int level, TXmlLiteral prefix, const QString& code);
  // Values by path (TXmlPathRef): paths spelled in the code are literals,
  // compiled once and then found by address.
  void Put(int level, const TXmlPathRef& path, const QString& text) { xml_.PutText(level, path, text); }
  void PutOrRemove(int level, const TXmlPathRef& path, const QString& text, const TXmlPathRef& remove);
  void PutMoney(int level, const TXmlPathRef& path, double v);
  void PutNumber(int level, const TXmlPathRef& path, qint64 v) { xml_.PutNumber(level, path, v); }
  void PutDate(int level, const TXmlPathRef& path, qint32 packed) { xml_.PutDate(level, path, packed); }
  void Remove(int level, const TXmlPathRef& path) { xml_.RemoveElement(level, path); }
  // Every document of a file asks for the same few names: each is looked
  // up once per file.
  QString CountryName(int code);
  QString CategoryName(const QString& code);
  QString LongWord(const QString& shortWord);

  // Reading, per kind (format_xml_read.cpp).
  void ReadPackElements();
  void ReadDocumentElements(pugi::xml_node element);
  void ReadPersonal(TRecord& r);
  void ReadSzv13(TRecord& r);
  void ReadSzv4(TRecord& r);
  void ReadAdv11(TRecord& r);
  void ReadSzvk(TRecord& r);
  void ReadDsv(TRecord& r);
  void ReadFeatures(int level, const QString& prefix, TRecord& r, bool conversion);
  QString Text(int level, const QString& path, int width = 0, bool required = false);
  qint64 Number(int level, const QString& path, bool required = false);
  double Money(int level, const QString& path, bool required = false);
  qint32 Date(int level, const QString& path, bool required = false);
  void Names(int level, const QString& path, TRecord& r, int surnameField);
  void BirthDate(int level, const QString& path, TRecord& r, int kindField, int dateField, int dayField);
  void Address(int level, const QString& path, TAddressBlock& a);
  void Employer(int level, const QString& prefix);
  void NoteError(const QString& text);
  void ClearDocument();
  void ClearRecords();
  void ResetReading();
  bool ReadOpened();

  TXMLDataFromSPU xml_;
  std::function<QString(const QString&)> categoryName_;
  std::function<QString(int)> countryName_;
  QHash<QString, QString> categoryNames_;
  QHash<int, QString> countryNames_;
  QHash<QString, QString> longWords_;  // of the code words' table, which never changes
  bool formingYear_ = true;
  QString folder_;
  QString fileName_;
  int kind_ = 0;

  // Header records; both directions.
  TRecord zglv_{RecType::ZGLV}, rbtd_{RecType::RBTD}, pachk_{RecType::PACHK};
  bool haveZglv_ = false, haveRbtd_ = false, havePachk_ = false;
  // The current document with its nested records, nested as the text
  // reader nests them.
  TRecordNode doc_;
  bool hasDoc_ = false;
  std::array<int, RecType::Count> written_{};
  std::array<int, RecType::Count> read_{};

  // Reading.
  std::vector<pugi::xml_node> documents_;
  size_t next_ = 0;
  int announced_ = 0;
  QString error_;
  // Hand-out cursors of GetRecord: the next of each type; a ЛГОТ, ПСТЖ or
  // ПЛГТ is taken from the parent last handed out.
  std::array<int, RecType::Count> cursor_{};
  const TRecordNode* lastStazh_ = nullptr;
  const TRecordNode* lastDeyat_ = nullptr;
  const TRecordNode* lastPstzh_ = nullptr;
};

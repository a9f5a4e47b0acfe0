#pragma once
// The pack as the checks of a pack file see it: its header records and its
// documents with their nested records, read by the same readers that load
// packs, whatever the format; and the notebook the checks write their
// findings into.
#include <QString>
#include <optional>
#include <vector>

#include "exchange/text/record.h"
#include "packs/verify/verify_finding.h"

struct TVerifyDocument {
  TRecordNode node;
  int number = 0;  // position in the pack from 1
  QString insNum;  // as written
  QString name;    // surname, first name and patronymic joined
};

struct TVerifyPack {
  QString fileName;  // without folder; empty when the pack came without a name
  bool xml = false;
  int version = 0;  // × 100
  int kind = 0;     // the pack's document kind
  std::optional<TRecord> zglv, rbtd, pachk;
  int year = 0;     // reporting year of the pack record
  int quarter = 0;  // 0: the whole year
  std::vector<TVerifyDocument> docs;
  // The reader could not read some document whole (a value reads as 0):
  // totals over the documents would only repeat that.
  bool badValues = false;

  // The text of a named field of a record; empty when the record has no
  // such field.
  static QString Str(const TRecord& r, const char* field);
  static qint64 Int(const TRecord& r, const char* field);
  static double Real(const TRecord& r, const char* field);
  static bool Has(const TRecord& r, const char* field);
};

// Where findings go; a finding of a document carries its number, insurance
// number and name.
class TVerifyNotes {
public:
  explicit TVerifyNotes(TVerifyReport& report) : report_(report) {}
  void Error(const TVerifyDocument* doc, const QString& text) { Add(TVerifyGrade::Error, doc, text); }
  void Warning(const TVerifyDocument* doc, const QString& text) { Add(TVerifyGrade::Warning, doc, text); }
  void Add(TVerifyGrade grade, const TVerifyDocument* doc, const QString& text);

private:
  TVerifyReport& report_;
};

// What only the database knows: the classifiers a code is looked up in and
// the payment orders. Without a database (a file checked alone) the code
// checks are skipped.
class TVerifyLookups {
public:
  virtual ~TVerifyLookups() = default;
  // Empty when the category is known and in force in the year; otherwise
  // the reason.
  virtual QString CategoryFault(const QString& code, int year) = 0;
  // The same for a code of a work period (field as the person tables name
  // it: SPEC_COND, TER_COND, WRK_RSN, STG_RSN) on the period's dates.
  virtual QString PeriodFault(const QString& field, const QString& code, qint32 begin, qint32 end) = 0;
  // An identity document kind and a country name of the classifiers; a
  // classifier without rows knows every code.
  virtual bool DocumentKindKnown(const QString& code) = 0;
  virtual bool CountryKnown(const QString& name) = 0;
  // A country code of an address.
  virtual bool CountryCodeKnown(int code) = 0;
  // The sum in kopecks of the payment order of that number and date;
  // nullopt when the database has no such order.
  virtual std::optional<qint64> PaymentOrderSum(const QString& number, qint32 date) = 0;
};

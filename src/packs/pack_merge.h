#pragma once
// TPackMerge: the documents of a loaded pack merged into the tables of the
// current organisation, one document at a time, every write going through
// a TLoadJournal so that the caller can undo a document that failed.
//
// Persons are found by their insurance number (the questionnaire ADV-1 by
// name and birth date); their contributions of the year are written into
// the one row of the person and year, and a work period replaces the
// person's periods of the year with the same begin and end, so loading the
// same pack again duplicates nothing.
#include <QString>
#include <functional>

#include "exchange/text/record.h"

class TDataBox;
class TDbTable;
class TLoadJournal;

struct TMergedDocument {
  qint64 person = 0;      // the person written; 0 when none
  bool appended = false;  // a new person
  QString fio, pfNum;     // for the protocol
};

class TPackMerge {
public:
  // year: the file's reporting year; full: the file carries contributions,
  // sums and periods (XML files and text files of format 4.00).
  TPackMerge(TDataBox& box, int kind, int year, bool full, const TRecord& pachk);

  // Merges one document. Throws TKvError with the reason; the writes made
  // so far are in the journal.
  TMergedDocument Merge(const TRecordNode& doc, TLoadJournal& journal);

  // What in a document no table can take (a date that is no date); empty
  // when nothing. Checked for the whole file before anything is written.
  static QString Check(const TRecordNode& doc);

  // The payment order of a DSV-3 register (0 before the first document).
  qint64 PayOrder() const { return payOrder_; }

private:
  TMergedDocument MergeAdv1(const TRecordNode& doc, TLoadJournal& j);
  TMergedDocument MergeSzv13(const TRecordNode& doc, TLoadJournal& j);
  TMergedDocument MergeSzv4(const TRecordNode& doc, TLoadJournal& j);
  TMergedDocument MergeInds(const TRecordNode& doc, TLoadJournal& j);
  TMergedDocument MergeSzvk(const TRecordNode& doc, TLoadJournal& j);
  TMergedDocument MergeDsv1(const TRecordNode& doc, TLoadJournal& j);
  TMergedDocument MergeDsv3(const TRecordNode& doc, TLoadJournal& j);

  // The person of an insurance number, edited (found) or appended, with
  // the fields fill sets; the person table stays on that row.
  TMergedDocument WritePerson(const QString& pfNum, TLoadJournal& j, const std::function<void(TDbTable&, bool)>& fill);
  bool FindByPfNum(const QString& pfNum);
  // The person's contribution row of the year, edited or appended.
  void WriteDue(qint64 person, TLoadJournal& j, const std::function<void(TDbTable&)>& fill);
  // Replaces the person's periods of the year with the same dates by the
  // СТАЖ record and its ЛГОТ lines (or by one plain period).
  void ReplacePeriod(qint64 person, const TRecordNode* stazh, qint32 begin, qint32 end, const QString& terCond,
                     TLoadJournal& j);
  void WriteMonthlySums(qint64 person, const TRecordNode& doc, TLoadJournal& j);
  qint64 EnsurePayOrder(TLoadJournal& j);

  TDataBox& box_;
  int kind_;
  int year_;
  bool full_;
  TRecord pachk_;
  qint64 payOrder_ = 0;
};

#pragma once
// TADV11: the statement of paid contributions ADV-11 (ВУПЛ with its lines
// ЗНЧЛ, УПЛЧ, ЗКНЦ). A pack holds one document made from one statement row:
// the source table is OrgDue.dbf (restricted to that row by the caller),
// its money rows come from OrgUnDue.dbf as the data module shows them for
// the current statement and year. Sums are taken to whole roubles when
// RoundADV11Sums says so. The pack prints no inventory and no list.
#include <QDate>

#include "documents/pf_doc.h"

class TADV11 : public TPFDoc {
public:
  TADV11(TDataBox& box, bool xml);

  // The date of the statement (the date of filling chosen in the statement
  // window); unset: the row's date of filling.
  void SetStatementDate(const QDate& d) { statementDate_ = d; }
  QDate StatementDate();
  void SetRoundSums11(bool on) { round11_ = on; }
  bool RoundSums11() const { return round11_; }

  void BeginPackRecords() override;
  void PutDocument() override;
  bool FormValue(const QString& name, QVariant& value) override;
  // "DebtStart", "Payments", "DebtEnd": YEAR, INSPART, ACCPART, ADDTARIF.
  std::vector<TFormRow> FormRows(const QString& dataSet) override;
  QString FormFileName(int index) const override;
  // The statement pack has no inventory and no list of insured persons.
  bool HasInventory() const override { return false; }
  void AddListEntry() override {}

  // The ВУПЛ record and its lines for the current statement row, as
  // PutDocument hands them over.
  TRecordNode MakeDocument();

private:
  struct TGroupRow {
    int year = 0;
    qint64 ins = 0, acc = 0, add = 0;
  };
  std::vector<TGroupRow> GroupRows(const QString& dueType);
  qint64 Rounded(qint64 kopecks) const;
  QString MoneyValue(qint64 kopecks) const;
  bool GroupTotal(const QString& name, QVariant& value);

  QDate statementDate_;
  bool round11_ = true;
};

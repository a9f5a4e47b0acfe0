#pragma once
// The additional-contribution documents: the person's application DSV-1
// (ДСВ1), and the employer's register DSV-3 of the contributions paid
// under one payment order. The register exists only in the XML format: one
// pack per order, whose pack record carries the order and the totals, and
// one line per person.
#include <vector>

#include "documents/pf_doc.h"

class TDSV1 : public TPFDoc {
public:
  TDSV1(TDataBox& box, bool xml);

  // The fund's territorial body the application is addressed to; the
  // organisation's OPFRName until set.
  void SetBodyName(const QString& name) { bodyName_ = name; }
  QString BodyName() const { return bodyName_; }

  bool Include() override;
  void BeginPackRecords() override;
  void PutDocument() override;
  bool FormValue(const QString& name, QVariant& value) override;
  bool InventoryValue(const QString& name, QVariant& value) override;
  QString FormFileName(int index) const override { return index == 1 ? QStringLiteral("DSV1.frf") : QString(); }

  TRecord MakeRecord();

private:
  QString bodyName_;
};

// One line of the register, sums in kopecks.
struct TDsv3Line {
  QString pfNum, fam, name1, name2;
  qint64 sum = 0, sumOrg = 0;
};

class TDSV3 : public TPFDoc {
public:
  // Always XML: the register has no text layout.
  explicit TDSV3(TDataBox& box);
  // Takes the order filter off AddPays.dbf again.
  ~TDSV3() override;

  bool Include() override;
  void RememberGroupKey() override;
  void BeginPackRecords() override;
  void PutDocument() override;
  bool FormValue(const QString& name, QVariant& value) override;
  void BeforeForm() override;
  void AfterForm() override;
  // The whole register is one printed form.
  bool FormContinues() const override;
  // The register's pack prints no inventory and no list.
  bool HasInventory() const override { return false; }
  std::vector<TFormRow> FormRows(const QString& dataSet) override;
  QString FormFileName(int index) const override { return index == 1 ? QStringLiteral("DSV3.frf") : QString(); }
  // The register printed (and its pack record) counts other lines or sums
  // than those written for the persons.
  bool FormsDiverge() const override;
  // The order's sum differs from the register's total.
  QString EndPackWarning() const override;
  void AddProtocolLines(QStringList& lines) override;

  // The current person's line: the sums of the order's row, 0 when the
  // person has none under this order.
  TDsv3Line Line();
  TRecord MakeRecord();
  qint64 TotalEmployee() const { return totWrk_; }
  qint64 TotalEmployer() const { return totOrg_; }

private:
  void ComputeTotals();

  qint64 totWrk_ = 0, totOrg_ = 0;
  int lines_ = 0;
  // What the persons' lines put into the pack.
  qint64 putWrk_ = 0, putOrg_ = 0;
  int putLines_ = 0;
  bool totalsDone_ = false;
  bool filterSet_ = false;
  std::vector<TFormRow> formRows_;
};

#pragma once
// The personal-data documents: the questionnaire ADV-1 (АНКТ), the
// application to exchange the certificate ADV-2 (ОБМН) and the application
// for a duplicate ADV-3 (ДУБЛ). Each fills one record from the current
// person (and its change or duplicate row of the year).
#include "documents/pf_doc.h"
#include "platform/dbf/dbf_table.h"

class TAdvDoc : public TPFDoc {
public:
  TAdvDoc(TDataBox& box, bool xml, int kind);

  bool InventoryValue(const QString& name, QVariant& value) override;
  // The form asks for the person row's fields by name, and for the new
  // data of a change or duplicate row with the prefix "N_".
  bool FormValue(const QString& name, QVariant& value) override;
  QString FormFileName(int index) const override { return index == 1 ? FormFileName() : QString(); }
  // The header as the base puts it; text packs carry no years and no
  // category in ПАЧК.
  void BeginPackRecords() override;
  void PutDocument() override;

  // The record of the current person, as PutDocument hands it over.
  virtual TRecord MakeRecord() = 0;
  // Printed form template file name ("ADV1.frf" ...).
  virtual QString FormFileName() const = 0;

protected:
  int OtherDocKind() const { return otherDocKind_; }
  // Change.DBF or Dupl.DBF for the "N_" values; empty for ADV-1.
  virtual QString NewDataTable() const { return {}; }
  // A value of a row for the form: the country's name, the document
  // kind's code, the cancel and earlier-information marks as words.
  bool RowValue(const Dbf::TDbfTable& row, const QString& field, QVariant& value);
  const char* AmountName() const;

private:
  int otherDocKind_ = -1;  // the "ПРОЧЕЕ" identity-document kind
};

class TADV1 : public TAdvDoc {
public:
  TADV1(TDataBox& box, bool xml);
  // CheckADV1OnPFNum: only persons without an insurance number.
  void SetCheckPFNum(bool on) { checkPFNum_ = on; }
  bool CheckPFNum() const { return checkPFNum_; }
  bool Include() override;
  TRecord MakeRecord() override;
  QString FormFileName() const override { return QStringLiteral("ADV1.frf"); }

private:
  bool checkPFNum_ = true;
};

class TADV2 : public TAdvDoc {
public:
  TADV2(TDataBox& box, bool xml);
  TRecord MakeRecord() override;
  QString FormFileName() const override { return QStringLiteral("ADV2.frf"); }

protected:
  QString NewDataTable() const override { return QStringLiteral("Dbf_Change"); }
};

class TADV3 : public TAdvDoc {
public:
  TADV3(TDataBox& box, bool xml);
  TRecord MakeRecord() override;
  QString FormFileName() const override { return QStringLiteral("ADV3.frf"); }

protected:
  QString NewDataTable() const override { return QStringLiteral("Dbf_Dubl"); }
};

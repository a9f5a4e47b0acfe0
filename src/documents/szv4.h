#pragma once
// TSZV4: the yearly individual information, the full form SZV-4-1 (ИН41
// with its СТАЖ and ЛГОТ records) or the short form SZV-4-2 (ИН42). Persons
// are grouped into packs by a group key (category, tariff, class,
// information and correction type, territorial condition), so that a pack
// holds one form and one group; the pack's ПАЧК carries the group and the
// pack's contribution totals.
#include <vector>

#include "documents/pf_doc.h"
#include "documents/szv4_person.h"
#include "platform/dbf/dbf_table.h"
#include "platform/spill_file.h"

class TSZV4 : public TPFDoc {
public:
  static constexpr int kShortFormPersons = 7;  // persons on one SZV-4-2 sheet

  TSZV4(TDataBox& box, bool xml);

  void SetCheckStageExist(bool on) { checkStageExist_ = on; }
  bool CheckStageExist() const { return checkStageExist_; }
  void SetSpecPackForInfo3(bool on) { specPackForInfo3_ = on; }
  bool SpecPackForInfo3() const { return specPackForInfo3_; }

  void RememberGroupKey() override;
  QString NextGroupKey() override;
  bool PackFull() override;
  int GroupKeyWidth() override;
  QString GroupKey() override;
  bool Include() override;
  void BuildExportOrder(const std::function<bool()>& leaveOut = {}) override;
  qint64 KeepPerson() override;
  bool ScopesOwnChildren() const override { return true; }
  void ResetTypes() override;
  void PutDocument() override;
  void EndPackRecords() override;
  bool FormValue(const QString& name, QVariant& value) override;
  bool InventoryValue(const QString& name, QVariant& value) override;
  void BeforeForm() override;
  bool FormContinues() const override;
  void DropForm() override;
  std::vector<TFormRow> FormRows(const QString& dataSet) override;
  QString FormFileName(int index) const override;

  // The pack being formed holds the short form.
  bool ShortFormPack() const { return Kind() == RecType::IN42; }
  // Totals of the pack in kopecks.
  qint64 TotalInsurance() const { return totIns_; }
  qint64 TotalFunded() const { return totAcc_; }
  qint64 TotalAddTariff() const { return totAdd_; }
  qint64 TotalPrevInsurance() const { return totPrevIns_; }
  qint64 TotalPrevFunded() const { return totPrevAcc_; }
  double MaxTerrCoef() const { return maxCoef_; }
  // SZV-4-2 forms printed in the pack (each holds up to seven persons).
  int ShortForms() const { return shortForms_; }
  // The persons (rows of PersInf.dbf) the current printed form covers.
  const std::vector<quint32>& FormPersons() const { return formPersons_; }

  // The records of the current person, as PutDocument hands them over:
  // the document record followed by its nested records.
  std::vector<TRecord> MakeRecords();
  // The current person's data (read once per person).
  const TSzv4Person& Person();

private:
  QChar CurrentClass();
  // The current person as put aside while the order was built; false when
  // it was not (or cannot be read back).
  bool ReadKept(TSzv4Person& out);
  const std::vector<TFormRow>& ShortFormRows();

  bool checkStageExist_ = false;
  bool specPackForInfo3_ = false;
  qint64 totIns_ = 0, totAcc_ = 0, totAdd_ = 0, totPrevIns_ = 0, totPrevAcc_ = 0;
  double maxCoef_ = 0;
  int shortForms_ = 0;
  int formFirst_ = -1, formLast_ = -1;  // export order positions of the current form
  std::vector<quint32> formPersons_;
  std::vector<TFormRow> formRows_;  // the persons of a short-form sheet
  int formNumber_ = 1;                // number in the pack of the sheet's first person
  bool formRowsReady_ = false;
  TSpillFile kept_;                   // each person of the export order as read for it
  quint32 cachedRow_ = 0;
  qint64 cachedFor_ = -1;
  int cachedYear_ = -1;
  TSzv4Person cached_;
  bool walking_ = false;  // the export order is being built
};

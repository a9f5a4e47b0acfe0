#pragma once
// TSZVK: the record of work before registration, SZV-K (КОНВ). It carries
// the person's activities (ДЕЯТ) with their periods (ПСТЖ) and privileged
// lines (ПЛГТ), and the stage totals of the whole record: territorial
// conditions (ТЕРР), special conditions (ОСОБ) and long service (ВЫСЛ).
// Persons are grouped by their correction type and by whether any period
// carries a code, so that a pack holds one group.
#include <vector>

#include "documents/pf_doc.h"
#include "stage/stage_row.h"
#include "stage/stage_totals.h"

struct TSzvkPeriod {
  TStageRow main;                 // convstg.dbf
  std::vector<TStageRow> lines;   // its convpstg.dbf rows
};

struct TSzvkActivity {
  QString organ, actCode;  // ConvOrg.dbf, trimmed
  std::vector<TSzvkPeriod> periods;
};

struct TSzvkPerson {
  int corrDigit = 0;  // SZVKCTYPE, 0 when empty
  std::vector<TSzvkActivity> activities;
  TStageTotals totals;
  // Some period or line carries a special, long-service or territorial code.
  bool HasCodes() const;
};

class TSZVK : public TPFDoc {
public:
  TSZVK(TDataBox& box, bool xml);

  bool PackFull() override;
  int GroupKeyWidth() override { return 2; }
  QString GroupKey() override;
  void ResetTypes() override;
  void PutDocument() override;
  void EndPackRecords() override;
  bool FormValue(const QString& name, QVariant& value) override;
  bool InventoryValue(const QString& name, QVariant& value) override;
  std::vector<TFormRow> FormRows(const QString& dataSet) override;
  QString FormFileName(int index) const override { return index == 1 ? QStringLiteral("SZVK.frf") : QString(); }

  std::vector<TRecord> MakeRecords();
  const TSzvkPerson& Person();

private:
  quint32 cachedRow_ = 0;
  qint64 cachedFor_ = -1;
  TSzvkPerson cached_;
};

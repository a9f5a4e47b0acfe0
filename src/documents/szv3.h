#pragma once
// TSZV3: the individual information before 2002 for one reporting period
// (a quarter or a run of quarters of the period table): form SZV-1 (ИН20)
// for the years before 2001, form SZV-3 (ИН30) for 2001. Each document
// carries the person's monthly accruals of the period (НЧСЛ) and the work
// periods that fall into it (СТАЖ with ЛГОТ), cut to the period's bounds.
// Persons are grouped by category, tariff, form and form type; the pack's
// ПАЧК carries the pack's accrual totals.
#include <vector>

#include "documents/pf_doc.h"
#include "documents/szv4_person.h"
#include "dues/pers_due.h"

// The reporting period of a year and period code: its first and last day.
struct TSzv3Period {
  qint32 begin = 0, end = 0;  // packed dates
  int FirstMonth() const { return begin / 100 % 100; }
  int LastMonth() const { return end / 100 % 100; }
  bool HasMonth(int month) const { return month >= FirstMonth() && month <= LastMonth(); }
  // Does a period from..to share a day with it?
  bool Meets(qint32 from, qint32 to) const { return from != 0 && to != 0 && from <= end && to >= begin; }
};

struct TSzv3Month {
  int month = 0;
  qint64 sum = 0, sumDis = 0;  // kopecks
};

// What one person's document is made of, read once.
struct TSzv3Person {
  bool hasDue = false;
  TPersDue due;
  std::vector<TSzv3Month> months;     // Pays.dbf of the year, in table order
  std::vector<TSzv4Period> periods;   // Stage.dbf with PrivStg.dbf
  int catWidth = 0;
  // Accruals of the reporting period.
  qint64 periodSum = 0, periodSumDis = 0;
};

class TSZV3 : public TPFDoc {
public:
  TSZV3(TDataBox& box, bool xml);

  // Form class of a year: '2' (SZV-3) for 2001, else '1' (SZV-1).
  static QChar ClassOfYear(int year) { return year == 2001 ? QLatin1Char('2') : QLatin1Char('1'); }
  // The period table's row of the year and code; a code the year does not
  // have covers the whole year.
  static TSzv3Period PeriodOf(int year, int quarter);

  bool PackFull() override;
  int GroupKeyWidth() override;
  QString GroupKey() override;
  void ResetTypes() override;
  void PutDocument() override;
  void EndPackRecords() override;
  bool FormValue(const QString& name, QVariant& value) override;
  bool InventoryValue(const QString& name, QVariant& value) override;
  void BeforeForm() override;
  void AfterForm() override;
  std::vector<TFormRow> FormRows(const QString& dataSet) override;
  QString FormFileName(int index) const override;

  // The records of the current person, the document record first.
  std::vector<TRecord> MakeRecords();
  const TSzv3Person& Person();
  // Pack totals in kopecks.
  qint64 TotalEarnings() const { return totSum_; }
  qint64 TotalDisability() const { return totSumDis_; }

private:
  // The information year, or the data module's year before one is set.
  int Year() const;
  TSzv3Period Period() const { return PeriodOf(Year(), Options().quarter); }

  qint64 totSum_ = 0, totSumDis_ = 0;
  quint32 cachedRow_ = 0;
  qint64 cachedFor_ = -1;
  int cachedYear_ = -1, cachedQuarter_ = -1;
  TSzv3Person cached_;
};

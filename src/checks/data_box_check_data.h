#pragma once
// The completeness update over the data module: its table objects as the
// rules name them, its reporting year and work mode, and the current
// person's FULLINFSET.
#include <QHash>
#include <memory>

#include "checks/classifier_codes.h"
#include "checks/completeness.h"
#include "checks/dbf_check_table.h"

class TDataBox;
class TDbTable;

class TDataBoxCheckTables : public TCheckTables {
public:
  explicit TDataBoxCheckTables(TDataBox& box) : box_(box) {}
  // A table object that is not open counts as unknown.
  TCheckTable* FindTable(const QString& objectName) override;

private:
  TDataBox& box_;
  QHash<TDbTable*, std::shared_ptr<TDbfCheckTable>> views_;
  // The rules name a handful of tables for every person and year; the
  // data module's table objects live as long as the module.
  QHash<QString, TDbfCheckTable*> byName_;
};

class TDataBoxCheckData : public TCheckData {
public:
  explicit TDataBoxCheckData(TDataBox& box) : box_(box), tables_(box), codes_(box) {}

  TCheckTables& Tables() override { return tables_; }
  int WorkMode() const override;
  int ReportYear() const override;
  void SetReportYear(int year) override;
  // Restricts them also in the data module's bulk-operation state.
  void ScopeChildren() override;
  QString ReadFullInfSet() override;
  void WriteFullInfSet(const QString& text) override;
  std::optional<QSet<int>> YearsWithRows() override;
  QStringList CodeFaults(int kind) override;

private:
  TDataBox& box_;
  TDataBoxCheckTables tables_;
  TClassifierCodes codes_;
};

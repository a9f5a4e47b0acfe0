/*
 * Holds report data in memory under lower-cased names, so lookups ignore case. Value searches the
 * current row of each set in the order the sets were first added, then values_.
 */
#include "platform/report/report_source.h"

void TMapReportSource::AddRow(const QString& dataSet, const TRow& row) {
  TSet*& set = byName_[dataSet.toLower()];
  if (!set) {
    sets_.push_back(std::make_unique<TSet>());
    set = sets_.back().get();
  }
  TRow lower;
  for (auto it = row.begin(); it != row.end(); ++it) lower.insert(it.key().toLower(), it.value());
  set->rows.push_back(std::move(lower));
}

QString TMapReportSource::Value(const QString& name) {
  const QString key = name.toLower();
  for (const auto& set : sets_) {
    // A set whose current is below zero is passed over.
    if (set->current < 0) continue;
    const TRow& row = set->rows[size_t(set->current)];
    auto it = row.find(key);
    if (it != row.end()) return it.value();
  }
  return values_.value(key);
}

TReportDataSet* TMapReportSource::DataSet(const QString& name) { return byName_.value(name.toLower()); }

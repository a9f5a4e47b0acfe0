#pragma once
// Where a report gets its values. The engine knows no domain: it asks the
// caller for a named value ("[DateMade]" asks "DateMade"), and a data band
// asks the caller for the data set it repeats over. A name the caller does
// not know gives an empty value.
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The rows a data band repeats over. The band asks Count once, then First
// and Next while they answer true, never more than Count rows; while a row
// is current the caller answers Value for it.
class TReportDataSet {
public:
  virtual ~TReportDataSet() = default;
  virtual int Count() = 0;
  virtual bool First() = 0;
  virtual bool Next() = 0;
};

class TReportSource {
public:
  virtual ~TReportSource() = default;
  virtual QString Value(const QString& name) = 0;
  // nullptr: the data set is unknown and its band prints no rows.
  virtual TReportDataSet* DataSet(const QString& name) {
    (void)name;
    return nullptr;
  }
};

// Values from a function; no data sets.
class TFunctionReportSource : public TReportSource {
public:
  explicit TFunctionReportSource(std::function<QString(const QString&)> fn) : fn_(std::move(fn)) {}
  QString Value(const QString& name) override { return fn_ ? fn_(name) : QString(); }

private:
  std::function<QString(const QString&)> fn_;
};

// Values and data sets held in memory, names matched without regard to
// case. Inside a data band a row's own names win over the plain values.
// Serves kvaris-cli's JSON values and the tests.
class TMapReportSource : public TReportSource {
public:
  using TRow = QHash<QString, QString>;

  void Set(const QString& name, const QString& value) { values_.insert(name.toLower(), value); }
  void AddRow(const QString& dataSet, const TRow& row);
  QString Value(const QString& name) override;
  TReportDataSet* DataSet(const QString& name) override;

private:
  class TSet : public TReportDataSet {
  public:
    std::vector<TRow> rows;  // keys lower-case
    int current = -1;
    int Count() override { return int(rows.size()); }
    bool First() override { return Move(0); }
    bool Next() override { return Move(current + 1); }
    bool Move(int i) {
      current = i < int(rows.size()) ? i : -1;
      return current >= 0;
    }
  };
  QHash<QString, QString> values_;
  QHash<QString, TSet*> byName_;
  std::vector<std::unique_ptr<TSet>> sets_;
};

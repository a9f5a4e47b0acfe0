#pragma once
// Import of persons (with contributions, work periods and additional
// payments) from a foreign DBF table, and export of persons into one, by
// field bindings. The foreign table is read through our table engine;
// opened read only for an import, it is left byte for byte as it was.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "import/fields_paar.h"

class TDataBox;
class TPersonFinder;
class TCompleteness;
class TDataBoxCheckData;
namespace Dbf {
class TDbfTable;
}

struct TDbfRunReport {
  bool ok = false;
  QString message;      // the closing message ("Операция завершена" …)
  int records = 0;      // foreign records handled
  int personsAdded = 0;
  int personsUpdated = 0;
  int periodsAdded = 0;
  int periodsUpdated = 0;
  int duesWritten = 0;
  int paymentsWritten = 0;
  int rowsExported = 0;
  int personsWithoutKey = 0;  // added because their record had no key to match
  int personsByClockNum = 0;  // found by clock number for want of a key
  QStringList lines;    // the report of unwritten fields and failures
};

class TDbfTransfer {
public:
  // fileName: the foreign file's name (a few split rules depend on it).
  TDbfTransfer(TDataBox& box, Dbf::TDbfTable& foreign, const QString& fileName);
  ~TDbfTransfer();

  // The year given to imported contribution, period and payment rows.
  bool RunImport(const QList<TFieldsPaar>& bindings, int year, bool windowsCodePage);
  bool RunExport(const QList<TFieldsPaar>& bindings, bool windowsCodePage);

  const TDbfRunReport& Report() const { return report_; }
  // Completeness marks after each record (on by default; benchmarks
  // measure the import without them too).
  void SetUpdateCompleteness(bool on) { updateCompleteness_ = on; }
  // For tests: the date that "today" means.
  std::function<QDate()> today;

  // Cuts a value at each separator, every part trimmed.
  static QStringList Split(const QString& text, QChar separator);

private:
  struct TSources;
  static void FindSources(const QList<TFieldsPaar>& bindings, TSources& s);
  void ImportRecord(const QList<TFieldsPaar>& bindings, int year, bool& askDate, bool& setDate);
  void StorePart(const QString& dest, const QString& previousDest, const QString& part, QStringList& unwritten);
  void StorePerson(const QString& field, const QString& text, QStringList& unwritten);
  void SetPerson(const QString& field, const QVariant& value);
  TDataBox& box_;
  // The run's own read-only views for finding rows.
  std::unique_ptr<TPersonFinder> finder_;
  std::unique_ptr<Dbf::TDbfTable> dueView_, stageView_, payView_, addView_;
  std::unique_ptr<TDataBoxCheckData> checkData_;
  std::unique_ptr<TCompleteness> completeness_;
  // The person's values being gathered for the current record.
  std::vector<std::pair<QString, QVariant>> person_;
  Dbf::TDbfTable& foreign_;
  QString fileName_;
  TDbfRunReport report_;
  std::unique_ptr<TSources> sources_;  // what the bindings say, worked out once per run
  bool updateCompleteness_ = true;
  int clockAnswer_ = -1;  // matching by clock number: not asked yet, no, yes
};

#pragma once
// TWriteJournal: the table writes of one unit of work (a loaded document, a
// saved person, an imported row), remembered so that a failure half-way
// leaves nothing behind. An appended row is deleted again, an edited row
// gets its former bytes back, a deleted row is recalled; newest first.
#include <QByteArray>
#include <QStringList>
#include <functional>
#include <vector>

class TDbTable;

class TWriteJournal {
public:
  using TFill = std::function<void(TDbTable&)>;

  // A new row (the data module fills its key), filled and posted. On
  // failure the pending row is cancelled and the error passed on; what was
  // posted before stays remembered for Rollback.
  void Append(TDbTable& t, const TFill& fill);
  // The current row, changed and posted.
  void Edit(TDbTable& t, const TFill& fill);
  // Marks the current row deleted (nothing below it).
  void Delete(TDbTable& t);

  // Undoes every remembered write; one line per write that could not be
  // undone (empty when all were).
  QStringList Rollback();
  // Forgets the writes: the unit of work succeeded.
  void Commit() { done_.clear(); }
  int Count() const { return int(done_.size()); }

  // For tests and the fuzz targets: called before each write with the
  // table's object name; it may throw to stand for a failing disk.
  std::function<void(const QString&)> beforeWrite;

private:
  enum class TKind { Appended, Edited, Deleted };
  struct TDone {
    TDbTable* table = nullptr;
    TKind kind = TKind::Edited;
    quint32 recNo = 0;
    std::vector<QByteArray> before;
  };
  std::vector<TDone> done_;
};

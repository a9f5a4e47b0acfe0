#pragma once
// The writes of one save, remembered so that a failure in the middle can
// be undone: an appended row is deleted again, an edited row gets its
// former bytes back. Nothing here decides what to write.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "person/card_values.h"

class TDbTable;

namespace Person {

class TTableWrites {
public:
  // Writes values into the current row of t (or a new row) and posts it.
  // On failure the row's pending edit is cancelled and the error passed on;
  // what was posted before stays remembered for Rollback.
  void EditAndPost(TDbTable& t, const TFieldValues& values);
  void AppendAndPost(TDbTable& t, const TFieldValues& values);
  // Marks the current row deleted (no cascade), remembered like the rest.
  void Delete(TDbTable& t);

  // Undoes every remembered write, newest first. Returns one line for
  // each write that could not be undone (empty when all were).
  QStringList Rollback();
  // Forgets the writes: the save succeeded.
  void Commit() { done_.clear(); }
  bool Empty() const { return done_.empty(); }

  // For tests: called before each write with the table's object name.
  std::function<void(const QString&)> beforeWrite;

private:
  enum class TKind { Appended, Edited, Deleted };
  struct TDone {
    TDbTable* table = nullptr;
    TKind kind = TKind::Edited;
    quint32 recNo = 0;
    std::vector<QByteArray> before;
  };
  static void Set(TDbTable& t, const TFieldValues& values);
  std::vector<TDone> done_;
};

}  // namespace Person

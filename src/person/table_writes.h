#pragma once
// The writes of one save, remembered so that a failure in the middle can
// be undone (see TWriteJournal). Nothing here decides what to write.
#include "person/card_values.h"
#include "storage/write_journal.h"

namespace Person {

class TTableWrites : public TWriteJournal {
public:
  // Writes values into the current row of t (or a new row) and posts it.
  void EditAndPost(TDbTable& t, const TFieldValues& values);
  void AppendAndPost(TDbTable& t, const TFieldValues& values);
  bool Empty() const { return Count() == 0; }

private:
  static void Set(TDbTable& t, const TFieldValues& values);
};

}  // namespace Person

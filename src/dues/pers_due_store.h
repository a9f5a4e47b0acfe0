#pragma once
// The contribution row of a person and year through the data module's
// table object Dbf_PersDue.
#include <optional>

#include "dues/pers_due.h"

class TDataBox;
class TWriteJournal;

namespace PersDueStore {

// The stored row; nothing when the person has none for the year.
std::optional<TPersDue> Find(TDataBox& box, qint64 person, int year);
// The stored row, or a new one with the defaults of the mode.
TPersDue LoadOrNew(TDataBox& box, qint64 person, int year, int mode);
// Writes the row in place, or appends it when the person has none; with a
// journal the write is remembered so that a failing run can undo it.
void Save(TDataBox& box, const TPersDue& due, TWriteJournal* journal = nullptr);

}  // namespace PersDueStore

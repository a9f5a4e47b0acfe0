#include "dues/pers_due_store.h"

#include "storage/data_box.h"
#include "storage/schema.h"
#include "storage/view_guards.h"
#include "storage/write_journal.h"

namespace PersDueStore {
namespace {

// Puts the cursor on the person's row of the year; false when none. The
// cursor keeps the order and scope the data module gave it.
bool Position(TDbTable& t, qint64 person, int year) {
  t.SetTag(QStringLiteral("UniqLev1"));
  t.SetScope(TSchema::PersonYearKey(person, year));
  t.First();
  return t.RecNo() != 0 && !t.Eof();
}

}  // namespace

std::optional<TPersDue> Find(TDataBox& box, qint64 person, int year) {
  TDbTable& t = box.Get(QStringLiteral("Dbf_PersDue"));
  TTableViewGuard back(t, TTableViewGuard::TBack::First);
  if (!Position(t, person, year)) return std::nullopt;
  return PersDueRules::Read(t);
}

TPersDue LoadOrNew(TDataBox& box, qint64 person, int year, int mode) {
  if (auto d = Find(box, person, year)) return *d;
  return PersDueRules::NewRecord(person, year, mode);
}

void Save(TDataBox& box, const TPersDue& due, TWriteJournal* journal) {
  TDbTable& t = box.Get(QStringLiteral("Dbf_PersDue"));
  TTableViewGuard back(t, TTableViewGuard::TBack::First);
  const bool found = Position(t, due.uniqLev1, due.infoYear);
  if (journal) {
    const auto fill = [&due](TDbTable& row) { PersDueRules::Write(due, row); };
    if (found) journal->Edit(t, fill);
    else journal->Append(t, fill);
    return;
  }
  if (found)
    t.Edit();
  else
    t.Append();
  PersDueRules::Write(due, t);
  t.Post();
}

}  // namespace PersDueStore

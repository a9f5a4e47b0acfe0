/*
 * Wraps each cursor operation of the table engine so that the owner hears of it. Append calls the
 * owner's NewRow after the base append, and Delete calls BeforeDelete before the base delete.
 * Every move ends in Moved, which reports RowChanged to the owner unless the table is a second
 * view. Moves that cannot have changed the row (Next or Prior at an end, a failed Locate, Post of
 * an edit) stay silent.
 */
#include "storage/db_table.h"

TDbTable::TDbTable(TTableEvents& owner, const TTableDef& def, QString objectName, bool secondView)
    : owner_(owner), def_(def), objectName_(std::move(objectName)), secondView_(secondView) {}

void TDbTable::Append() {
  Dbf::TDbfTable::Append();
  try {
    owner_.NewRow(*this);
  } catch (...) {
    Dbf::TDbfTable::Cancel();
    throw;
  }
}

void TDbTable::Delete() {
  // RecNo 0 means there is no current row: nothing is deleted and the owner is not told.
  if (RecNo() == 0) return;
  owner_.BeforeDelete(*this);
  Dbf::TDbfTable::Delete();
  Moved();
}

void TDbTable::Moved() {
  if (!secondView_) owner_.RowChanged(*this);
}

void TDbTable::First() {
  Dbf::TDbfTable::First();
  Moved();
}

void TDbTable::Last() {
  Dbf::TDbfTable::Last();
  Moved();
}

void TDbTable::Next() {
  const quint32 before = RecNo();
  Dbf::TDbfTable::Next();
  if (RecNo() != before) Moved();
}

void TDbTable::Prior() {
  const quint32 before = RecNo();
  Dbf::TDbfTable::Prior();
  if (RecNo() != before) Moved();
}

bool TDbTable::GoTo(quint32 recNo) {
  const bool r = Dbf::TDbfTable::GoTo(recNo);
  Moved();
  return r;
}

bool TDbTable::Seek(const QVariant& key, bool soft) {
  const bool r = Dbf::TDbfTable::Seek(key, soft);
  Moved();
  return r;
}

bool TDbTable::Locate(const QStringList& fields, const QVariantList& values, Dbf::TLocateOptions opt) {
  const bool r = Dbf::TDbfTable::Locate(fields, values, opt);
  if (r) Moved();
  return r;
}

bool TDbTable::Locate(const QString& field, const QVariant& value, Dbf::TLocateOptions opt) {
  const bool r = Dbf::TDbfTable::Locate(field, value, opt);
  if (r) Moved();
  return r;
}

void TDbTable::RestorePosition(const Dbf::TPosition& pos) {
  Dbf::TDbfTable::RestorePosition(pos);
  Moved();
}

void TDbTable::Post() {
  // The state is read before Post, which ends it. Only a posted insert reports a move; a posted
  // edit keeps the same row.
  const bool inserted = State() == Dbf::TEditState::Insert;
  Dbf::TDbfTable::Post();
  if (inserted) Moved();
}

void TDbTable::SetFiltered(bool on) {
  filtered_ = on;
  if (on)
    SetFilter([this](const Dbf::TDbfTable& row) { return owner_.RowFilter(*this, row); });
  else
    ClearFilter();
}

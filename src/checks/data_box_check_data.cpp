/*
 * Adapts the data module to the completeness update. FindTable gives the rules one cached
 * TDbfCheckTable per open table object. The year, work-mode and scoping calls pass straight to the
 * data module. FULLINFSET is read and written through the person table's current record, and both
 * refuse when there is none. YearsWithRows scopes each per-year child table to all of the current
 * person's years and collects their InfoYear values, so a caller can judge the years without rows
 * once.
 */
#include "checks/data_box_check_data.h"

#include "platform/error.h"
#include "storage/data_box.h"
#include "storage/data_box_names.h"
#include "storage/schema.h"

// A name seen before is answered from byName_ without asking the data module, but only while its
// table object is still open. A new name reuses the view of its table object through views_, so
// two names for one object share one TDbfCheckTable.
TCheckTable* TDataBoxCheckTables::FindTable(const QString& objectName) {
  if (TDbfCheckTable* known = byName_.value(objectName)) return known->Table().IsOpen() ? known : nullptr;
  TDbTable* t = box_.Table(objectName);
  if (!t || !t->IsOpen()) return nullptr;
  auto& view = views_[t];
  if (!view) view = std::make_shared<TDbfCheckTable>(*t);
  byName_.insert(objectName, view.get());
  return view.get();
}

int TDataBoxCheckData::WorkMode() const { return box_.WorkMode(); }
int TDataBoxCheckData::ReportYear() const { return box_.ReportYear(); }
void TDataBoxCheckData::SetReportYear(int year) { box_.SetReportYear(year); }
void TDataBoxCheckData::ScopeChildren() { box_.ScopeChildren(); }

namespace {
TDbTable& PersonTable(TDataBox& box) {
  TDbTable& t = box.Get(QStringLiteral("Dbf_PersInfo"));
  // Record number 0 means the cursor stands on no person, so reading and writing FULLINFSET both
  // stop here with an error.
  if (t.RecNo() == 0) throw TKvError(QStringLiteral("Нет текущего застрахованного лица"));
  return t;
}
}  // namespace

QString TDataBoxCheckData::ReadFullInfSet() {
  return PersonTable(box_).GetString(QStringLiteral("FULLINFSET"));
}

void TDataBoxCheckData::WriteFullInfSet(const QString& text) {
  TDbTable& t = PersonTable(box_);
  // Posting here would also save whatever the user has not saved yet.
  if (t.State() != Dbf::TEditState::Browse)
    throw TKvError(QStringLiteral("Запись застрахованного лица редактируется"));
  t.Edit();
  // If setting or posting throws, Cancel takes the record out of editing so it keeps its old
  // value, and the error then goes on.
  try {
    t.SetString(QStringLiteral("FULLINFSET"), text);
    t.Post();
  } catch (...) {
    if (t.State() != Dbf::TEditState::Browse) t.Cancel();
    throw;
  }
}

std::optional<QSet<int>> TDataBoxCheckData::YearsWithRows() {
  const qint64 person = box_.CurrentPerson();
  // With no current person (0 or below) the years cannot be told, so every year is judged on its
  // own rows.
  if (person <= 0) return std::nullopt;
  // The person part of the year keys: every year of the person in one range.
  const QString prefix = TSchema::PersonYearKey(person, 0).left(10);
  // A key of any other length has no ten-character person part to scope by.
  if (prefix.size() != 10) return std::nullopt;
  QSet<int> years;
  for (const char* name : DataBoxNames::kPersonYearChildren) {
    TDbTable* t = box_.Table(QString::fromLatin1(name));
    // A table that ScopeChildren would leave as it is (closed, or a row
    // being edited) keeps rows of any year in view.
    if (!t || !t->IsOpen() || t->State() != Dbf::TEditState::Browse) return std::nullopt;
    const int year = t->FieldIndex(QStringLiteral("InfoYear"));
    if (year < 0) return std::nullopt;
    // The prefix scope matches keys of UNIQLEV1, so that tag is made current first, and it is
    // switched only when another tag is active.
    if (t->Tag().compare(QLatin1String("UNIQLEV1"), Qt::CaseInsensitive) != 0) t->SetTag(QStringLiteral("UNIQLEV1"));
    // The table is left scoped to every year of the person; UpdateAllCompleteness calls
    // ScopeChildren before it evaluates a year and again at the end.
    t->SetScope(prefix);
    // A record number of 0 stops the loop as well as Eof, which covers a scope with no rows.
    // Repeated years collapse in the set.
    for (t->First(); !t->Eof() && t->RecNo() != 0; t->Next()) years.insert(int(t->GetInt(year)));
  }
  return years;
}

// Faults are judged for the data module's reporting year, which UpdateAllCompleteness sets before
// each year it evaluates.
QStringList TDataBoxCheckData::CodeFaults(int kind) { return codes_.PersonFaults(kind, box_.ReportYear()); }

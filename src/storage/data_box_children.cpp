// The child tables of the data module: scoped to the current person and
// year, keyed and linked on append, deleted with their parent.
#include "storage/data_box.h"

#include <algorithm>

#include "codes/code_validity.h"
#include "codes/doc_kinds.h"
#include "codes/work_modes.h"
#include "platform/error.h"
#include "platform/text.h"
#include "storage/data_box_names.h"
#include "storage/folder_rules.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;
using namespace DataBoxNames;

// A missing or closed table, or one not in Browse state, is left untouched, so a row being edited
// or inserted keeps its place.
void TDataBox::ScopeTo(TDbTable* t, const QString& tag, const QVariant& range, TScopeMove move) {
  if (!t || !t->IsOpen() || t->State() != Dbf::TEditState::Browse) return;
  // The tag is switched only when it differs in more than case, so repeated calls with the same
  // tag do not reset the order.
  if (t->Tag().compare(tag, Qt::CaseInsensitive) != 0) t->SetTag(tag);
  if (t->HasScope() && move != TScopeMove::Always) {
    // Asked twice for every person walked: values of one type compare as
    // they are, others by their text.
    const QVariant top = t->ScopeTop(), bottom = t->ScopeBottom();
    // Example: a scope set with qint64 5 and asked again with QString "5" has different types, so
    // the texts are compared and it counts as the same range.
    const bool same = top.metaType() == range.metaType() && bottom.metaType() == range.metaType()
                          ? top == range && bottom == range
                          : top.toString() == range.toString() && bottom.toString() == range.toString();
    if (same) return;
  }
  // A single value makes top and bottom alike; with Never the cursor stays wherever the new scope
  // leaves it, for the caller to walk from First.
  t->SetScope(range);
  if (move != TScopeMove::Never) t->First();
}

// Each follower the predicate accepts gets its own key. The pack table gets the work-mode group
// key plus the person-year key under FindWM. The person-year tables get that key under UNIQLEV1.
// The organisation table gets the person's UNIQNUM alone, with no year. With no current person the
// key is built for person 0.
void TDataBox::ScopeFollowers(const std::function<bool(const TDbTable*)>& wanted, TScopeMove move) {
  const qint64 person = CurrentPerson();
  const QString key = TSchema::PersonYearKey(person, cfg_.ReportYear);
  if (wanted(followers_.expPack))
    ScopeTo(followers_.expPack, QStringLiteral("FindWM"), Codes::WorkModeGroupKey(cfg_.WorkMode) + key, move);
  const QVariant range(key);
  for (TDbTable* t : followers_.personYear)
    if (wanted(t)) ScopeTo(t, QStringLiteral("UNIQLEV1"), range, move);
  if (wanted(followers_.convOrg)) ScopeTo(followers_.convOrg, QStringLiteral("UNIQLEV1"), QVariant(person), move);
}

// Called explicitly it always restricts; the bulk state only stops the
// automatic restriction on every move of the person cursor (RowChanged).
void TDataBox::ScopeChildren() {
  ScopeFollowers([](const TDbTable*) { return true; }, TScopeMove::IfChanged);
}

// Only the listed tables are scoped, matched by address; none is moved, so the caller must call
// First on each before reading it.
void TDataBox::ScopeChildren(std::initializer_list<const TDbTable*> only) {
  ScopeFollowers([only](const TDbTable* t) { return std::find(only.begin(), only.end(), t) != only.end(); },
                 TScopeMove::Never);
}

// Always skips the same-range check, so even tables already on this person go back to their first
// row.
void TDataBox::RescopeChildren() {
  ScopeFollowers([](const TDbTable*) { return true; }, TScopeMove::Always);
}

// While busy or bulk, no follower is re-scoped. The key lambda yields 0 for an empty table or when
// there is no record, so the child then shows only rows linked to 0.
void TDataBox::RowChanged(TDbTable& t) {
  if (busy_ || bulk_) return;
  auto key = [&t] { return QVariant(t.RecNo() == 0 || (t.Eof() && t.Bof()) ? qint64(0) : t.GetInt("UNIQNUM")); };
  if (&t == followers_.pers) {
    ScopeChildren();
  } else if (Is(t, "Dbf_Stage")) {
    TDbTable* c = Table("Dbf_PrivStg");
    // The table keeps the tag it already uses, falling back to UniqLev1 when it has none.
    if (c && c->IsOpen()) ScopeTo(c, c->Tag().isEmpty() ? QStringLiteral("UniqLev1") : c->Tag(), key());
  } else if (Is(t, "Dbf_ConvOrg")) {
    ScopeTo(Table("Dbf_ConvStage"), QStringLiteral("UNIQLEV1"), key());
  } else if (Is(t, "Dbf_ConvStage")) {
    ScopeTo(Table("Dbf_ConvPrivStg"), QStringLiteral("UniqLev1"), key());
  }
}

// Fills keys and links into a row just appended. The person and org-due tables get a fresh UNIQNUM
// from the counter. Child tables get the UNIQNUM of their parent's current row, or 0 when the
// parent is missing, closed or has no record. The year tables get the report year.
void TDataBox::NewRow(TDbTable& t) {
  auto generate = [this](int kind) {
    qint64 key = 0;
    // A failed counter aborts the append with TKvError rather than writing key 0.
    if (!dbSet_.GenerateKey(kind, key)) throw TKvError(QStringLiteral("Ошибка генерации уникального ключа"));
    return key;
  };
  auto parentKey = [this](const char* parent) -> qint64 {
    TDbTable* p = Table(QString::fromLatin1(parent));
    return p && p->IsOpen() && p->RecNo() != 0 ? p->GetInt("UNIQNUM") : 0;
  };
  const int year = cfg_.ReportYear;
  if (Is(t, kPersInfo)) {
    t.SetNumber("UNIQNUM", double(generate(TDBSet::kPersInfo)));
  } else if (Is(t, "DBF_OrgDue")) {
    t.SetNumber("UNIQNUM", double(generate(TDBSet::kOrgDue)));
    t.SetNumber("INFOYEAR", year);
  } else if (Is(t, "Dbf_PersDue") || Is(t, "Dbf_Dubl") || Is(t, "Dbf_Change") || Is(t, "Dbf_AddPays")) {
    t.SetNumber("UNIQLEV1", double(CurrentPerson()));
    t.SetNumber("InfoYear", year);
  } else if (Is(t, "Dbf_ConvOrg")) {
    t.SetNumber("UNIQLEV1", double(CurrentPerson()));
  } else if (Is(t, "Dbf_ConvStage")) {
    t.SetNumber("UNIQLEV1", double(parentKey("Dbf_ConvOrg")));
  } else if (Is(t, "Dbf_ConvPrivStg")) {
    t.SetNumber("UNIQLEV1", double(parentKey("Dbf_ConvStage")));
  } else if (Is(t, "Dbf_OrgUnDue")) {
    t.SetNumber("UNIQLEV1", double(parentKey("DBF_OrgDue")));
    // A year set before the append is kept; only 0 is replaced by the report year.
    if (t.GetInt("INFOYEAR") == 0) t.SetNumber("INFOYEAR", year);
  } else if (Is(t, "Dbf_ExpPack")) {
    if (t.GetInt("INFOYEAR") == 0) t.SetNumber("INFOYEAR", year);
  }
}

// Deletes the rows of childObject linked to parentKey. Afterwards the table gets back its tag, its
// scope if it had one, and is put on its first row.
void TDataBox::DeleteChildren(const QString& childObject, qint64 parentKey) {
  TDbTable* c = Table(childObject);
  if (!c || !c->IsOpen()) return;
  const QString tag = c->Tag();
  const bool scoped = c->HasScope();
  const QVariant top = c->ScopeTop(), bottom = c->ScopeBottom();
  c->SetTag(QStringLiteral("UniqLev1"));
  c->SetScope(QVariant(parentKey));
  // Each Delete moves the cursor, so the walk restarts at First until the range shows no row.
  for (;;) {
    c->First();
    if (c->Eof() || c->RecNo() == 0) break;
    c->Delete();
  }
  c->SetTag(tag);
  if (scoped) c->SetScope(top, bottom);
  c->First();
}

void TDataBox::BeforeDelete(TDbTable& t) {
  // In bulk mode rows go without their children. Otherwise Dbf_Stage takes its Dbf_PrivStg rows
  // along, Dbf_ConvOrg its Dbf_ConvStage rows, and Dbf_ConvStage its Dbf_ConvPrivStg rows, each
  // found by UNIQLEV1 equal to the parent's UNIQNUM.
  if (bulk_) return;
  if (Is(t, "Dbf_Stage")) DeleteChildren(QStringLiteral("Dbf_PrivStg"), t.GetInt("UNIQNUM"));
  else if (Is(t, "Dbf_ConvOrg")) DeleteChildren(QStringLiteral("Dbf_ConvStage"), t.GetInt("UNIQNUM"));
  else if (Is(t, "Dbf_ConvStage")) DeleteChildren(QStringLiteral("Dbf_ConvPrivStg"), t.GetInt("UNIQNUM"));
}

void TDataBox::DeletePersonCascade() {
  TDbTable& pers = Get(kPersInfo);
  if (pers.RecNo() == 0 || (pers.Eof() && pers.Bof())) return;
  // Scoping first makes each follower show only the current person's rows, and for the person-year
  // tables only those of the report year, so only those rows are deleted.
  ScopeChildren();
  for (const char* name : {"Dbf_PersDue", "Dbf_Pays", "Dbf_AddPays", "Dbf_Dubl", "Dbf_Change", "Dbf_Stage",
                           "Dbf_ExpPack", "Dbf_ConvOrg"}) {
    TDbTable* t = Table(QString::fromLatin1(name));
    if (!t || !t->IsOpen()) continue;
    for (;;) {
      t->First();
      if (t->Eof() || t->RecNo() == 0) break;
      t->Delete();
    }
  }
  // The person row goes last, once its children are gone.
  pers.Delete();
}

// Decides for each row whether its table shows it; tables not named here show every row.
bool TDataBox::RowFilter(const TDbTable& t, const TDbfTable& row) const {
  const int year = cfg_.ReportYear;
  const QString& o = t.ObjectName();
  if (o == "DBF_OrgDue") return row.GetInt("INFOYEAR") == year;
  if (o == "Dbf_OrgUnDue") {
    const TDbTable* due = const_cast<TDataBox*>(this)->Table("DBF_OrgDue");
    // Unit rows show only for the current org-due row and the report year; with no such row the
    // key is 0.
    const qint64 key = due && due->IsOpen() && due->RecNo() != 0 ? due->GetInt("UNIQNUM") : 0;
    return row.GetInt("UNIQLEV1") == key && row.GetInt("INFOYEAR") == year;
  }
  if (o == "Dbf_ExpPack") {
    // Compared by group key, as the "FindWM" tag does, so that DSV-1 and
    // DSV-3 rows (whose first three letters are alike) show in their modes.
    const QString mode = Codes::WorkModeGroupKey(cfg_.WorkMode);
    return !mode.isEmpty() && Codes::GroupKey(row.GetString("DOCTYPE")) == mode;
  }
  // The charge id as text must equal the key given to SetPayChargeKey; an empty key matches no
  // row, since the number text is never empty.
  if (o == "Dbf_AddPays") return QString::number(row.GetInt("PayChargID")) == payChargeKey_;
  if (o == "Dbf_CLBasis" || o == "Dbf_CLCateg" || o == "Dbf_CLAddIn") {
    // Classifier rows show only when their validity period covers the report year.
    return CodeValidity::InForceInYear(row.GetDate("D_BEGIN"), row.GetDate("D_END"), year);
  }
  return true;
}

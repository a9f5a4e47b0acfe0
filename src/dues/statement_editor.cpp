/*
 * Holds one statement being edited for a fixed year and keeps its end debt in step with it. Each
 * change to the accrued sums, the additional code or the money rows recomputes the end debt, using
 * the RoundADV11Sums setting read at construction. Open loads the year's first stored statement or
 * starts a fresh one. SetCategory can switch to another stored statement. Save, Finish and Exit
 * write through StatementStore, and Finish does so only after CheckFinish passes. The packs count
 * is kept as typed text until a save.
 */
#include "dues/statement_editor.h"

#include "codes/clock.h"
#include "codes/work_modes.h"
#include "dues/statement_store.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

TStatementEditor::TStatementEditor(TDataBox& box, int year)
    : box_(box), year_(year), roubles_(box.Cfg().RoundADV11Sums) {
  Fresh();
}

void TStatementEditor::Fresh() {
  s_ = TStatement();
  s_.year = year_;
  s_.formType = StatementRules::DefaultFormType(TClock::Today());
  s_.tarif = StatementRules::DefaultTariff(year_);
  in4xText_.clear();
}

// The date already shown is kept when the stored date is not valid. A stored count of 0 is shown
// as empty text. The end debt is recomputed, not taken from the stored statement.
void TStatementEditor::Load(const TStatement& stored) {
  const QDate shownDate = s_.dateFill;
  s_ = stored;
  StatementRules::ApplyLoadDefaults(s_, TClock::Today());
  if (!s_.dateFill.isValid()) s_.dateFill = shownDate;
  in4xText_ = s_.in4xCount != 0 ? QString::number(s_.in4xCount) : QString();
  for (TDueList l : {TDueList::Paid, TDueList::BegDebt}) StatementRules::SortByYear(s_.List(l));
  RecomputeEndDebt();
}

void TStatementEditor::Open(const QDate& dateFill) {
  Fresh();
  s_.dateFill = dateFill;
  if (auto s = StatementStore::First(box_, year_)) Load(*s);
  else RecomputeEndDebt();
}

// Reloads only for a category that differs (trimmed, ignoring case) and is stored under another
// key. Otherwise only the code changes and the rest of the statement is kept.
void TStatementEditor::SetCategory(const QString& catCode) {
  if (catCode.trimmed().compare(s_.catCode.trimmed(), Qt::CaseInsensitive) != 0) {
    if (auto s = StatementStore::ByCategory(box_, year_, catCode)) {
      if (s->uniqNum != s_.uniqNum) {
        Load(*s);
        return;
      }
    }
  }
  s_.catCode = catCode.trimmed();
}

void TStatementEditor::SetDopCode(int code) {
  s_.dopCode = code;
  RecomputeEndDebt();
}

void TStatementEditor::SetAccrued(qint64 ins, qint64 acc, qint64 add) {
  s_.insPart = ins;
  s_.accPart = acc;
  s_.addPart = add;
  RecomputeEndDebt();
}

void TStatementEditor::RecomputeEndDebt() { s_.endDebt = StatementRules::EndDebt(s_, roubles_); }

TDueRow TStatementEditor::NewRow() const {
  TDueRow r;
  r.year = year_;
  return r;
}

// A refused row beeps and changes nothing. A dropped row is not stored, and the row at index is
// left as it was. An index out of range appends. The lists are sorted afterwards, so indexes can
// shift.
StatementRules::TRowVerdict TStatementEditor::CommitRow(TDueList l, int index, const TDueRow& row) {
  using StatementRules::TRowVerdict;
  const TRowVerdict v = StatementRules::RowVerdict(row, Codes::LastYear(Codes::kModeSZV4));
  if (v == TRowVerdict::Refused) {
    box_.Io().Beep();
    return v;
  }
  auto& rows = s_.List(l);
  if (v == TRowVerdict::Keep) {
    TDueRow kept = row;
    kept.deleted = false;
    if (index >= 0 && index < int(rows.size())) rows[size_t(index)] = kept;
    else rows.push_back(kept);
  }
  for (TDueList each : {TDueList::Paid, TDueList::BegDebt}) StatementRules::SortByYear(s_.List(each));
  RecomputeEndDebt();
  return v;
}

// The row is only marked deleted, after the user confirms. It stays in the list until a save.
bool TStatementEditor::DeleteRow(TDueList l, int index) {
  auto& rows = s_.List(l);
  if (l == TDueList::EndDebt || index < 0 || index >= int(rows.size()) || rows[size_t(index)].deleted) return false;
  box_.Io().Beep();
  if (!box_.Io().Ask(QStringLiteral("Вы действительно хотите удалить данную запись ?"), QStringLiteral("Подтверждение")))
    return false;
  rows[size_t(index)].deleted = true;
  RecomputeEndDebt();
  return true;
}

// Takes the header fields of the first statement written. A stored men count of 0 leaves the shown
// count as it is.
bool TStatementEditor::Recalculate(bool filtered) {
  const StatementStore::TRecalcResult r = StatementStore::Recalculate(box_, year_, filtered);
  if (!r.done) return false;
  // The shown statement becomes the first one written; its lists stay.
  const auto stored = StatementStore::ByKey(box_, year_, r.groups.front().uniqNum);
  if (!stored) return false;
  s_.uniqNum = stored->uniqNum;
  s_.tarif = stored->tarif.trimmed().isEmpty() ? StatementRules::DefaultTariff(year_) : stored->tarif;
  s_.catCode = stored->catCode;
  s_.dopCode = stored->dopCode;
  if (stored->menCount != 0) s_.menCount = stored->menCount;
  s_.dateFill = stored->dateFill;
  s_.insPart = stored->insPart;
  s_.accPart = stored->accPart;
  s_.addPart = stored->addPart;
  RecomputeEndDebt();
  return true;
}

// Text that does not parse leaves the stored count unchanged.
void TStatementEditor::Save() {
  bool ok = false;
  const int n = in4xText_.trimmed().toInt(&ok);
  if (ok) s_.in4xCount = n;
  StatementStore::Save(box_, s_);
}

bool TStatementEditor::Finish() {
  if (!StatementRules::CheckFinish(s_, in4xText_, box_.Io())) return false;
  Save();
  return true;
}

// Saves without the checks of Finish.
void TStatementEditor::Exit() { Save(); }

/*
 * Carries out the work-period tab's commands on the shared TMemStage working copy. A Begin call
 * opens a pending row, Evaluate checks it, and then PostEntry puts it in place or CancelEntry
 * drops it. New keys come from StageStore::NewKey. Every question and message goes through the
 * data box's TUserIo. The owned TClassifierCodes adds classifier faults to the form rules' own
 * errors.
 */
#include "dues/stage_editor.h"

#include "checks/classifier_codes.h"
#include "dues/stage_store.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

TStageEditor::TStageEditor(TDataBox& box, TMemStage& mem, qint64 person, int year, int mode)
    : box_(box), mem_(mem), person_(person), year_(year), mode_(mode), codes_(std::make_unique<TClassifierCodes>(box)) {}

TStageEditor::~TStageEditor() = default;

bool TStageEditor::BeginAddMain() {
  TStageRow r;
  // Mode 6 proposes no free interval and asks nothing, so the new row starts with empty dates.
  if (mode_ != 6) {
    if (const auto free = mem_.FreeInterval(year_)) {
      r.perBegin = free->begin;
      r.perEnd = free->end;
    } else {
      box_.Io().Beep();
      if (!box_.Io().Ask(kYearFull, QString())) return false;
    }
  }
  // The key is taken only after the user has agreed to go on. If the counter fails, its message is
  // shown and no row is pending.
  try {
    r.uniqNum = StageStore::NewKey(box_, mode_);
  } catch (const TKvError& e) {
    box_.Io().Error(QString::fromUtf8(e.what()));
    return false;
  }
  r.uniqLev1 = person_;
  r.infoYear = year_;
  r.stageType = 0;
  mem_.BeginAppend(r);
  return true;
}

bool TStageEditor::BeginAddAdditional(int current) {
  if (!mem_.BeginAppendAdditional(current)) {
    box_.Io().Error(StageFormRules::kNeedsPreference);
    return false;
  }
  return true;
}

void TStageEditor::BeginEdit(int index) { mem_.BeginEdit(index); }

TStageFormContext TStageEditor::Context() const {
  TStageFormContext c;
  c.mode = mode_;
  c.year = year_;
  c.main = mem_.Pending() ? mem_.PendingMain() : nullptr;
  TDataBox* box = &box_;
  // Walks the whole Dbf_CLCalcWrk table from its first row and compares the end date as yyyyMMdd
  // text with the packed begin date. For example, an end of 28.02.2009 gives "20090228", which is
  // below "20090301", so that row is out of force for a period starting 1 March 2009.
  c.hasCalcRows = [box](const QString& code, DateStr::TPackedDate begin) {
    TDbTable* t = box->Table(QStringLiteral("Dbf_CLCalcWrk"));
    if (!t || !t->IsOpen() || code.isEmpty()) return false;
    const quint32 at = t->RecNo();
    const QString from = QString::number(begin);
    bool found = false;
    for (t->First(); !found && t->RecNo() != 0 && !t->Eof(); t->Next()) {
      // A row without an end date stays in force.
      const QDate endDate = t->GetDate("D_END");
      const bool inForce = endDate.isNull() || endDate.toString(QStringLiteral("yyyyMMdd")) >= from;
      found = inForce && t->GetString("BASIS").trimmed().contains(code);
    }
    // Puts the cursor back on the row it was on, so a bound view does not move.
    if (at != 0) t->GoTo(at);
    return found;
  };
  return c;
}

TStageFormState TStageEditor::Evaluate() {
  if (!mem_.Pending()) return {};
  TStageFormState st = StageFormRules::Evaluate(mem_.PendingRow(), Context());
  // Classifier faults join the form's errors with an "Ошибка: " prefix, so PostEntry refuses them
  // like any other error.
  for (const QString& fault : codes_->PeriodFaults(mem_.PendingRow())) st.errors << QStringLiteral("Ошибка: ") + fault;
  return st;
}

bool TStageEditor::PostEntry(int* index) {
  if (!mem_.Pending()) return false;
  // Evaluate runs again here, so the save always judges the row as it is now.
  if (Evaluate().HasErrors()) {
    box_.Io().Error(StageFormRules::kSaveRefused);
    return false;
  }
  const int i = mem_.Post();
  if (index) *index = i;
  return true;
}

void TStageEditor::CancelEntry() { mem_.Cancel(); }

bool TStageEditor::Delete(int index) {
  // An out-of-range index or an already deleted row is rejected without asking.
  if (index < 0 || index >= mem_.Count() || mem_.Row(index).deleted) return false;
  box_.Io().Beep();
  if (!box_.Io().Ask(kAskDelete, QString())) return false;
  mem_.MarkDeleted(index);
  return true;
}

bool TStageEditor::CheckOverlaps(const TMemStage& mem, int checkCross, TUserIo& io) {
  // Any CheckCross value other than 1 or 2 turns the check off. Value 1 warns and lets the save
  // continue; value 2 shows an error and stops it.
  if (checkCross != 1 && checkCross != 2) return true;
  if (mem.Overlaps().empty()) return true;
  if (checkCross == 2) {
    io.Error(kOverlap);
    return false;
  }
  io.Warning(kOverlap);
  return true;
}

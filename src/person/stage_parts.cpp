/*
 * Connects the card's part interface to the work periods and the contribution fields. TStagePart
 * loads the loaded person's periods for the report year into the data box's MemStage, checks them
 * for overlaps, hands them to the individual-information check and writes them only when changed,
 * through TCardWrites, so a failed save rolls them back with the person. TDuesPart resets the
 * previous-period amounts when they are not enabled.
 */
#include "person/stage_parts.h"

#include "dues/money.h"
#include "dues/pers_due.h"
#include "dues/stage_editor.h"
#include "dues/stage_store.h"
#include "person/card_due.h"
#include "person/table_writes.h"
#include "storage/data_box.h"

namespace Person {
namespace {

// Forwards StageStore's row writes into the card's TTableWrites so they join the save's rollback.
class TCardWrites : public StageStore::TRowWrites {
public:
  explicit TCardWrites(TTableWrites& w) : w_(w) {}
  void EditAndPost(TDbTable& t, const StageStore::TRowValues& v) override { w_.EditAndPost(t, v); }
  void AppendAndPost(TDbTable& t, const StageStore::TRowValues& v) override { w_.AppendAndPost(t, v); }
  void Delete(TDbTable& t) override { w_.Delete(t); }

private:
  TTableWrites& w_;
};

}  // namespace

void TStagePart::Load(TPersonCard& card) {
  // A card with no person empties the periods instead of loading.
  if (card.PersonKey() == 0) {
    box_.MemStage().Clear();
    return;
  }
  StageStore::LoadInto(box_.MemStage(), box_, card.PersonKey(), box_.ReportYear(), card.Mode());
}

void TStagePart::Clear(TPersonCard&) { box_.MemStage().Clear(); }

bool TStagePart::Validate(TPersonCard&, TCardOutcome& outcome) {
  if (TStageEditor::CheckOverlaps(box_.MemStage(), box_.Cfg().CheckCross, box_.Io())) return true;
  // An overlap refusal focuses the periods grid on its tab.
  outcome = {false, TStageEditor::kOverlap, QStringLiteral("DBG_Stage"), QStringLiteral("TS_Stage")};
  return false;
}

std::optional<std::vector<TStageRow>> TStagePart::Periods(TPersonCard&) { return box_.MemStage().Rows(); }

bool TStagePart::Modified() const { return box_.MemStage().Modified(); }

void TStagePart::Write(TPersonCard& card, TTableWrites& writes) {
  // Unchanged periods stay as they are on disk.
  if (!box_.MemStage().Modified()) return;
  TCardWrites w(writes);
  StageStore::Save(box_, box_.MemStage(), card.PersonKey(), box_.ReportYear(), card.Mode(), &w);
}

bool TDuesPart::Validate(TPersonCard& card, TCardOutcome&) {
  // When previous amounts are disabled, nonzero ones are set to "0" through SetValue, which marks
  // the card modified; this check never refuses.
  if (PersDueRules::PrevEnabled(CardDue(card))) return true;
  for (const char* control : {"CE2_PrevIns", "CE2_PrevAcc"})
    if (Money::ParseOr0(card.Value(QString::fromLatin1(control))) != 0) card.SetValue(QString::fromLatin1(control), "0");
  return true;
}

}  // namespace Person

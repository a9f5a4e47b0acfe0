/*
 * Answers completeness for the person list from the kept FULLINFSET mark where there is one, and
 * otherwise by running the check rules over the data module's tables. The rules object and its
 * data adapter are made on first need and then kept, so one object reports a broken rule once.
 * CompleteAt may move the person cursor to another record, and whenever it does it puts the cursor
 * back and restricts the child tables again.
 */
#include "checks/live_completeness.h"

#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "checks/full_inf_set.h"
#include "platform/error.h"
#include "storage/data_box.h"

// Without an io of its own, the data module's is used.
TLiveCompleteness::TLiveCompleteness(TDataBox& box, TUserIo* io) : box_(box), io_(io ? io : &box.Io()) {}

TLiveCompleteness::~TLiveCompleteness() = default;

std::optional<bool> TLiveCompleteness::Kept(const QString& fullInfSet, int mode, int year) {
  return TFullInfSet(fullInfSet).Test(TFullInfSet::Position(mode, year));
}

bool TLiveCompleteness::AskRules(int mode) {
  // Built only when the rules are first asked, so a list whose marks all answer never builds them.
  if (!rules_) {
    data_ = std::make_unique<TDataBoxCheckData>(box_);
    rules_ = std::make_unique<TCompleteness>(*data_, io_);
  }
  try {
    return rules_->EvaluateCheckRules(mode);
  } catch (const TKvError&) {
    return false;
  }
}

std::optional<bool> TLiveCompleteness::KeptMark(int mode, int year) {
  TDbTable& pers = box_.Get(QStringLiteral("Dbf_PersInfo"));
  // A year below zero means the data module's reporting year.
  return Kept(pers.GetString("FULLINFSET"), mode, year < 0 ? box_.ReportYear() : year);
}

bool TLiveCompleteness::Complete(int mode, int year) {
  // A kept mark answers without touching the tables; only a position past the field asks the
  // rules.
  if (const std::optional<bool> kept = KeptMark(mode, year)) return *kept;
  return AskRules(mode);
}

std::optional<bool> TLiveCompleteness::CompleteAt(quint32 recNo, const QString& fullInfSet, int mode) {
  // The kept text is read for the data module's reporting year.
  if (const std::optional<bool> kept = Kept(fullInfSet, mode, box_.ReportYear())) return kept;
  TDbTable* pers = box_.Table(QStringLiteral("Dbf_PersInfo"));
  if (!pers || !pers->IsOpen() || recNo == 0) return std::nullopt;
  // An edited person record, or a bulk or busy run, gives no answer rather than moving the cursor.
  if (pers->State() != Dbf::TEditState::Browse || box_.Bulk() || box_.Busy()) return std::nullopt;
  if (pers->RecNo() == recNo) {
    // For the same person there is no move, but the child tables are restricted again before the
    // rules read them.
    box_.ScopeChildren();
    return AskRules(mode);
  }
  // Another person: there for the rules and back, the child tables again
  // restricted to the person the windows show.
  const Dbf::TPosition at = pers->SavePosition();
  bool complete = false;
  try {
    // A record that cannot be reached gives no answer, with the position and the scope put back.
    if (!pers->GoTo(recNo)) {
      pers->RestorePosition(at);
      box_.ScopeChildren();
      return std::nullopt;
    }
    box_.ScopeChildren();
    complete = AskRules(mode);
  } catch (...) {
    pers->RestorePosition(at);
    box_.ScopeChildren();
    throw;
  }
  pers->RestorePosition(at);
  box_.ScopeChildren();
  return complete;
}

QString TLiveCompleteness::Flags() {
  TDbTable* pers = box_.Table(QStringLiteral("Dbf_PersInfo"));
  // With no open person table or no current record there is no mark.
  if (!pers || !pers->IsOpen() || pers->RecNo() == 0) return {};
  const QString kept = box_.FlagsText();
  // ВД takes precedence: once the document went into a pack, the rules are not asked.
  if (kept == QStringLiteral("ВД")) return kept;
  // Any other kept flag text is replaced by the completeness answer for the current work mode.
  return Complete(box_.WorkMode()) ? QString() : QStringLiteral("НД");
}

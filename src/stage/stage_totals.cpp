/*
 * Counts the whole insurance length and the length per territorial, special and service code over
 * periods given in order. Compute drops unusable rows and hands the rest to a fresh TCalc, whose
 * Run chooses the run-based or the row-based pass. Both passes keep one open main run (start, end,
 * activity, basis), and each code keeps its own open run inside its TStageCodeTotal. Closing a run
 * adds its normalised length, plus one day when the extra-day rule allows, using AddPeriods.
 * covered_ holds the latest end already counted, so a later run is moved past it. A TCalc never
 * resets res_ or its run state, which is why Compute builds a new one on each call.
 */
#include "stage/stage_totals.h"

#include <QDate>
#include <QStringList>
#include <algorithm>

using DateStr::TPackedDate;
using namespace StageCalc;

// Compares only the total and, per list and in order, each code and its total. regKoef, the run
// dates, organ and open do not take part.
bool TStageTotals::operator==(const TStageTotals& o) const {
  auto same = [](const std::vector<TStageCodeTotal>& a, const std::vector<TStageCodeTotal>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].code != b[i].code || a[i].total != b[i].total) return false;
    return true;
  };
  return total == o.total && same(ter, o.ter) && same(spec, o.spec) && same(wrk, o.wrk);
}

namespace {

// A closed work run with one of these bases gets no extra day.
const QStringList kNoExtraDay = {"СЕЗОН", "ЛЕПРО", "УИК104"};
// Special codes whose length comes from the row's year/month/day figures rather than from its
// dates.
const QStringList kSpecByFigures = {"ЗП12А", "ЗП12Б", "ЗП12В", "ЗП12Г", "ЗП12Д", "ЗП12Е", "ЗП12Ж",
                                    "ЗП12З", "ЗП12И", "ЗП12К", "ЗП12Л", "ЗП12М", "ЗП12О"};
// One day as a packed period; days sit in the units place, as Days() reads them.
constexpr TPackedPeriod kOneDay = 1;

// Returns v unchanged when it does not unpack to a valid date.
TPackedDate ShiftDays(TPackedDate v, int days) {
  const auto d = DateStr::PackedToDate(v);
  if (!d || d->isNull()) return v;
  return DateStr::DateToPacked(d->addDays(days));
}

// The length of a run by the end and start normalised as periods (a day 30
// or 31 carries into the next month, so 31 December covers its own day).
TPackedPeriod RunLength(TPackedDate start, TPackedDate end) {
  return SubtractPeriods(Normalized(end), Normalized(start));
}

enum TListKind { kTer, kSpec, kWrk };

class TCalc {
public:
  TCalc(const TStageCalcOptions& o) : opt_(o) {}

  // Both passes close their runs at the end. Clearing open afterwards still guarantees that
  // callers never see an entry marked open.
  TStageTotals Run(const std::vector<const TStageRow*>& rows) {
    if (opt_.method == 1)
      RunBased(rows);
    else
      RowBased(rows);
    for (auto* list : {&res_.ter, &res_.spec, &res_.wrk})
      for (TStageCodeTotal& c : *list) c.open = false;
    return res_;
  }

private:
  // The activity counts as work when it is "РАБОТА", or when it is empty and the options say so.
  bool IsWork(const QString& act) const {
    const QString a = act.trimmed();
    return a == "РАБОТА" || (opt_.emptyActivityIsWork && a.isEmpty());
  }

  // The closing day of a run is counted by one day more, except where the
  // normalised end already counts it: an end on the 31st carries into the
  // next month (31 December becomes 1 January), so adding a day there would
  // count that day twice.
  static bool EndCounted(TPackedDate end) { return DateStr::PackedDay(end) == 31; }

  // Example: a work run ending 30.06 with an ordinary basis gets one day more. One ending 31.12,
  // or one with basis "СЕЗОН", gets none.
  bool ExtraDay(const QString& act, const QString& basis, TPackedDate end) const {
    if (!IsWork(act) || kNoExtraDay.contains(basis.trimmed())) return false;
    return !EndCounted(end);
  }

  // ---------------------------------------------------------------- main run

  void CloseMain(bool final) {
    if (!mainOpen_) return;
    res_.total = AddPeriods(res_.total, RunLength(runStart_, runEnd_));
    // In the run-based method the very last run never gets the extra day. In the row-based method
    // it can.
    const bool lastRunOfRunBased = final && opt_.method == 1;
    if (!lastRunOfRunBased && ExtraDay(runAct_, runBasis_, runEnd_))
      res_.total = AddPeriods(res_.total, kOneDay);
    // covered_ only grows, so OpenMain always compares a new start against the furthest end
    // counted so far.
    covered_ = std::max(covered_, runEnd_);
    mainOpen_ = false;
  }

  // Opens a run, starting after what earlier runs already counted.
  void OpenMain(TPackedDate start, TPackedDate end, const TStageRow& r) {
    // Example: covered_ is 15.03 and a new run starts 10.03, so it now starts 16.03. Activity and
    // basis are recorded even if no run opens, because the row-based pass reads runBasis_ when it
    // closes codes.
    if (covered_ != 0 && start <= covered_) start = ShiftDays(covered_, 1);
    runAct_ = r.actCode;
    runBasis_ = r.stgRsn;
    // If the shift pushes the start past the end, the period lies wholly inside counted days and
    // no run opens.
    if (start > end) return;  // wholly inside what is counted
    runStart_ = start;
    runEnd_ = end;
    mainOpen_ = true;
  }

  // A row inside the open run can only push its end further. A shorter row never cuts it back.
  void ExtendMain(const TStageRow& r) {
    if (!mainOpen_)
      OpenMain(r.perBegin, r.perEnd, r);
    else
      runEnd_ = std::max(runEnd_, r.perEnd);
  }

  // Does the row begin after the run with at least one free day between?
  static bool Gap(TPackedDate begin, TPackedDate runEnd) {
    // The row must start after the run end in packed order and be at least 2 apart by DaysBetween.
    // Otherwise it continues the run.
    return begin > runEnd && DateStr::DaysBetween(begin, runEnd) >= 2;
  }

  TPackedPeriod CalcLength(const TStageRow& r) const {
    // The figures are packed as years*10000 + months*100 + days before normalising. For example,
    // 2, 3 and 15 give 20315.
    return Normalized(r.stgInfo0 * 10000 + r.stgInfo1 * 100 + r.stgInfo2);
  }

  // ---------------------------------------------------------------- codes

  std::vector<TStageCodeTotal>& List(TListKind k) {
    // Returns the result list for the kind; Entry and the final closing loops reach each list
    // through it.
    return k == kTer ? res_.ter : k == kSpec ? res_.spec : res_.wrk;
  }

  static QString CodeOf(const TStageRow& r, TListKind k) {
    return (k == kTer ? r.terCond : k == kSpec ? r.specCond : r.wrkRsn).trimmed();
  }

  // Finds the code by exact text, or appends a new entry, so each list keeps the order in which
  // codes first appear. The reference stays valid only until the next append to the same list.
  TStageCodeTotal& Entry(TListKind k, const QString& code) {
    auto& list = List(k);
    for (auto& c : list)
      if (c.code == code) return c;
    TStageCodeTotal entry;
    entry.code = code;
    list.push_back(entry);
    return list.back();
  }

  // Figures rather than dates, when the row carries them for the code.
  TPackedPeriod Figures(const TStageRow& r, TListKind k, const QString& code) const {
    if (k == kTer) {
      if (CalcLength(r) != 0) return CalcLength(r);
      return lastMainLength_;
    }
    if (k == kSpec) return kSpecByFigures.contains(code) ? CalcLength(r) : 0;
    // Length of service: the row's own months and days of service.
    if (code.contains(QStringLiteral("УВД")) || code.contains(QStringLiteral("ИТС")))
      return Normalized(r.wrkInfo1 * 100 + r.wrkInfo2);
    return 0;
  }

  // The same arithmetic as CloseMain, except that the caller decides whether the extra day
  // applies. EndCounted still blocks it for an end on the 31st.
  void CloseCode(TStageCodeTotal& c, bool extraDay) {
    if (!c.open) return;
    c.total = AddPeriods(c.total, RunLength(c.runStart, c.runEnd));
    if (extraDay && !EndCounted(c.runEnd)) c.total = AddPeriods(c.total, kOneDay);
    c.open = false;
  }

  // A first row sets both ends. Later rows may only extend the end, so the start stays that of the
  // row that opened the run.
  void AddDates(TStageCodeTotal& c, const TStageRow& r) {
    if (c.open) {
      c.runEnd = std::max(c.runEnd, r.perEnd);
    } else {
      c.runStart = r.perBegin;
      c.runEnd = r.perEnd;
      c.open = true;
    }
  }

  // ---------------------------------------------------------------- runs

  void RunBased(const std::vector<const TStageRow*>& rows) {
    bool firstMain = true;
    QString prevOrgan;
    for (const TStageRow* p : rows) {
      const TStageRow& r = *p;
      if (r.IsMain()) {
        const QString basis = r.stgRsn.trimmed();
        if (firstMain || r.organ != prevOrgan) {
          CloseMain(false);
          // "СЕЗОН" spans whole calendar years: from 1 January of the begin year to 31 December of
          // the end year. A packed date divided by 10000 gives the year.
          if (basis == "СЕЗОН") {
            OpenMain(DateStr::Pack(r.perBegin / 10000, 1, 1), DateStr::Pack(r.perEnd / 10000, 12, 31), r);
          } else if (basis == "УИК104") {
            runAct_ = r.actCode;
            runBasis_ = r.stgRsn;
            mainOpen_ = false;
            // The row's figures less one day go straight into the total and no run stays open. A
            // following row of the same organisation then opens a fresh run through ExtendMain.
            res_.total = res_.total + SubtractPeriods(CalcLength(r), kOneDay);
          } else {
            OpenMain(r.perBegin, r.perEnd, r);
          }
        } else if (mainOpen_ && Gap(r.perBegin, runEnd_)) {
          CloseMain(false);
          OpenMain(r.perBegin, r.perEnd, r);
        } else {
          ExtendMain(r);
        }
        prevOrgan = r.organ;
        firstMain = false;
        // Remembered for Figures, so the additional rows after this main row can use its length.
        lastMainLength_ = CalcLength(r);
      }
      for (TListKind k : {kTer, kSpec, kWrk}) {
        const QString code = CodeOf(r, k);
        if (code.isEmpty()) continue;
        TStageCodeTotal& c = Entry(k, code);
        if (k == kTer) c.regKoef = std::max(c.regKoef, r.regKoef);
        // A closing forced by a gap always gets the extra day, since Gap already needs a distance
        // of at least 2. One forced only by a change of organisation gets it for service codes, or
        // when the distance exceeds 1.
        if (c.open && (r.organ != c.organ || Gap(r.perBegin, c.runEnd))) {
          const bool gapDay = DateStr::DaysBetween(r.perBegin, c.runEnd) > 1;
          CloseCode(c, k == kWrk || gapDay);
        }
        const TPackedPeriod fig = Figures(r, k, code);
        if (fig != 0)
          c.total = AddPeriods(c.total, fig);
        else
          AddDates(c, r);
        // Kept so that the next row with this code can compare organisations.
        c.organ = r.organ;
      }
    }
    // The final closing: the main run without the extra day (final, method 1), and every code
    // still open with it.
    CloseMain(true);
    for (TListKind k : {kTer, kSpec, kWrk})
      for (TStageCodeTotal& c : List(k)) CloseCode(c, true);
  }

  // Breaks are decided against prevEnd, the latest end of any row so far (main or additional), and
  // prevOrgan. openCodes names exactly the date-counted codes opened since the last break, so a
  // break closes those and no others.
  void RowBased(const std::vector<const TStageRow*>& rows) {
    std::vector<std::pair<TListKind, QString>> openCodes;
    TPackedDate prevEnd = 0;
    QString prevOrgan;
    for (size_t i = 0; i < rows.size(); ++i) {
      const TStageRow& r = *rows[i];
      const bool first = i == 0, last = i + 1 == rows.size();
      const bool orgChanged = !first && r.organ != prevOrgan;
      const bool gap = !first && Gap(r.perBegin, prevEnd);
      if (r.IsMain()) {
        const QString basis = r.stgRsn.trimmed();
        if (basis == "СЕЗОН") {
          CloseMain(false);
          OpenMain(DateStr::Pack(r.perBegin / 10000, 1, 1), DateStr::Pack(r.perEnd / 10000, 12, 31), r);
        } else if (basis == "УИК104") {
          CloseMain(false);
          // "УИК104" here opens a run from the begin date for the length of the row's figures,
          // instead of adding them directly as the run-based pass does.
          OpenMain(r.perBegin, DateStr::AddToDate(r.perBegin, CalcLength(r)), r);
        } else if (first || !mainOpen_) {
          OpenMain(r.perBegin, r.perEnd, r);
        } else if (!orgChanged && !gap) {
          ExtendMain(r);
        } else {
          CloseMain(false);
          OpenMain(r.perBegin, r.perEnd, r);
        }
        lastMainLength_ = CalcLength(r);
      }
      // Codes are closed before this row's codes are added, so this row starts new runs.
      if (orgChanged || gap) {
        for (const auto& [k, code] : openCodes) {
          TStageCodeTotal& c = Entry(k, code);
          // Here c.organ holds the activity code set below, and runBasis_ is the basis of the
          // latest main row. So the extra day follows the code's last activity and the current
          // main basis.
          CloseCode(c, ExtraDay(c.organ, runBasis_, c.runEnd));
        }
        openCodes.clear();
      }
      for (TListKind k : {kTer, kSpec, kWrk}) {
        const QString code = CodeOf(r, k);
        if (code.isEmpty()) continue;
        TStageCodeTotal& c = Entry(k, code);
        if (k == kTer) c.regKoef = std::max(c.regKoef, r.regKoef);
        const TPackedPeriod fig = Figures(r, k, code);
        if (fig != 0) {
          c.total = AddPeriods(c.total, fig);
          continue;
        }
        // A code enters openCodes once per run, when its run opens.
        if (!c.open) openCodes.push_back({k, code});
        AddDates(c, r);
        c.organ = r.actCode;  // the activity decides the extra day on closing
      }
      // After the last row everything still open is closed, the main run with the extra day
      // allowed.
      if (last) {
        CloseMain(true);
        for (const auto& [k, code] : openCodes) {
          TStageCodeTotal& c = Entry(k, code);
          CloseCode(c, ExtraDay(c.organ, runBasis_, c.runEnd));
        }
        openCodes.clear();
      }
      // The first row sets prevEnd. After that it only grows, so a short row inside a long one
      // creates no gap.
      prevEnd = first ? r.perEnd : std::max(prevEnd, r.perEnd);
      prevOrgan = r.organ;
    }
    // organ held activity codes during this pass, so it is cleared before the results are
    // returned.
    for (TListKind k : {kTer, kSpec, kWrk})
      for (TStageCodeTotal& c : List(k)) c.organ.clear();
  }

  TStageCalcOptions opt_;
  TStageTotals res_;
  bool mainOpen_ = false;
  TPackedDate runStart_ = 0, runEnd_ = 0, covered_ = 0;
  QString runAct_, runBasis_;
  TPackedPeriod lastMainLength_ = 0;
};

}  // namespace

namespace StageCalc {

// Keeps rows that are not deleted, have both dates, and do not end before they begin. Pointers
// into rows are used only during this call.
TStageTotals Compute(const std::vector<TStageRow>& rows, const TStageCalcOptions& options) {
  std::vector<const TStageRow*> live;
  live.reserve(rows.size());
  for (const TStageRow& r : rows)
    if (!r.deleted && r.perBegin != 0 && r.perEnd != 0 && r.perEnd >= r.perBegin) live.push_back(&r);
  return TCalc(options).Run(live);
}

}  // namespace StageCalc

#pragma once
// Stage totals: the whole length of insurance record and the lengths under
// each territorial condition, special working condition and length-of-
// service condition, over a list of periods in begin order (StageCalc).
//
// Two variants, chosen by the SZVKStgCalcMethod setting: 1 counts in runs
// of neighbouring periods, any other value row by row. In both, days that
// two periods share are counted once: a period that begins inside a run
// extends it (and never shortens it), and a period of another organisation
// that begins inside the run just closed starts after it.
#include <QString>
#include <vector>

#include "stage/stage_calc_periods.h"
#include "stage/stage_row.h"

struct TStageCodeTotal {
  QString code;  // also its name in the grids
  StageCalc::TPackedPeriod total = 0;
  int regKoef = 0;  // territorial codes: the largest coefficient met, hundredths
  // The open run while counting.
  StageCalc::TPackedDate runStart = 0, runEnd = 0;
  QString organ;
  bool open = false;
};

struct TStageTotals {
  StageCalc::TPackedPeriod total = 0;  // "Общий трудовой стаж"
  std::vector<TStageCodeTotal> ter;    // TER_COND, "Территориальные условия"
  std::vector<TStageCodeTotal> spec;   // SPEC_COND, "Особые условия труда"
  std::vector<TStageCodeTotal> wrk;    // WRK_RSN, "Выслуга лет"
  bool operator==(const TStageTotals& o) const;
};

struct TStageCalcOptions {
  int method = 2;  // SZVKStgCalcMethod: 1 runs, anything else rows
  // Periods of modes 4 and 5 carry no activity; they are all work.
  bool emptyActivityIsWork = false;
};

namespace StageCalc {

// Deleted rows are skipped. All results start from zero.
TStageTotals Compute(const std::vector<TStageRow>& rows, const TStageCalcOptions& options = {});

// The packed length split for display: years, months, days.
inline int Years(TPackedPeriod p) { return p / 10000; }
inline int Months(TPackedPeriod p) { return p / 100 % 100; }
inline int Days(TPackedPeriod p) { return p % 100; }

}  // namespace StageCalc

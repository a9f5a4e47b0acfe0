#pragma once
// One work period as the working copy MemStage holds it: a main period
// (Stage.dbf, or convstg.dbf before 2002) or an additional preferential
// line (PrivStg.dbf, convpstg.dbf) that belongs to a main period.
//
// Rates and coefficients are kept in hundredths (1,25 is 125) so that
// comparisons against their limits are exact.
#include <QString>
#include <QtGlobal>

#include "stage/date_str.h"

struct TStageRow {
  qint64 uniqNum = 0;   // main: the period's own key; additional: 0
  qint64 uniqLev1 = 0;  // the person (both kinds, as the working copy keeps it)
  int infoYear = 0;
  DateStr::TPackedDate perBegin = 0;
  DateStr::TPackedDate perEnd = 0;
  QString specCond, posCode, stgRsn;
  int stgInfo0 = 0, stgInfo1 = 0, stgInfo2 = 0;
  QString stgInfo3;
  QString wrkRsn;
  int wrkInfo0 = 0, wrkInfo1 = 0, wrkInfo2 = 0;
  int wrkInfo3 = 0;  // rate, hundredths
  QString wrkCalc, terCond;
  int regKoef = 0;  // coefficient, hundredths
  QString craft, organ, actCode;
  int stageType = 0;  // 0 main, 1 additional
  bool deleted = false;
  // An additional row: the key of the main period it belongs to. The link
  // is kept explicitly so that an additional row stays with its period
  // whatever the order or the dates become.
  qint64 mainKey = 0;

  bool IsMain() const { return stageType != 1; }
  // Does the period carry any preferential code of its own?
  bool HasPreference() const {
    return !terCond.trimmed().isEmpty() || !specCond.trimmed().isEmpty() || !wrkRsn.trimmed().isEmpty();
  }
  bool operator==(const TStageRow&) const = default;
};

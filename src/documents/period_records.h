#pragma once
// The work-period records shared by the individual-information kinds: a
// СТАЖ with its ЛГОТ lines from a period of Stage.dbf/PrivStg.dbf, and a
// ПСТЖ with its ПЛГТ lines from a period before registration
// (convstg.dbf/convpstg.dbf).
#include "documents/szv4_person.h"
#include "exchange/text/record.h"
#include "stage/stage_row.h"

namespace PeriodRecords {

// СТАЖ numbered `number`, from begin to end with the period's conditions.
TRecord Stazh(int number, qint32 begin, qint32 end, const TSzv4Conditions& c);
// ЛГОТ with the conditions of one privileged line (its number is set when
// the document is written).
TRecord Lgot(const TSzv4Conditions& c);

// ПСТЖ numbered within its activity, and ПЛГТ numbered within its period.
TRecord Pstzh(int number, const TStageRow& r);
TRecord Plgt(int number, const TStageRow& r);

}  // namespace PeriodRecords

#pragma once
// Loading and saving the working copy of a person's work periods through
// the data module's tables: Stage.dbf with PrivStg.dbf for the years from
// 2002 (modes 4 and 5), ConvOrg.dbf with convstg.dbf and convpstg.dbf for
// the work before registration (mode 6).
#include <vector>

#include "stage/mem_stage.h"
#include "stage/stage_totals.h"

class TDataBox;
class TDbTable;

namespace StageStore {

// The periods of the person in the year (mode 6: all of the person's
// periods before registration), main rows with their additional lines.
std::vector<TStageRow> Load(TDataBox& box, qint64 person, int year, int mode);
inline void LoadInto(TMemStage& mem, TDataBox& box, qint64 person, int year, int mode) {
  mem.Load(Load(box, person, year, mode));
}

// A new key for a main period of the mode. Throws TKvError
// ("Ошибка генерации уникального ключа").
qint64 NewKey(TDataBox& box, int mode);

// Writes the working copy back: deleted periods leave the tables with
// their lines, the others are written in place or appended, and every
// period's additional lines are rewritten. The tables' views are restored.
void Save(TDataBox& box, const TMemStage& mem, qint64 person, int year, int mode);

// The stage totals of the person's periods as stored, by the data module's
// SZVKStgCalcMethod setting (periods of modes 4 and 5 all count as work).
TStageTotals Totals(TDataBox& box, qint64 person, int year, int mode);
TStageCalcOptions CalcOptions(const TDataBox& box, int mode);

// Reads one main period's fields from the current row of a Stage.dbf,
// PrivStg.dbf, convstg.dbf or convpstg.dbf cursor (the fields it has).
TStageRow ReadRow(const TDbTable& t);
void WriteRow(const TStageRow& r, TDbTable& t);

}  // namespace StageStore

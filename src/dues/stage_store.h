#pragma once
// Loading and saving the working copy of a person's work periods through
// the data module's tables: Stage.dbf with PrivStg.dbf for the years from
// 2002 (modes 4 and 5), ConvOrg.dbf with convstg.dbf and convpstg.dbf for
// the work before registration (mode 6).
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "stage/mem_stage.h"
#include "stage/stage_totals.h"

class TDataBox;
class TDbTable;

namespace StageStore {

// Field values of one row, in the order they are set; a null QVariant
// empties the field.
using TRowValues = std::vector<std::pair<QString, QVariant>>;

// How the rows reach the tables. The person card's save passes its own,
// which remembers every write so that a failure undoes them all.
class TRowWrites {
public:
  virtual ~TRowWrites() = default;
  virtual void EditAndPost(TDbTable& t, const TRowValues& values) = 0;  // the current row
  virtual void AppendAndPost(TDbTable& t, const TRowValues& values) = 0;
  virtual void Delete(TDbTable& t) = 0;  // the current row, nothing below it
};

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
// Without writes the rows are written straight away.
void Save(TDataBox& box, const TMemStage& mem, qint64 person, int year, int mode, TRowWrites* writes = nullptr);

// The stage totals of the person's periods as stored, by the data module's
// SZVKStgCalcMethod setting (periods of modes 4 and 5 all count as work).
TStageTotals Totals(TDataBox& box, qint64 person, int year, int mode);
TStageCalcOptions CalcOptions(const TDataBox& box, int mode);

// Reads one main period's fields from the current row of a Stage.dbf,
// PrivStg.dbf, convstg.dbf or convpstg.dbf cursor (the fields it has).
TStageRow ReadRow(const TDbTable& t);
// The values of a row for the fields that table t has.
TRowValues RowValues(const TStageRow& r, const TDbTable& t);

}  // namespace StageStore

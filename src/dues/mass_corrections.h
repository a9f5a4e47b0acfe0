#pragma once
// The mass corrections of work periods and of contributions: over every
// person that the person table shows (with its filter), in the reporting
// year of the data module.
#include <QString>
#include <set>

#include "dues/pers_due.h"
#include "stage/stage_row.h"

class TDataBox;

enum class TStageMassMode { Add, Change, DeleteAll };

struct TStageMassParams {
  TStageMassMode mode = TStageMassMode::Add;
  TStageRow values;             // the values of the ticked fields
  std::set<QString> fields;     // ticked: "PER_BEGIN", "PER_END", "SPEC_COND" … as in MemStage
  bool onlyIfSingle = false;    // "Изменять если запись о стаже одна "
  bool onlyIfNone = false;      // "Добавлять при отсутствии записей"
};

struct TDuesMassParams {
  TPersDue values;
  std::set<QString> fields;  // ticked: "CATCODE", "DOPCODE", "INFOTYPE", "CORRTYPE", "INSURPART" …
};

namespace MassCorrections {

// Both ask first and report through the data module's TUserIo; false when
// refused or declined. They return the number of persons changed in count.
bool Stage(TDataBox& box, const TStageMassParams& p, int* count = nullptr);
bool Dues(TDataBox& box, const TDuesMassParams& p, int* count = nullptr);

// Writes the ticked fields of values into a row (used by both the mass
// correction and the command line).
void ApplyFields(TStageRow& row, const TStageRow& values, const std::set<QString>& fields);
void ApplyFields(TPersDue& due, const TPersDue& values, const std::set<QString>& fields);

}  // namespace MassCorrections

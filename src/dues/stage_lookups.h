#pragma once
// The look-up lists of the work-period entry window, from the classifiers
// of the codes folder: territorial conditions, special working conditions
// (without the old code ЗП12Л), bases of calculated record, further codes
// ("ДЕКРЕТ", "ДЕТИ" …), length-of-service grounds, their ways of
// calculation and the kinds of activity. Each list holds only the entries
// valid for the period; the three classifiers with a reporting-year rule
// (bases, further codes) also keep to it.
#include <QString>
#include <vector>

#include "stage/stage_row.h"

class TDataBox;

struct TCodeChoice {
  QString code;
  QString name;
  bool operator==(const TCodeChoice&) const = default;
};

namespace StageLookups {

// The entry window's fields that have a list.
const QStringList& Fields();

// The entries for the field of the row; empty for a field without a list
// or a missing classifier. WRK_CALC is limited to the row's ground.
std::vector<TCodeChoice> Choices(TDataBox& box, const QString& field, const TStageRow& row);

// Is an entry with these validity dates valid for the period? Empty dates
// are open ends; an empty period is inside every entry.
bool ValidFor(const QDate& from, const QDate& to, DateStr::TPackedDate begin, DateStr::TPackedDate end);

}  // namespace StageLookups

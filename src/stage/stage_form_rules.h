#pragma once
// The rules of the work-period entry window (TFormStage): which fields are
// open for input, their captions, and the errors and warnings of a period.
// Every change of a field re-runs Evaluate over the whole row; fields that
// a rule closes are cleared in the row.
#include <QString>
#include <QStringList>
#include <functional>
#include <set>

#include "stage/stage_row.h"

// Field names as in MemStage ("PER_END", "WRK_INFO3" …).
struct TStageFormState {
  std::set<QString> enabled;
  QString stgInfoCaption;  // "Мес/ Дни", "Годы/ Мес/ Дни", "Часы/ Минуты"
  QString wrkInfoCaption;  // "Мес/ Дни", "Часы", "Часы/ Мин ", "Кол-во" or ""
  int stgInfo1Digits = 2;  // four for the diver's hours
  QStringList errors;      // each "Ошибка: " + text
  QStringList warnings;    // each "Предупр: …"

  bool Enabled(const QString& field) const { return enabled.count(field) > 0; }
  bool HasErrors() const { return !errors.isEmpty(); }
  // The message box of the window: errors, then warnings, one a line.
  QString Text() const { return (errors + warnings).join('\n'); }
};

struct TStageFormContext {
  int mode = 5;  // work mode 4, 5 or 6
  int year = 0;  // reporting year
  // The main period of an additional row; nullptr for a main row.
  const TStageRow* main = nullptr;
  // Does the calculation classifier offer rows for this length-of-service
  // code from this begin date on? Unset: never.
  std::function<bool(const QString& wrkRsn, DateStr::TPackedDate begin)> hasCalcRows;
};

namespace StageFormRules {

inline const QString kSaveRefused = QStringLiteral("При заполнении формы обнаружены ошибки !\r Сохранение невозможно");
inline const QString kNeedsPreference =
    QStringLiteral("Дополнительная запись может быть введена \rтолько при наличии льготы в основном стаже!");

// Enables, clears and validates; the row is changed in place.
TStageFormState Evaluate(TStageRow& row, const TStageFormContext& ctx);

// Rate limits of WRK_INFO3 and REGKOEF, in hundredths.
bool RateInRange(int hundredths);
bool KoefInRange(int hundredths);

}  // namespace StageFormRules

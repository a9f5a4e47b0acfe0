#pragma once
// Work modes of the main window (1..8, one per document kind) with their
// group keys and ranges of reporting years.
#include <QDate>
#include <QString>

#include "codes/clock.h"

namespace Codes {

inline constexpr int kWorkModeFirst = 1;
inline constexpr int kWorkModeLast = 8;

enum TWorkMode : int {
  kModeADV1 = 1,
  kModeADV2 = 2,
  kModeADV3 = 3,
  kModeOldInfo = 4,  // SZV-3 and earlier individual information
  kModeSZV4 = 5,
  kModeSZVK = 6,
  kModeDSV1 = 7,
  kModeDSV3 = 8,
};

// "АНК", "ОБМ", "ДУБ", "ИН3", "ИН4", "КОН", "ДВ1", "ДВ3"; empty for other numbers.
QString WorkModeGroupKey(int mode);

// First reporting year: 1996 for mode 4, 2008 for modes 7 and 8, 2002 for
// every other number (also used to number the completeness marks).
int FirstYear(int mode);

// Last reporting year: 2001 for mode 4; otherwise the current year in
// January..September and the next year from October on.
int LastYear(int mode, const QDate& today = TClock::Today());

// Year offered first: 2001 for mode 4; otherwise the previous year in
// January and the current year from February to December.
int DefaultYear(int mode, const QDate& today = TClock::Today());

// A reporting year outside [FirstYear, LastYear] becomes DefaultYear; a
// year inside stays (done when a database is opened).
int FitReportYear(int mode, int year, const QDate& today = TClock::Today());

}  // namespace Codes

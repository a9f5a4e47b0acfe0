#include "codes/work_modes.h"

namespace Codes {
namespace {

constexpr int kOldInfoFirstYear = 1996;
constexpr int kOldInfoLastYear = 2001;
constexpr int kDsvFirstYear = 2008;
constexpr int kCommonFirstYear = 2002;
// From this month on the next year is already open for reports.
constexpr int kNextYearOpensInMonth = 10;

}  // namespace

QString WorkModeGroupKey(int mode) {
  switch (mode) {
    case kModeADV1: return QStringLiteral("АНК");
    case kModeADV2: return QStringLiteral("ОБМ");
    case kModeADV3: return QStringLiteral("ДУБ");
    case kModeOldInfo: return QStringLiteral("ИН3");
    case kModeSZV4: return QStringLiteral("ИН4");
    case kModeSZVK: return QStringLiteral("КОН");
    case kModeDSV1: return QStringLiteral("ДВ1");
    case kModeDSV3: return QStringLiteral("ДВ3");
    default: return QString();
  }
}

int FirstYear(int mode) {
  switch (mode) {
    case kModeOldInfo: return kOldInfoFirstYear;
    case kModeDSV1:
    case kModeDSV3: return kDsvFirstYear;
    default: return kCommonFirstYear;
  }
}

int LastYear(int mode, const QDate& today) {
  if (mode == kModeOldInfo) return kOldInfoLastYear;
  return today.month() >= kNextYearOpensInMonth ? today.year() + 1
                                                : today.year();
}

int DefaultYear(int mode, const QDate& today) {
  if (mode == kModeOldInfo) return kOldInfoLastYear;
  // The last year less one in January (the past year is still being
  // reported) and from October (the next year is open but not yet current):
  // so the current year from February to December, the past one in January.
  const int last = LastYear(mode, today);
  if (today.month() == 1 && last == today.year()) return last - 1;
  if (today.month() >= kNextYearOpensInMonth) return last - 1;
  return last;
}

int FitReportYear(int mode, int year, const QDate& today) {
  if (year < FirstYear(mode) || year > LastYear(mode, today))
    return DefaultYear(mode, today);
  return year;
}

}  // namespace Codes

#pragma once
// The formats of value references: "[Sum:money]", "[Birthday:date]",
// "[PFNum:snils]". A value that does not read as the format expects is
// shown as it came, so a form never loses what the caller gave.
#include <QString>

#include "platform/report/report_template.h"

namespace ReportFormat {
// money: "1234.5" -> "1 234,50" (kopecks, no floating point);
// rub: whole roubles "1 235", halves away from zero;
// date: "2005-01-05", "20050105", "05.01.2005" or "05/01/2005" -> "05.01.2005",
//       the blank dates "0" and "18991230" -> "";
// snils: eleven digits -> "123-456-789 01";
// upper: upper case;
// nz: nothing for a number that is zero ("0", "0.00"), else as it came
//     (counts and years a form leaves blank rather than print 0).
QString Apply(TReportFormat format, const QString& value);
}  // namespace ReportFormat

#pragma once
// The filter conditions written as text, for the command line:
//   office="ЦЕХ 1";unload=yes;packs=3,17-;logic=or
// Pairs key=value separated by ";". A value may stand in double quotes
// (a quote inside doubled), so that it can hold ";" or "=". The value is
// taken as it stands: it is compared with the data, never evaluated.
//   logic   and | or | not-and | not-or     (or 0..3)
//   office  department text
//   unload  all | yes | no                  (or 0..2)
//   packs   pack numbers for unload=yes, e.g. -5,7,9-12,17-
//   full    all | yes | no                  (or 0..2)
//   cat     category code
//   avia    yes | no
//   info    information type: 1 | 2 | ИСХД | ПЕНС
//   corr    correction type: 0 | 1 | 2 | КОРР | ОТМН
//   spec, wrk, ter, all   the work-period boxes: yes | no
#include <QString>

#include "workspace/filter_conditions.h"

namespace Workspace {

// Throws TKvError naming the key or value that is not understood.
TFilterConditions ParseFilterSpec(const QString& text);
// The same conditions written back (keys in the order above, only those
// that differ from the defaults).
QString FilterSpecText(const TFilterConditions& c);

}  // namespace Workspace

#pragma once
// The auto-correction of a person's work before registration (the SZV-K
// periods of convstg.dbf under their employers in ConvOrg.dbf), through
// the work-period working copy: employer names and professions normalised,
// impossible years brought back into the last century, and periods of the
// same employer and activity gathered into one employer group.
#include <QString>

#include "stage/date_str.h"

class TDataBox;

class TPreRegistrationFix {
public:
  explicit TPreRegistrationFix(TDataBox& box) : box_(box) {}

  // One person. True when anything changed; the working copy is then
  // saved and employer groups left without periods are removed.
  bool Person(qint64 person, bool regroup, bool correct);

  // A year after 2010 or before 1899 becomes 1900 + year mod 100; month
  // and day stay. An empty date stays empty.
  static DateStr::TPackedDate FixYear(DateStr::TPackedDate date);
  // What employer names and activity codes are compared by.
  static QString GroupKey(const QString& organ, const QString& actCode);

private:
  TDataBox& box_;
};

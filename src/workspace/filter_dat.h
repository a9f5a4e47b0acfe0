#pragma once
// Filter.dat: the filter window's conditions kept between runs, one
// record of 66 bytes (integers little-endian, texts as a length byte and
// up to 40 or 4 characters in code page 1251):
//    0  41  department
//   42   2  CB_UnLoad item, signed
//   44   2  CB_FullData item, signed
//   46   5  category code
//   52   2  information type code (0 when none is chosen), signed
//   54   2  CB_DopCode item, signed
//   56   5  category code again
//   61   4  the four work-period boxes, 0/1 each
// Bytes 41, 51 and 65 are filler. The logic, the pack numbers and the
// correction type are not kept.
#include <QByteArray>
#include <QString>

#include "workspace/filter_conditions.h"

namespace Workspace {

class TFilterDat {
public:
  static constexpr int kSize = 66;
  static const QString kFileName;  // "Filter.dat"

  static QByteArray Encode(const TFilterConditions& c);
  // The kept conditions over defaults (logic "A и B", no pack numbers, no
  // correction type). A record that is not one of ours (wrong size, a
  // length or item out of range, a box neither 0 nor 1) throws TKvError
  // saying what is wrong; nothing else is assumed of the bytes.
  static TFilterConditions Decode(const QByteArray& bytes);

  // In the organisation folder. Read: nullopt when there is no file; a
  // damaged one throws as Decode does. Write throws TKvError on failure.
  static bool Exists(const QString& orgFolder);
  static TFilterConditions Read(const QString& orgFolder);
  static void Write(const QString& orgFolder, const TFilterConditions& c);
};

}  // namespace Workspace

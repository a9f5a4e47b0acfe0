#pragma once
// What the individual information SZV-4 of one person and year is made
// of: the contribution row and the work periods with their privileged
// conditions, read once from the data module's tables, and the rules that
// follow from them (the person's SZV-4 class and the group key that cuts
// packs).
#include <QByteArray>
#include <QChar>
#include <QString>
#include <vector>

class TDataBox;

// The conditions of a work period or of one of its privileged lines.
struct TSzv4Conditions {
  QString specCond, posCode, stgRsn;
  qint64 stgInfo1 = 0, stgInfo2 = 0;
  QString stgInfo3, wrkRsn;
  qint64 wrkInfo1 = 0, wrkInfo2 = 0;
  double wrkInfo3 = 0;
  QString terCond;
  double regKoef = 0;

  // A special period: any basis, position code or days value filled.
  bool Special() const;
  // Special only by its days value.
  bool DaysOnly() const;
};

struct TSzv4Period {
  qint32 begin = 0, end = 0;  // packed dates
  TSzv4Conditions cond;
  std::vector<TSzv4Conditions> privileged;
};

struct TSzv4Person {
  // PersDue.dbf of the year; sums in kopecks.
  bool hasDue = false;
  QString catCode;  // as stored, trimmed
  qint64 dopCode = 0, infoType = 0, corrType = 0;
  bool dopEmpty = true, infoEmpty = true, corrEmpty = true;
  qint64 insurPart = 0, accumPart = 0, addTarif = 0, prevIns = 0, prevAcc = 0;
  qint64 mWorkDis = 0, dWorkDis = 0, mSalLes = 0, dSalLes = 0;
  std::vector<TSzv4Period> periods;

  // Widths of CATCODE and TER_COND as the tables define them (0: unknown).
  int catWidth = 0, terWidth = 0;

  bool HasEarlierAccruals() const { return prevIns != 0 || prevAcc != 0; }
  int RowCount() const;  // periods and privileged lines together
  // '1' full form, '2' special periods, '3' short form, '4' special only
  // by days (with `daysApart`).
  QChar Class(bool daysApart) const;
  QString GroupKey(bool daysApart) const;
  int GroupKeyWidth() const;
};

namespace Szv4 {
// Reads the current person's data of the year from the data module, whose
// child tables stand on that person and year.
TSzv4Person Read(TDataBox& box);
// The same read for a walk over many persons: only the contribution and
// period tables are put on the person, and they are left where the read
// ends (the walk ends with TDataBox::RescopeChildren).
TSzv4Person ReadInWalk(TDataBox& box);
// The person's data as bytes and back, to be put aside during a run;
// Unpack is false for bytes Pack did not make.
QByteArray Pack(const TSzv4Person& p);
bool Unpack(const QByteArray& bytes, TSzv4Person& p);
// Whether a class is the short form SZV-4-2.
inline bool IsShortForm(QChar cls) { return cls == QLatin1Char('3'); }
// The class within a group key of the given category width.
QChar ClassOfKey(const QString& key, int catWidth);
}  // namespace Szv4

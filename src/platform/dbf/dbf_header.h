#pragma once
// The header of a .dbf file: what it says about the records, and the
// field layout worked out from it. Reading never trusts the file: every
// size is checked before it is used.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include "platform/dbf/dbf_defs.h"

namespace Dbf {

struct TFieldLayout {
  TFieldDef def;
  int offset = 0;  // within the record; byte 0 is the deleted mark
};

enum class TMemoKind { None, Dbt3, Dbt4, Fpt };

class TDbfHeader {
public:
  static constexpr int kPrefix = 32;          // fixed part before the field descriptors
  static constexpr qint64 kCounterOffset = 16;  // our change counter (4 bytes)
  static constexpr quint8 kLanguageCp866 = 0x65;

  // Builds the header of a new table. Throws TKvError on a bad definition.
  static TDbfHeader ForNew(const TFieldList& fields);
  // Parses the first bytes of a file (at least the whole header when the
  // file is long enough). Throws TKvError naming the file when it is not a
  // table we can read.
  static TDbfHeader Parse(const QByteArray& bytes, const QString& fileName);
  // How many header bytes Parse needs, from the first 32 bytes (0 when the
  // prefix is too short to tell).
  static int NeededBytes(const QByteArray& prefix);

  QByteArray Serialize() const;  // whole header including the 0x0D terminator

  quint8 version = 0x03;
  QDate lastUpdate;
  quint32 recordCount = 0;
  int headerLength = 0;
  int recordLength = 0;
  quint8 language = kLanguageCp866;
  quint32 counter = 0;
  TMemoKind memo = TMemoKind::None;
  QList<TFieldLayout> fields;

  bool HasMemoFields() const;
  qint64 RecordOffset(quint32 recNo) const { return qint64(headerLength) + qint64(recNo - 1) * recordLength; }
  int FieldIndex(const QString& name) const;

  // The 20 header bytes that change with every post (offsets 0..19):
  // date, record count and the change counter.
  static void PatchCounts(QByteArray& first20, const QDate& date, quint32 count, quint32 counter);
};

}  // namespace Dbf

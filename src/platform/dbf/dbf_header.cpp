/*
 * Converts a dBASE header between bytes and TDbfHeader. ForNew builds a header from field
 * definitions, Parse reads one from a file's leading bytes, and Serialize writes it back.
 * NeededBytes tells a reader how much to read for Parse. PatchCounts rewrites only the date,
 * record count and counter. Multi-byte numbers are little-endian, and every failure is raised as
 * TKvError with a message for the user.
 */
#include "platform/dbf/dbf_header.h"

#include <QSet>

#include <cstring>

#include "platform/error.h"
#include "platform/text.h"

namespace Dbf {
namespace {

quint16 U16(const QByteArray& b, int at) {
  // The low byte comes first, so the bytes 2C 01 read as 300.
  return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}
quint32 U32(const QByteArray& b, int at) {
  return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8) | (quint32(quint8(b[at + 2])) << 16) |
         (quint32(quint8(b[at + 3])) << 24);
}
void Put16(QByteArray& b, int at, quint32 v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(QByteArray& b, int at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

bool KnownVersion(quint8 v) {
  switch (v) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32:
    case 0x43: case 0x63: case 0x83: case 0x8B: case 0x8E: case 0xCB: case 0xE5: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}

QString NotATable(const QString& file, const QString& why) {
  return QStringLiteral("Файл %1 не является таблицей DBF: %2").arg(file, why);
}

// A valid name has 1-10 characters, each an ASCII letter, a digit or an underscore, and starts
// with a letter. For example, "_X" and names with non-ASCII letters fail.
bool ValidName(const QString& n) {
  if (n.isEmpty() || n.size() > 10) return false;
  for (QChar c : n)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_')) return false;
  return n[0].isLetter();
}

}  // namespace

TDbfHeader TDbfHeader::ForNew(const TFieldList& defs) {
  if (defs.isEmpty()) throw TKvError(QStringLiteral("Таблица должна содержать хотя бы одно поле"));
  TDbfHeader h;
  QSet<QString> names;
  int offset = 1;
  bool memo = false;
  // Each definition is copied, so the widths forced below change only the stored layout and not
  // the caller's list.
  for (TFieldDef f : defs) {
    if (!ValidName(f.name))
      throw TKvError(QStringLiteral("Недопустимое имя поля \"%1\"").arg(f.name));
    const QString up = f.name.toUpper();
    // Names are compared uppercased, so "Name" and "NAME" count as duplicates.
    if (names.contains(up)) throw TKvError(QStringLiteral("Поле %1 указано дважды").arg(f.name));
    names.insert(up);
    switch (f.type) {
      case TFieldType::Char:
        // 255 still fits the one-byte width; the pack registry's file name needs it.
        if (f.width < 1 || f.width > 255)
          throw TKvError(QStringLiteral("Недопустимая ширина поля %1: %2").arg(f.name).arg(f.width));
        f.decimals = 0;
        break;
      case TFieldType::Num:
      case TFieldType::Float:
        // Decimals may be at most the width minus 2: width 5 allows 3 decimals and rejects 4.
        if (f.width < 1 || f.width > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
          throw TKvError(QStringLiteral("Недопустимая ширина поля %1: %2,%3").arg(f.name).arg(f.width).arg(f.decimals));
        break;
      case TFieldType::Date: f.width = 8; f.decimals = 0; break;
      case TFieldType::Logical: f.width = 1; f.decimals = 0; break;
      case TFieldType::Memo: f.width = 10; f.decimals = 0; memo = true; break;
      default:
        throw TKvError(QStringLiteral("Недопустимый тип поля %1").arg(f.name));
    }
    TFieldLayout l;
    l.def = f;
    // Offsets start at 1 because byte 0 of each record is the deletion flag. C 10, N 5 and D give
    // offsets 1, 11 and 16, and a record length of 24.
    l.offset = offset;
    offset += f.width;
    h.fields.append(l);
  }
  // The record length must fit the 16 bits it is stored in.
  if (offset > 65535) throw TKvError(QStringLiteral("Слишком длинная запись таблицы"));
  h.version = memo ? 0x83 : 0x03;
  h.memo = memo ? TMemoKind::Dbt3 : TMemoKind::None;
  h.recordLength = offset;
  // One 32-byte descriptor per field, plus the terminator byte, follows the prefix.
  h.headerLength = kPrefix + 32 * int(h.fields.size()) + 1;
  h.lastUpdate = QDate::currentDate();
  h.language = kLanguageCp866;
  return h;
}

int TDbfHeader::NeededBytes(const QByteArray& prefix) {
  // Returns 0 when the prefix is short. Otherwise it returns the stored header length, which Parse
  // still checks.
  if (prefix.size() < kPrefix) return 0;
  return U16(prefix, 8);
}

TDbfHeader TDbfHeader::Parse(const QByteArray& b, const QString& file) {
  if (b.size() < kPrefix) throw TKvError(NotATable(file, QStringLiteral("файл слишком короткий")));
  TDbfHeader h;
  h.version = quint8(b[0]);
  if (!KnownVersion(h.version)) throw TKvError(NotATable(file, QStringLiteral("неизвестный формат")));
  const int yy = quint8(b[1]), mm = quint8(b[2]), dd = quint8(b[3]);
  h.lastUpdate = QDate(yy < 100 ? 1900 + yy : 1900 + yy, mm, dd);
  // A date that does not exist, such as one with month 0, becomes a null QDate.
  if (!h.lastUpdate.isValid()) h.lastUpdate = QDate();
  h.recordCount = U32(b, 4);
  h.headerLength = U16(b, 8);
  h.recordLength = U16(b, 10);
  h.counter = U32(b, int(kCounterOffset));
  h.language = quint8(b[29]);
  // The header must hold at least one descriptor and the terminator. A record needs the deletion
  // flag plus at least one byte.
  if (h.headerLength < kPrefix + 32 + 1)
    throw TKvError(NotATable(file, QStringLiteral("неверная длина заголовка")));
  if (b.size() < h.headerLength) throw TKvError(NotATable(file, QStringLiteral("заголовок обрезан")));
  if (h.recordLength < 2) throw TKvError(NotATable(file, QStringLiteral("неверная длина записи")));

  // Field descriptors up to the 0x0D terminator.
  QList<TFieldLayout> fields;
  int pos = kPrefix;
  // Descriptors end at 0x0D, or when no whole 32-byte descriptor fits before headerLength.
  while (pos + 32 <= h.headerLength && quint8(b[pos]) != 0x0D) {
    const char* d = b.constData() + pos;
    int nameLen = 0;
    while (nameLen < 11 && d[nameLen] != 0) ++nameLen;
    TFieldLayout l;
    l.def.name = QString::fromLatin1(d, nameLen).trimmed();
    // The type letter is kept even when it is not one of the enum's named values.
    l.def.type = static_cast<TFieldType>(d[11]);
    l.def.width = quint8(d[16]);
    l.def.decimals = quint8(d[17]);
    if (l.def.name.isEmpty()) throw TKvError(NotATable(file, QStringLiteral("поле без имени")));
    if (l.def.width == 0) throw TKvError(NotATable(file, QStringLiteral("поле %1 нулевой ширины").arg(l.def.name)));
    fields.append(l);
    pos += 32;
  }
  if (fields.isEmpty()) throw TKvError(NotATable(file, QStringLiteral("нет полей")));

  auto sumWidths = [&](bool clipperWide) {
    int sum = 1;
    for (const TFieldLayout& l : fields) {
      int w = l.def.width;
      if (clipperWide && l.def.type == TFieldType::Char) w += 256 * l.def.decimals;
      sum += w;
    }
    return sum;
  };
  // Character fields wider than 255 keep the high byte of their width in
  // the decimals byte; take that reading only when it is the one that
  // matches the record length.
  const int plain = sumWidths(false);
  // Example: a C field stored with width byte 44 and decimals byte 1 sums to 45 plainly and to 301
  // wide. With a record length of 301, the field is read as 300 wide.
  const bool wide = plain != h.recordLength && sumWidths(true) == h.recordLength;
  int offset = 1;
  for (TFieldLayout& l : fields) {
    if (l.def.type == TFieldType::Char) {
      if (wide) l.def.width += 256 * l.def.decimals;
      l.def.decimals = 0;
    }
    l.offset = offset;
    offset += l.def.width;
  }
  // A record longer than its fields is accepted; only fields running past it are refused.
  if (offset > h.recordLength)
    throw TKvError(NotATable(file, QStringLiteral("длина записи не соответствует полям")));
  h.fields = fields;

  // The version byte picks the memo kind only when some field is a memo.
  const bool hasMemoField = h.HasMemoFields();
  if (!hasMemoField) {
    h.memo = TMemoKind::None;
  } else if (h.version == 0xF5 || h.version == 0xFB || (h.version >= 0x30 && h.version <= 0x32)) {
    h.memo = TMemoKind::Fpt;
  } else if (h.version == 0x8B || h.version == 0xCB || h.version == 0x8E) {
    h.memo = TMemoKind::Dbt4;
  } else {
    h.memo = TMemoKind::Dbt3;
  }
  return h;
}

QByteArray TDbfHeader::Serialize() const {
  // Bytes not written below stay zero, so a name shorter than 10 bytes is zero-terminated in its
  // slot.
  QByteArray b(headerLength, '\0');
  b[0] = char(version);
  PatchCounts(b, lastUpdate, recordCount, counter);
  Put16(b, 8, quint32(headerLength));
  Put16(b, 10, quint32(recordLength));
  b[29] = char(language);
  int pos = kPrefix;
  for (const TFieldLayout& l : fields) {
    const QByteArray name = l.def.name.toLatin1().left(10);  // spelled as defined
    std::memcpy(b.data() + pos, name.constData(), size_t(name.size()));
    b[pos + 11] = char(l.def.type);
    b[pos + 16] = char(l.def.width & 0xFF);
    // This mirrors Parse's wide reading: a Char field keeps the high byte of its width in the
    // decimals byte.
    b[pos + 17] = char(l.def.type == TFieldType::Char ? (l.def.width >> 8) : l.def.decimals);
    pos += 32;
  }
  b[pos] = 0x0D;
  return b;
}

void TDbfHeader::PatchCounts(QByteArray& b, const QDate& date, quint32 count, quint32 counter) {
  const QDate d = date.isValid() ? date : QDate::currentDate();
  // The year is stored as years since 1900, clamped to 0-255.
  b[1] = char(qBound(0, d.year() - 1900, 255));
  b[2] = char(d.month());
  b[3] = char(d.day());
  Put32(b, 4, count);
  Put32(b, int(kCounterOffset), counter);
}

bool TDbfHeader::HasMemoFields() const {
  for (const TFieldLayout& l : fields)
    if (l.def.type == TFieldType::Memo) return true;
  return false;
}

int TDbfHeader::FieldIndex(const QString& name) const {
  // The requested name is trimmed and matched without case. The first match wins, and -1 means
  // none.
  const QString n = name.trimmed();
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].def.name.compare(n, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace Dbf

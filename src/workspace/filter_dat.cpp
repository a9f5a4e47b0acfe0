/*
 * Converts the filter window's conditions to and from the fixed 66-byte Filter.dat record, and
 * moves that record between disk and the organisation folder. Encode fills a zeroed buffer field
 * by field through the Put helpers. Decode checks the size first, then reads each field through a
 * Take helper that throws TKvError naming the field and its bad value. Read and Write only carry
 * whole records to and from these two.
 */
#include "workspace/filter_dat.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include "platform/error.h"
#include "platform/text.h"
#include "storage/folder_rules.h"

namespace Workspace {

const QString TFilterDat::kFileName = QStringLiteral("Filter.dat");

namespace {

constexpr int kOfficeAt = 0, kOfficeMax = 40;
constexpr int kUnloadAt = 42, kFullAt = 44, kCatAt = 46, kCatMax = 4;
constexpr int kInfoAt = 52, kDopAt = 54, kCat2At = 56, kBoxesAt = 61;

[[noreturn]] void Damaged(const QString& what) {
  throw TKvError(QStringLiteral("Файл Filter.dat поврежден: ") + what);
}

// A length byte at 'at', then the text in code page 1251 cut to max bytes; the buffer starts
// zeroed, so bytes after a shorter text stay 0.
void PutText(QByteArray& b, int at, int max, const QString& text) {
  const QByteArray bytes = Text::ToAnsi(text).left(max);
  b[at] = char(bytes.size());
  for (int i = 0; i < bytes.size(); ++i) b[at + 1 + i] = bytes[i];
}

QString TakeText(const QByteArray& b, int at, int max, const QString& what) {
  const int len = quint8(b[at]);
  // A stored length above max would reach into the next field, so the record is refused instead.
  if (len > max) Damaged(QStringLiteral("длина поля \"%1\" %2 больше %3").arg(what).arg(len).arg(max));
  return Text::FromAnsi(b.mid(at + 1, len));
}

void PutShort(QByteArray& b, int at, int v) { qToLittleEndian<qint16>(qint16(v), b.data() + at); }

int TakeShort(const QByteArray& b, int at, int low, int high, const QString& what) {
  // Read as signed 16-bit, so the bytes FF FF give -1, which the ranges of the CB_UnLoad,
  // CB_FullData and CB_DopCode items accept.
  const int v = qFromLittleEndian<qint16>(b.constData() + at);
  if (v < low || v > high) Damaged(QStringLiteral("значение поля \"%1\" %2 вне %3..%4").arg(what).arg(v).arg(low).arg(high));
  return v;
}

bool TakeBox(const QByteArray& b, int i) {
  const int v = quint8(b[kBoxesAt + i]);
  if (v > 1) Damaged(QStringLiteral("отметка %1 равна %2").arg(i + 1).arg(v));
  return v == 1;
}

}  // namespace

QByteArray TFilterDat::Encode(const TFilterConditions& c) {
  QByteArray b(kSize, '\0');
  PutText(b, kOfficeAt, kOfficeMax, c.office);
  PutShort(b, kUnloadAt, c.unload);
  PutShort(b, kFullAt, c.fullData);
  PutText(b, kCatAt, kCatMax, c.catCode);
  // No chosen information type is stored as 0, and Decode turns 0 back into nullopt.
  PutShort(b, kInfoAt, c.infoType.value_or(0));
  PutShort(b, kDopAt, c.dopCode);
  // The category goes in twice; Decode takes the value from the first copy and only checks the
  // length of the second.
  PutText(b, kCat2At, kCatMax, c.catCode);
  const bool boxes[4] = {c.specCond, c.wrkRsn, c.terCond, c.allStages};
  for (int i = 0; i < 4; ++i) b[kBoxesAt + i] = boxes[i] ? 1 : 0;
  return b;
}

TFilterConditions TFilterDat::Decode(const QByteArray& b) {
  if (b.size() != kSize) Damaged(QStringLiteral("длина %1 байт вместо %2").arg(b.size()).arg(kSize));
  TFilterConditions c;
  c.office = TakeText(b, kOfficeAt, kOfficeMax, QStringLiteral("Подразделение"));
  // -1 is a choice list with nothing chosen.
  c.unload = qMax(0, TakeShort(b, kUnloadAt, -1, 2, QStringLiteral("Отметка о выгрузке")));
  c.fullData = qMax(0, TakeShort(b, kFullAt, -1, 2, QStringLiteral("Полнота данных")));
  c.catCode = TakeText(b, kCatAt, kCatMax, QStringLiteral("Категория"));
  TakeText(b, kCat2At, kCatMax, QStringLiteral("Категория"));
  const int info = TakeShort(b, kInfoAt, 0, 2, QStringLiteral("Тип сведений"));
  if (info != 0) c.infoType = info;
  c.dopCode = qMax(0, TakeShort(b, kDopAt, -1, 1, QStringLiteral("Код дополнительного тарифа")));
  c.specCond = TakeBox(b, 0);
  c.wrkRsn = TakeBox(b, 1);
  c.terCond = TakeBox(b, 2);
  c.allStages = TakeBox(b, 3);
  return c;
}

bool TFilterDat::Exists(const QString& orgFolder) { return TFolderRules::FileExists(orgFolder, kFileName); }

TFilterConditions TFilterDat::Read(const QString& orgFolder) {
  QFile f(TFolderRules::FilePath(orgFolder, kFileName));
  if (!f.open(QIODevice::ReadOnly)) throw TKvError(QStringLiteral("Не удалось прочитать файл ") + f.fileName());
  // More than one record's worth is damage already: never read a huge file whole.
  return Decode(f.read(kSize + 1));
}

void TFilterDat::Write(const QString& orgFolder, const TFilterConditions& c) {
  QSaveFile f(TFolderRules::FilePath(orgFolder, kFileName));
  // QSaveFile writes to a temporary file and replaces Filter.dat only on commit, so a failed write
  // leaves the previous record in place.
  if (!f.open(QIODevice::WriteOnly) || f.write(Encode(c)) != kSize || !f.commit())
    throw TKvError(QStringLiteral("Не удалось записать файл ") + f.fileName());
}

}  // namespace Workspace

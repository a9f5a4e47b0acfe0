/*
 * Compares the record count in a DBF header with the whole records that the file's size leaves
 * room for, and throws TKvError naming the file when fewer are there.
 */
#include "import/foreign_table_check.h"

#include <QFile>
#include <QFileInfo>

#include "platform/dbf/dbf_header.h"
#include "platform/error.h"

namespace ForeignTable {

void CheckWhole(const QByteArray& head, qint64 fileSize, const QString& fileName) {
  const Dbf::TDbfHeader h = Dbf::TDbfHeader::Parse(head, fileName);
  // Integer division drops a partial record: a 300-byte header, 100-byte records and a 1250-byte
  // file give 9 whole records, so a header announcing 10 throws.
  const qint64 records = fileSize > h.headerLength ? (fileSize - h.headerLength) / h.recordLength : 0;
  if (records < qint64(h.recordCount))
    throw TKvError(QStringLiteral("Файл %1 поврежден: в заголовке %2 записей длиной %3 байт, в файле целых записей %4")
                       .arg(fileName)
                       .arg(h.recordCount)
                       .arg(h.recordLength)
                       .arg(records));
}

void CheckWhole(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw TKvError(QStringLiteral("Ошибка открытия файла ") + path);
  QByteArray head = f.read(Dbf::TDbfHeader::kPrefix);
  const int need = Dbf::TDbfHeader::NeededBytes(head);
  // The fixed prefix tells how many header bytes are needed, and only the bytes still missing are
  // read.
  if (need > head.size()) head += f.read(need - head.size());
  CheckWhole(head, f.size(), name);
}

}  // namespace ForeignTable

/*
 * Checks a table file from its raw bytes. It parses the header, compares the file size with the
 * record count and, when asked, compares every memo pointer with the memo file's block count. The
 * first problem met is returned as a message.
 */
#include "platform/dbf/dbf_file_check.h"

#include <QFileInfo>

#include "platform/dbf/dbf_header.h"
#include "platform/dbf/file_handle.h"
#include "platform/dbf/memo_file.h"
#include "platform/error.h"

namespace Dbf {

QString TableFileProblem(const QString& path, bool memos) {
  const QString name = QFileInfo(path).fileName();
  TFileHandle f;
  if (!f.Open(path, TFileHandle::TMode::ReadOnly)) return QStringLiteral("Файл %1 не открывается").arg(name);
  QByteArray head(TDbfHeader::kPrefix, '\0');
  if (f.ReadAt(0, head.data(), head.size()) < TDbfHeader::kPrefix)
    return QStringLiteral("Таблица %1 повреждена: файл короче заголовка").arg(name);
  // The header's own length sits in bytes 8-9 of the prefix. When it is longer than the prefix,
  // the header is read again and cut to what was actually read, so a short file reaches Parse as a
  // truncated header.
  const int need = TDbfHeader::NeededBytes(head);
  if (need > head.size()) {
    head.resize(need);
    head.resize(qMax<qint64>(f.ReadAt(0, head.data(), need), 0));
  }
  TDbfHeader h;
  try {
    h = TDbfHeader::Parse(head, name);
  } catch (const TKvError& e) {
    return e.Text();
  }
  const qint64 size = f.Size();
  // Only whole records count. With a 129-byte header, 50-byte records and a 1129-byte file, 20
  // records fit, so a header claiming 21 fails. Parse guarantees that recordLength is at least 2.
  const qint64 whole = size > h.headerLength ? (size - h.headerLength) / h.recordLength : 0;
  if (whole < qint64(h.recordCount))
    return QStringLiteral("Таблица %1 повреждена: в заголовке записей %2, в файле только %3")
        .arg(name)
        .arg(h.recordCount)
        .arg(whole);
  if (!memos || h.memo == TMemoKind::None || !h.HasMemoFields()) return {};

  const QString memoPath = TMemoFile::PathFor(path, h.memo);
  TMemoFile memo;
  if (!QFileInfo::exists(memoPath) || !memo.Open(memoPath, h.memo, false))
    return QStringLiteral("Таблица %1 повреждена: нет файла примечаний %2").arg(name, QFileInfo(memoPath).fileName());
  const qint64 blocks = memo.File().Size() / memo.BlockSize();
  QList<const TFieldLayout*> memoFields;
  for (const TFieldLayout& l : h.fields)
    if (l.def.type == TFieldType::Memo) memoFields << &l;
  QByteArray rec(h.recordLength, '\0');
  for (quint32 r = 1; r <= h.recordCount; ++r) {
    if (f.ReadAt(h.RecordOffset(r), rec.data(), rec.size()) != rec.size())
      return QStringLiteral("Таблица %1 повреждена: запись %2 не читается").arg(name).arg(r);
    for (const TFieldLayout* l : memoFields) {
      const quint32 block = ParseMemoPointer(rec.constData() + l->offset, l->def.width);
      // Block 0 means no memo. Any other block at or past the number of whole blocks in the memo
      // file points beyond its end.
      if (block != 0 && qint64(block) >= blocks)
        return QStringLiteral("Таблица %1 повреждена: запись %2, поле %3 ссылается за конец файла %4")
            .arg(name)
            .arg(r)
            .arg(l->def.name, QFileInfo(memoPath).fileName());
    }
  }
  return {};
}

}  // namespace Dbf

/*
 * Reads memos from dBASE III, dBASE IV and FoxPro memo files, appends new ones to dBASE III files,
 * and converts the block number kept in a table field. Open takes the block size from the header
 * by kind; Read then takes a memo's length from its block header, or for dBASE III scans to 0x1A.
 */
#include "platform/dbf/memo_file.h"

#include <QFileInfo>

#include <cstring>

#include "platform/error.h"

namespace Dbf {
namespace {

quint32 Le32(const char* p) {
  return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16) |
         (quint32(quint8(p[3])) << 24);
}
quint32 Be32(const char* p) {
  return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) |
         quint32(quint8(p[3]));
}

}  // namespace

void TMemoFile::Create(const QString& path) {
  TFileHandle f;
  if (!f.Open(path, TFileHandle::TMode::CreateNew))
    throw TKvError(QStringLiteral("Невозможно создать файл %1: %2").arg(path, TFileHandle::LastErrorText()));
  QByteArray head(kBlock, '\0');
  head[0] = 1;     // next free block
  head[16] = 0x03;  // dBASE III
  f.WriteAt(0, head);
}

QString TMemoFile::PathFor(const QString& dbfPath, TMemoKind kind) {
  QFileInfo fi(dbfPath);
  const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
  if (kind == TMemoKind::Fpt) return FindFileNoCase(base + QStringLiteral(".fpt"));
  return FindFileNoCase(base + QStringLiteral(".dbt"));
}

bool TMemoFile::Open(const QString& path, TMemoKind kind, bool writable) {
  kind_ = kind;
  if (!file_.Open(path, writable ? TFileHandle::TMode::ReadWrite : TFileHandle::TMode::ReadOnly)) return false;
  char head[32] = {};
  const qint64 n = file_.ReadAt(0, head, sizeof head);
  blockSize_ = kBlock;
  // FoxPro keeps the block size big-endian at bytes 6-7 (0 read as 64), dBASE IV little-endian at
  // 20-21 (under 32 read as 512).
  if (kind_ == TMemoKind::Fpt && n >= 8) {
    const int bs = (quint8(head[6]) << 8) | quint8(head[7]);
    blockSize_ = bs > 0 ? bs : 64;
  } else if (kind_ == TMemoKind::Dbt4 && n >= 22) {
    const int bs = quint8(head[20]) | (quint8(head[21]) << 8);
    blockSize_ = bs >= 32 ? bs : kBlock;
  }
  return true;
}

QByteArray TMemoFile::Read(quint32 block) const {
  if (block == 0 || !file_.IsOpen()) return {};
  const qint64 size = file_.Size();
  // Blocks count from the file's start, header included: block 3 at 512 bytes begins at byte 1536.
  const qint64 at = qint64(block) * blockSize_;
  if (size < 0 || at >= size) return {};

  if (kind_ == TMemoKind::Fpt || kind_ == TMemoKind::Dbt4) {
    char head[8];
    if (file_.ReadAt(at, head, 8) != 8) return {};
    qint64 len;
    qint64 dataAt = at + 8;
    if (kind_ == TMemoKind::Fpt) {
      len = Be32(head + 4);
    } else if (quint8(head[0]) == 0xFF && quint8(head[1]) == 0xFF && head[2] == 0x08 && head[3] == 0x00) {
      len = qint64(Le32(head + 4)) - 8;
    } else {
      len = -1;  // a dBASE III style block inside a dBASE IV file
      dataAt = at;
    }
    if (len >= 0) {
      len = qMin(len, qMin(size - dataAt, kMaxMemo));
      if (len <= 0) return {};
      QByteArray out(len, Qt::Uninitialized);
      const qint64 got = file_.ReadAt(dataAt, out.data(), len);
      if (got < 0) return {};
      out.truncate(got);
      return out;
    }
  }

  // dBASE III: bytes up to the first 0x1A.
  QByteArray out;
  qint64 pos = at;
  char buf[4096];
  // The cap is checked before each 4 KiB read, so the result may pass kMaxMemo by less than one
  // chunk.
  while (pos < size && out.size() < kMaxMemo) {
    const qint64 got = file_.ReadAt(pos, buf, sizeof buf);
    if (got <= 0) break;
    const void* end = std::memchr(buf, 0x1A, size_t(got));
    if (end) {
      out.append(buf, static_cast<const char*>(end) - buf);
      return out;
    }
    out.append(buf, got);
    pos += got;
  }
  return out;  // no terminator before the end of the file: what is there
}

quint32 TMemoFile::Write(const QByteArray& content) {
  if (kind_ != TMemoKind::Dbt3)
    throw TKvError(QStringLiteral("Запись в memo-файл %1 этого формата не поддерживается").arg(file_.Path()));
  char head[4] = {};
  file_.ReadAt(0, head, 4);
  quint32 next = Le32(head);
  // A damaged or foreign "next free" must never make us overwrite blocks.
  const qint64 size = file_.Size();
  // The file's size rounded up to whole blocks: a 1000-byte file gives 2.
  const quint32 bySize = quint32((qMax<qint64>(size, kBlock) + kBlock - 1) / kBlock);
  if (next < bySize) next = bySize;
  if (next == 0) next = 1;
  QByteArray data = content;
  // 600 bytes of text plus the terminator make 602, padded to 1024 bytes in 2 blocks.
  data.append("\x1A\x1A", 2);
  const qint64 blocks = (data.size() + kBlock - 1) / kBlock;
  data.append(int(blocks * kBlock - data.size()), '\0');
  if (qint64(next) + blocks > 0xFFFFFFFFLL)
    throw TKvError(QStringLiteral("Memo-файл %1 переполнен").arg(file_.Path()));
  // The data goes out before the next-free number moves past it.
  file_.WriteAt(qint64(next) * kBlock, data);
  const quint32 newNext = quint32(next + blocks);
  char nh[4];
  for (int i = 0; i < 4; ++i) nh[i] = char((newNext >> (8 * i)) & 0xFF);
  file_.WriteAt(0, nh, 4);
  return next;
}

// Leading blanks or NULs are skipped and the first blank or NUL after a digit ends the number; any
// other byte, or more than 32 bits, gives 0. " 4 2" gives 4.
quint32 ParseMemoPointer(const char* f, int width) {
  if (width == 4) return Le32(f);
  quint64 v = 0;
  bool digits = false;
  for (int i = 0; i < width; ++i) {
    const char c = f[i];
    if (c >= '0' && c <= '9') {
      v = v * 10 + quint64(c - '0');
      digits = true;
      if (v > 0xFFFFFFFFULL) return 0;
    } else if (c == ' ' || c == '\0') {
      if (digits) break;
    } else {
      return 0;
    }
  }
  return quint32(v);
}

QByteArray FormatMemoPointer(quint32 block, int width) {
  if (width == 4) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((block >> (8 * i)) & 0xFF);
    return b;
  }
  // Block 0 is written as all blanks.
  if (block == 0) return QByteArray(width, ' ');
  return QByteArray::number(block).rightJustified(width, ' ', true);
}

}  // namespace Dbf

/*
 * Put appends a record, a 4-byte little-endian length followed by the bytes, to a buffer that is
 * written to a temporary file once it reaches 1 MiB, and returns the record's offset. Get flushes
 * the buffer and reads the record back from that offset. The file is created on the first Put, and
 * any failure turns the object off.
 */
#include "platform/spill_file.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace {
constexpr qsizetype kFlushAt = 1 << 20;
}

qint64 TSpillFile::Put(const QByteArray& bytes) {
  if (failed_) return -1;
  if (!file_.isOpen()) {
    // No usable temporary folder (its path is then empty): nothing is put
    // aside rather than a file made somewhere else.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
      failed_ = true;
      return -1;
    }
    file_.setFileTemplate(folder + QStringLiteral("/kvaris-spill-XXXXXX"));
    if (!file_.open()) {
      failed_ = true;
      return -1;
    }
  }
  // The offset includes buffered bytes, so it is valid before the flush.
  const qint64 at = written_ + pending_.size();
  char size[4];
  qToLittleEndian<quint32>(quint32(bytes.size()), size);
  pending_.append(size, 4).append(bytes);
  if (pending_.size() >= kFlushAt && !Flush()) return -1;
  return at;
}

bool TSpillFile::Get(qint64 offset, QByteArray& bytes) {
  if (failed_ || offset < 0) return false;
  if (!pending_.isEmpty() && !Flush()) return false;
  char size[4];
  if (!file_.seek(offset) || file_.read(size, 4) != 4) return false;
  const quint32 n = qFromLittleEndian<quint32>(size);
  // A length running past the written data fails instead of reading beyond the record.
  if (qint64(n) > written_ - offset - 4) return false;
  bytes.resize(qsizetype(n));
  return file_.read(bytes.data(), n) == qint64(n);
}

// failed_ is not reset, so a spill that has failed stays off.
void TSpillFile::Clear() {
  pending_.clear();
  written_ = 0;
  if (file_.isOpen()) file_.resize(0);
}

bool TSpillFile::Flush() {
  if (!file_.seek(written_) || file_.write(pending_) != pending_.size()) {
    failed_ = true;
    return false;
  }
  written_ += pending_.size();
  pending_.clear();
  return true;
}

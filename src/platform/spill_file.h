#pragma once
// TSpillFile: pieces of bytes put aside on disk during a long run and read
// back by their offset, so that what was worked out once per row need not
// be worked out again and need not stay in memory. The file is private to
// the object and removed with it.
#include <QByteArray>
#include <QTemporaryFile>

class TSpillFile {
public:
  TSpillFile() = default;
  TSpillFile(const TSpillFile&) = delete;
  TSpillFile& operator=(const TSpillFile&) = delete;

  // Offset of the piece, -1 when it could not be put aside (the caller
  // then works the piece out again; nothing is lost).
  qint64 Put(const QByteArray& bytes);
  // The piece put at `offset`; false when it cannot be read.
  bool Get(qint64 offset, QByteArray& bytes);
  // Forgets every piece.
  void Clear();

private:
  bool Flush();

  QTemporaryFile file_;
  bool failed_ = false;
  qint64 written_ = 0;  // bytes in the file
  QByteArray pending_;  // put, not yet in the file
};

#pragma once
// A file descriptor with whole reads and writes at an offset, and
// byte-range locks that belong to this open file (not to the process):
// two handles on one file lock each other out even within one process,
// and closing one handle never drops the other's locks.
#include <QByteArray>
#include <QString>

namespace Dbf {

class TFileHandle {
public:
  TFileHandle() = default;
  ~TFileHandle() { Close(); }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  TFileHandle(TFileHandle&& o) noexcept : fd_(o.fd_), path_(o.path_), writable_(o.writable_) { o.fd_ = -1; }
  TFileHandle& operator=(TFileHandle&& o) noexcept;

  enum class TMode { ReadOnly, ReadWrite, CreateNew, CreateOrTruncate };
  // False when the file cannot be opened; Error() tells why.
  bool Open(const QString& path, TMode mode);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  bool Writable() const { return writable_; }
  const QString& Path() const { return path_; }
  int Fd() const { return fd_; }

  // Reads up to size bytes; returns the count read (short at end of file),
  // -1 on an error.
  qint64 ReadAt(qint64 offset, void* buf, qint64 size) const;
  // Reads size bytes at offset of an open descriptor, through short reads
  // and interruptions: the bytes read (fewer at the end), -1 on an error.
  static qint64 ReadFd(int fd, qint64 offset, void* buf, qint64 size);
  // Throws TKvError when not all bytes could be written.
  void WriteAt(qint64 offset, const void* buf, qint64 size);
  void WriteAt(qint64 offset, const QByteArray& data) { WriteAt(offset, data.constData(), data.size()); }
  qint64 Size() const;  // -1 on an error
  void Truncate(qint64 size);
  void Sync();
  // Modification time in nanoseconds, 0 when unknown.
  qint64 MTimeNs() const;

  // Byte-range locks. Try* do not wait.
  bool TryLock(qint64 offset, qint64 len, bool exclusive);
  // Waits for the lock (blocking).
  bool Lock(qint64 offset, qint64 len, bool exclusive);
  void Unlock(qint64 offset, qint64 len);

  static QString LastErrorText();

private:
  int fd_ = -1;
  QString path_;
  bool writable_ = false;
};

// Looks a path up without regard to the case of its file name when the
// exact spelling does not exist. Returns the path as found, or the path
// given when nothing matches.
QString FindFileNoCase(const QString& path);

}  // namespace Dbf

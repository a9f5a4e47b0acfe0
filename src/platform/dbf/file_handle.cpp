#include "platform/dbf/file_handle.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"

namespace Dbf {

TFileHandle& TFileHandle::operator=(TFileHandle&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    path_ = o.path_;
    writable_ = o.writable_;
    o.fd_ = -1;
  }
  return *this;
}

bool TFileHandle::Open(const QString& path, TMode mode) {
  Close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case TMode::ReadOnly: flags |= O_RDONLY; break;
    case TMode::ReadWrite: flags |= O_RDWR; break;
    case TMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case TMode::CreateOrTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  const QByteArray native = QFile::encodeName(path);
  int fd;
  do {
    fd = ::open(native.constData(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return false;
  }
  fd_ = fd;
  path_ = path;
  writable_ = mode != TMode::ReadOnly;
  return true;
}

void TFileHandle::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

qint64 TFileHandle::ReadAt(qint64 offset, void* buf, qint64 size) const {
  if (fd_ < 0 || offset < 0) return -1;
  char* p = static_cast<char*>(buf);
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, p + done, size_t(size - done), off_t(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

void TFileHandle::WriteAt(qint64 offset, const void* buf, qint64 size) {
  const char* p = static_cast<const char*>(buf);
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, p + done, size_t(size - done), off_t(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw TKvError(QStringLiteral("Ошибка записи в файл %1: %2").arg(path_, LastErrorText()));
    }
    done += n;
  }
}

qint64 TFileHandle::Size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

qint64 TFileHandle::MTimeNs() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

void TFileHandle::Truncate(qint64 size) {
  if (::ftruncate(fd_, off_t(size)) != 0)
    throw TKvError(QStringLiteral("Ошибка записи в файл %1: %2").arg(path_, LastErrorText()));
}

void TFileHandle::Sync() {
  if (fd_ >= 0) ::fdatasync(fd_);
}

namespace {
bool OfdLock(int fd, qint64 offset, qint64 len, short type, bool wait) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(offset);
  fl.l_len = off_t(len);
  fl.l_pid = 0;
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    return false;
  }
}
}  // namespace

bool TFileHandle::TryLock(qint64 offset, qint64 len, bool exclusive) {
  if (fd_ < 0) return false;
  // A read-only descriptor cannot hold a write lock; it only ever reads.
  if (exclusive && !writable_) return false;
  return OfdLock(fd_, offset, len, exclusive ? F_WRLCK : F_RDLCK, false);
}

bool TFileHandle::Lock(qint64 offset, qint64 len, bool exclusive) {
  if (fd_ < 0) return false;
  if (exclusive && !writable_) return false;
  return OfdLock(fd_, offset, len, exclusive ? F_WRLCK : F_RDLCK, true);
}

void TFileHandle::Unlock(qint64 offset, qint64 len) {
  if (fd_ >= 0) OfdLock(fd_, offset, len, F_UNLCK, false);
}

QString TFileHandle::LastErrorText() { return QString::fromLocal8Bit(std::strerror(errno)); }

QString FindFileNoCase(const QString& path) {
  QFileInfo fi(path);
  if (fi.exists()) return path;
  QDir dir = fi.absoluteDir();
  const QString name = fi.fileName();
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& e : entries)
    if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
  return path;
}

}  // namespace Dbf

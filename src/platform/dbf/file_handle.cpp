/*
 * Wraps a POSIX descriptor for one regular file. It offers positional reads and writes that retry
 * on EINTR and loop over short transfers, fstat-based size and modification time, and byte-range
 * locks on the open file description. Writes and truncation first notify TFileUndo while it
 * captures, and TWriteFault may cut a write short. FindFileNoCase resolves a path whose name
 * differs only in letter case.
 */
#include "platform/dbf/file_handle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dbf/file_undo.h"
#include "platform/error.h"
#include "platform/system_error.h"
#include "platform/write_fault.h"

namespace Dbf {

// The own descriptor is closed first, and the source is left at -1 so that its Close does nothing.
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
  // Any earlier file is closed first, so a failed Open leaves the handle closed.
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
  // Anything but a regular file is refused with errno set to EISDIR, so LastErrorText gives a
  // reason.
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

// Returns the bytes read, fewer only at end of file, and -1 when closed, on a negative offset or
// on a read error.
qint64 TFileHandle::ReadAt(qint64 offset, void* buf, qint64 size) const {
  if (fd_ < 0 || offset < 0) return -1;
  return ReadFd(fd_, offset, buf, size);
}

qint64 TFileHandle::ReadFd(int fd, qint64 offset, void* buf, qint64 size) {
  char* p = static_cast<char*>(buf);
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, p + done, size_t(size - done), off_t(offset + done));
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
  // The undo capture records the old bytes before they change.
  if (Q_UNLIKELY(TFileUndo::Capturing())) TFileUndo::BeforeWrite(fd_, offset, size);
  // A full disk made on purpose writes only what still fits.
  const qint64 fits = Q_UNLIKELY(TWriteFault::On()) ? TWriteFault::Allow(offset, size, Size()) : size;
  qint64 done = 0;
  while (done < fits) {
    const ssize_t n = ::pwrite(fd_, p + done, size_t(fits - done), off_t(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw TKvError(QStringLiteral("Ошибка записи в файл %1: %2").arg(SysError::ShownPath(path_), LastErrorText()));
    }
    done += n;
  }
  // After writing what fits, the short write is reported as a full disk.
  if (fits < size) {
    errno = ENOSPC;
    throw TKvError(QStringLiteral("Ошибка записи в файл %1: %2").arg(SysError::ShownPath(path_), LastErrorText()));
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
  // The time is in nanoseconds; for example, 2 s and 5 ns give 2000000005.
  return qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

void TFileHandle::Truncate(qint64 size) {
  if (Q_UNLIKELY(TFileUndo::Capturing())) TFileUndo::BeforeTruncate(fd_, size);
  if (::ftruncate(fd_, off_t(size)) != 0)
    throw TKvError(QStringLiteral("Ошибка записи в файл %1: %2").arg(SysError::ShownPath(path_), LastErrorText()));
}

void TFileHandle::Sync() {
  if (fd_ >= 0) ::fdatasync(fd_);
}

namespace {
// OFD locks belong to the open file description, not the process, so two handles in one process
// conflict like two programs. l_pid must be 0 for them.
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

// Lock blocks until the range is free; TryLock returns false at once on a conflict.
bool TFileHandle::Lock(qint64 offset, qint64 len, bool exclusive) {
  if (fd_ < 0) return false;
  if (exclusive && !writable_) return false;
  return OfdLock(fd_, offset, len, exclusive ? F_WRLCK : F_RDLCK, true);
}

void TFileHandle::Unlock(qint64 offset, qint64 len) {
  if (fd_ >= 0) OfdLock(fd_, offset, len, F_UNLCK, false);
}

QString TFileHandle::LastErrorText() { return SysError::Last(); }

namespace {

bool IsAscii(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (quint8(s[i]) >= 0x80) return false;
  return true;
}

// Whether a directory entry's name is the wanted name, case aside, as
// QString compares them; ASCII names need no decoding.
bool SameNameNoCase(const char* entry, const QByteArray& wanted, const QString& wantedText) {
  const size_t n = std::strlen(entry);
  // When both names are ASCII, strncasecmp on equal lengths decides without decoding.
  if (IsAscii(entry, n) && IsAscii(wanted.constData(), size_t(wanted.size())))
    return n == size_t(wanted.size()) && ::strncasecmp(entry, wanted.constData(), n) == 0;
  return QFile::decodeName(entry).compare(wantedText, Qt::CaseInsensitive) == 0;
}

// Every entry of the folder but folders, as QDir lists Files, Hidden and
// System entries; false when the folder cannot be read.
bool MatchesInFolder(const QString& folder, const QString& name, QStringList& found) {
  DIR* d = ::opendir(QFile::encodeName(folder).constData());
  if (!d) return false;
  const QByteArray wanted = QFile::encodeName(name);
  const QByteArray base = QFile::encodeName(folder) + '/';
  while (const dirent* e = ::readdir(d)) {
    if (!SameNameNoCase(e->d_name, wanted, name)) continue;
    struct stat st;
    // stat follows links, so a link to a folder is skipped as well. An entry that stat cannot read
    // is kept.
    if (::stat((base + e->d_name).constData(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    found << QFile::decodeName(e->d_name);
  }
  ::closedir(d);
  return true;
}

}  // namespace

QString FindFileNoCase(const QString& path) {
  QFileInfo fi(path);
  // A path that exists as given is returned without reading the folder.
  if (fi.exists()) return path;
  QDir dir = fi.absoluteDir();
  const QString name = fi.fileName();
  // One pass over the folder's names, a look at a matching one only: a
  // table without an index of its own asks for it on every open.
  QStringList found;
  // Exactly one match gives that spelling, and none gives the path unchanged. Several matches, or
  // an unreadable folder, fall to the QDir listing below.
  if (MatchesInFolder(dir.path(), name, found) && found.size() <= 1)
    return found.isEmpty() ? path : dir.filePath(found.front());
  // Several spellings (or an unreadable folder): the first in QDir's order.
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& e : entries)
    if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
  // With no match the caller gets its own path back, so its error message names what it asked for.
  return path;
}

}  // namespace Dbf

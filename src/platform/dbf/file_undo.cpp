/*
 * Keeps the bytes a file had before this process writes it, so a scope can put them back. Each
 * TFileUndo pushes itself onto a process-wide stack. BeforeWrite and BeforeTruncate, called before
 * a file changes, record into every open undo on that stack the pages about to change. Each file
 * is keyed by device and inode, with its own duplicated descriptor and the size and modification
 * time seen at first touch. Rollback cuts each file to that size, writes the pages back, restores
 * the time, raises the epoch and ends; Commit only ends, closing the descriptors and dropping the
 * kept bytes.
 */
#include "platform/dbf/file_undo.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dbf/file_handle.h"
#include "platform/error.h"
#include "platform/system_error.h"

namespace Dbf {

namespace {

// Unit of what is kept: a write of 10 bytes at offset 5000 keeps page 1, bytes 4096 to 8191, as
// they were.
constexpr qint64 kPage = 4096;

struct TFileBefore {
  int fd = -1;  // a descriptor of our own: the cursor's may be closed first
  // Length at first touch; Rollback truncates to it, which removes anything appended since.
  qint64 size = 0;
  // Restored by Rollback through futimens, because the writes themselves moved it.
  struct timespec mtime {};
  std::map<qint64, QByteArray> pages;  // page number -> bytes as they were
};

// Loops pwrite until all size bytes are written, retrying on EINTR; any other error returns false.
bool WriteFully(int fd, qint64 offset, const char* buf, qint64 size) {
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, buf + done, size_t(size - done), off_t(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += n;
  }
  return true;
}

}  // namespace

struct TFileUndo::TState {
  // Files by device and inode, whatever path or descriptor reaches them.
  std::map<std::pair<quint64, quint64>, TFileBefore> files;

  // Finds the file's entry or makes it at first touch; since it runs before the write, the size
  // and time it records are the former ones. Throws TKvError when fstat or the duplication fails.
  TFileBefore* Of(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
      throw TKvError(QStringLiteral("Не удалось запомнить файл для отмены записи: %1").arg(SysError::Last()));
    const std::pair<quint64, quint64> key{quint64(st.st_dev), quint64(st.st_ino)};
    auto it = files.find(key);
    if (it != files.end()) return &it->second;
    TFileBefore b;
    // Lowest free descriptor with close-on-exec set; it stays valid after the caller closes its
    // own.
    b.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (b.fd < 0)
      throw TKvError(QStringLiteral("Не удалось запомнить файл для отмены записи: %1").arg(SysError::Last()));
    b.size = st.st_size;
    b.mtime = st.st_mtim;
    return &files.emplace(key, std::move(b)).first->second;
  }

  // Keeps the former bytes of every page of [from, to) inside the former
  // length that is not kept yet.
  static void Keep(TFileBefore& f, qint64 from, qint64 to) {
    // Bytes past the former length need no keeping, because the truncate in Rollback removes them.
    // Example: size 6000, write [5000, 9000): to becomes 6000, page 1 keeps 1904 bytes, and page 2
    // starts at 8192, so the loop stops.
    to = std::min(to, f.size);
    for (qint64 p = from / kPage; p * kPage < to; ++p) {
      // A page kept earlier holds the oldest bytes; a later write must not replace them.
      if (f.pages.count(p)) continue;
      const qint64 at = p * kPage;
      QByteArray bytes(int(std::min(kPage, f.size - at)), Qt::Uninitialized);
      const qint64 got = TFileHandle::ReadFd(f.fd, at, bytes.data(), bytes.size());
      if (got < 0)
        throw TKvError(QStringLiteral("Не удалось запомнить файл для отмены записи: %1").arg(SysError::Last()));
      // A short read keeps only the bytes that exist.
      bytes.resize(int(got));
      f.pages.emplace(p, std::move(bytes));
    }
  }
};

namespace {
// Open undos in construction order; a function-local static, made at first use.
std::vector<TFileUndo*>& Stack() {
  static std::vector<TFileUndo*> stack;
  return stack;
}
}  // namespace

TFileUndo::TFileUndo() : s_(std::make_unique<TState>()) {
  Stack().push_back(this);
  // Capturing() is true while any undo is open.
  depth_ = int(Stack().size());
}

TFileUndo::~TFileUndo() {
  // Rolls back when neither Commit nor Rollback came; the failure list is dropped.
  if (open_) Rollback();
}

// Removes this undo wherever it sits in the stack. open_ goes false, so a later Commit, Rollback
// or destructor does nothing.
void TFileUndo::End() {
  open_ = false;
  auto& stack = Stack();
  stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
  depth_ = int(stack.size());
  for (auto& [key, f] : s_->files)
    if (f.fd >= 0) ::close(f.fd);
  s_->files.clear();
}

void TFileUndo::Commit() {
  if (open_) End();
}

int TFileUndo::FileCount() const { return int(s_->files.size()); }

QStringList TFileUndo::Rollback() {
  QStringList failed;
  if (!open_) return failed;
  for (auto& [key, f] : s_->files) {
    // Cut first (that frees space), then the former bytes in place.
    bool ok = ::ftruncate(f.fd, off_t(f.size)) == 0;
    // ok accumulates over all steps, so every page and every file is still tried after one fails.
    for (const auto& [page, bytes] : f.pages)
      ok = WriteFully(f.fd, page * kPage, bytes.constData(), bytes.size()) && ok;
    // Access time is left as it is (UTIME_OMIT); this runs after the writes, because they set the
    // time.
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = f.mtime;
    ok = ::futimens(f.fd, times) == 0 && ok;
    if (!ok) {
      char link[64];
      std::snprintf(link, sizeof link, "/proc/self/fd/%d", f.fd);
      char path[4096];
      // readlink does not end the text with a zero, so the length n is used; on failure the inode
      // number names the file.
      const ssize_t n = ::readlink(link, path, sizeof path - 1);
      const QString name = n > 0 ? QFile::decodeName(QByteArray(path, int(n))) : QString::number(key.second);
      failed << QStringLiteral("%1: %2").arg(SysError::ShownPath(name), SysError::Last());
    }
  }
  // Raised before End so cursors reload what was just put back.
  ++epoch_;
  End();
  return failed;
}

void TFileUndo::BeforeWrite(int fd, qint64 offset, qint64 size) {
  // Empty or negative ranges keep nothing.
  if (size <= 0 || offset < 0) return;
  // Every open undo keeps its own copy from its own first touch, so inner and outer ones each
  // restore to their own start.
  for (TFileUndo* u : Stack()) TState::Keep(*u->s_->Of(fd), offset, offset + size);
}

void TFileUndo::BeforeTruncate(int fd, qint64 size) {
  for (TFileUndo* u : Stack()) {
    TFileBefore* f = u->s_->Of(fd);
    // Keeps the pages between the new length and the former one, which the cut would lose; a
    // negative size counts as 0, and growing a file keeps nothing.
    TState::Keep(*f, std::max<qint64>(size, 0), f->size);
  }
}

}  // namespace Dbf

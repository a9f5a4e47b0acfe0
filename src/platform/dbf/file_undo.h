#pragma once
// TFileUndo: every write to a table, memo or index file of this process,
// from its start until Commit, undone as a whole when asked (or when it
// ends without Commit). The bytes a write is about to replace are kept in
// memory, a page the first time it is touched; the undo puts them back in
// place and cuts each file to its former length, and gives each its
// former modification time. So it needs no new disk space and works on a
// full disk, and the files come back byte for byte. Cursors of this
// process then load headers and index keys from the files again.
//
// They nest: an inner one undoes back to its own start, and what it keeps
// becomes the outer one's on Commit. Undo the innermost first. Files
// replaced by renaming (Pack, a new index file) are not covered: runs that
// do that do not use it.
#include <QStringList>
#include <memory>

namespace Dbf {

class TFileUndo {
public:
  TFileUndo();
  ~TFileUndo();  // undoes when neither Commit nor Rollback came
  TFileUndo(const TFileUndo&) = delete;
  TFileUndo& operator=(const TFileUndo&) = delete;

  // Keeps every write.
  void Commit();
  // Puts every file back. One line per file that could not be (empty
  // when all were).
  QStringList Rollback();
  // Files written so far.
  int FileCount() const;

  // For the file handle.
  static bool Capturing() { return depth_ > 0; }
  static void BeforeWrite(int fd, qint64 offset, qint64 size);
  static void BeforeTruncate(int fd, qint64 size);
  // Raised by every rollback: cursors compare it to reload.
  static quint64 Epoch() { return epoch_; }

  struct TState;

private:
  void End();
  std::unique_ptr<TState> s_;
  bool open_ = true;
  static inline int depth_ = 0;
  static inline quint64 epoch_ = 0;
};

}  // namespace Dbf

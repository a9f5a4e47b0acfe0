// The table engine's cursor: append, edit, post, cancel, delete and pack.
#include "platform/dbf/dbf_table_impl.h"

#include <cstring>
#include <sys/mman.h>

namespace Dbf {

// ------------------------------------------------------------ editing

void TDbfTableImpl::Post() {
  if (state_ == TEditState::Browse) return;
  TWrite w(*this, state_ == TEditState::Insert);
  // Memos first: the record must never point at blocks not yet written.
  for (auto it = memoPending_.constBegin(); it != memoPending_.constEnd(); ++it) {
    const TFieldLayout& f = hdr_.fields[it.key()];
    quint32 block = 0;
    if (!it.value().isEmpty()) {
      if (!memo_.IsOpen())
        throw TKvError(QStringLiteral("Не найден memo-файл таблицы %1").arg(Name()));
      block = memo_.Write(it.value());
    }
    const QByteArray ptr = FormatMemoPointer(block, f.def.width);
    std::memcpy(buf_.data() + f.offset, ptr.constData(), size_t(f.def.width));
  }
  quint32 rec = recNo_;
  quint32 newCount = hdrCount_;
  QByteArray before;
  if (state_ == TEditState::Insert) {
    // The file holds fewer records than its header counts (it was cut):
    // a record written after the gap would leave junk between. Only an
    // exclusive open repairs the header.
    if (count_ < hdrCount_)
      throw TKvError(QStringLiteral("Таблица %1 повреждена: в файле %2 записей из %3 указанных в заголовке. "
                                    "Запись не добавлена. Выполните переиндексацию для исправления таблицы.")
                         .arg(Name())
                         .arg(count_)
                         .arg(hdrCount_));
    rec = hdrCount_ + 1;
    newCount = rec;
    if (batchHeld_) {
      KeepPendingRow(rec);  // written with the batch's other rows
    } else {
      QByteArray out = buf_;
      out.append(char(0x1A));
      try {
        dbf_.WriteAt(hdr_.RecordOffset(rec), out);
      } catch (...) {
        CutBack(rec);
        throw;
      }
    }
  } else {
    // The bytes it replaces go back if the post fails after them.
    before.resize(buf_.size());
    if (dbf_.ReadAt(hdr_.RecordOffset(rec), before.data(), before.size()) != before.size()) before.clear();
    dbf_.WriteAt(hdr_.RecordOffset(rec), buf_);
  }
  // The header goes last: until it is written the record is not counted.
  count_ = qMax(count_, rec);
  // The indexes take the record's keys from memory: it is what was written.
  writtenNo_ = rec;
  written_ = buf_.constData();
  try {
    for (auto& ix : indexes_) ix->RecordWritten(rec, *this);
    written_ = nullptr;
    w.Finish(newCount);
  } catch (...) {
    written_ = nullptr;
    if (state_ == TEditState::Insert && batchHeld_) DropPendingRow(rec);
    // A new record goes again (the header uncounts it when it came to
    // count it before its keys could be written), and the keys in memory
    // are read from the files once more: a failed post leaves no row.
    if (state_ == TEditState::Insert && !batchHeld_) {
      if (hdrCount_ >= rec && count_ >= rec) Uncount(rec);
      if (hdrCount_ < rec) CutBack(rec);
    }
    if (state_ == TEditState::Edit && !before.isEmpty()) {
      try {
        dbf_.WriteAt(hdr_.RecordOffset(rec), before);  // in place: no new space
      } catch (...) {
      }
      InvalidateCache();
    }
    for (auto& ix : indexes_) ix->Forget();
    throw;
  }
  InvalidateCache();
  memoPending_.clear();
  state_ = TEditState::Browse;
  recNo_ = rec;
  bof_ = eof_ = false;
}

void TDbfTableImpl::Uncount(quint32 rec) {
  // In place, so it works on a full disk; the counter still moves on so
  // that other cursors look again.
  try {
    QByteArray head(20, '\0');
    if (dbf_.ReadAt(0, head.data(), 20) != 20) return;
    const quint32 counter = counter_ + 1;
    TDbfHeader::PatchCounts(head, Today(), rec - 1, counter);
    dbf_.WriteAt(1, head.constData() + 1, 19);
    SetCounts(rec - 1, counter);
  } catch (...) {
    // Counted it stays: a whole record, its keys rebuilt at the next look.
  }
}

void TDbfTableImpl::CutBack(quint32 rec) {
  // Undone in place: the end marker goes where the record began, and the
  // file is cut after it. No new space is needed, so it works on a full
  // disk too; a foreign reader, or the next exclusive open (which adopts
  // whole rows past the count), never sees a row that was not posted.
  try {
    const qint64 at = hdr_.RecordOffset(rec);
    const qint64 size = dbf_.Size();
    if (size > at + 1) dbf_.Truncate(at + 1);
    if (size > at) {
      const char eof = 0x1A;
      dbf_.WriteAt(at, &eof, 1);
    }
  } catch (...) {
    // The header does not count it: readers by the count never see it.
  }
  count_ = qMin(count_, rec - 1);
  InvalidateCache();
}

void TDbfTableImpl::Cancel() {
  if (state_ == TEditState::Edit) {
    buf_ = savedBuf_;
  } else if (state_ == TEditState::Insert) {
    state_ = TEditState::Browse;
    memoPending_.clear();
    RestorePos(savedPos_);
  }
  memoPending_.clear();
  state_ = TEditState::Browse;
}

void TDbfTableImpl::RestorePos(const TPosition& p) {
  if (p.recNo == 0 || !GoTo(p.recNo)) {
    SetNoRecord();
    bof_ = p.bof;
    eof_ = true;
    return;
  }
  bof_ = p.bof;
  eof_ = p.eof;
}

void TDbfTableImpl::RequireEditing() const {
  RequireOpen();
  if (state_ == TEditState::Browse)
    throw TKvError(QStringLiteral("Таблица %1 не находится в режиме редактирования").arg(Name()));
}

void TDbfTableImpl::SetDeletedMark(bool deleted) {
  RequireWritable();
  if (state_ == TEditState::Insert) {
    Cancel();
    return;
  }
  if (state_ == TEditState::Edit) Cancel();
  if (recNo_ == 0) throw TKvError(QStringLiteral("Нет текущей записи в таблице %1").arg(Name()));
  TWrite w(*this);
  const char mark = deleted ? '*' : ' ';
  dbf_.WriteAt(hdr_.RecordOffset(recNo_), &mark, 1);
  buf_[0] = mark;
  w.Finish(hdrCount_);
  InvalidateCache();
}

void TDbfTableImpl::Delete() {
  if (state_ == TEditState::Insert) {
    Cancel();
    return;
  }
  SetDeletedMark(true);
  if (showDeleted_ || recNo_ == 0) return;
  // The deleted record drops out of view: move on as a data set does.
  const TSnap s = Snap(stepBuf_);
  if (MoveNext()) {
    bof_ = eof_ = false;
    return;
  }
  Back(s, stepBuf_);
  if (MovePrior()) {
    bof_ = eof_ = false;
    return;
  }
  SetNoRecord();
  bof_ = eof_ = true;
}

// ------------------------------------------------------------ index files

void TDbfTableImpl::Pack() {
  RequireExclusive(QStringLiteral("Упаковка"));
  BrowseMode();
  EndBatch();  // the file is replaced: what was gathered is written first
  TWrite w(*this);
  std::vector<quint32> map(count_, 0);
  const QString tmpPath = path_ + QStringLiteral(".pack~");
  QFile::remove(tmpPath);
  TFileHandle out;
  if (!out.Open(tmpPath, TFileHandle::TMode::CreateNew))
    throw TKvError(QStringLiteral("Невозможно создать файл %1: %2").arg(tmpPath, TFileHandle::LastErrorText()));
  bool done = false;
  struct TCleanup {
    QString p;
    bool* done;
    ~TCleanup() {
      if (!*done) QFile::remove(p);
    }
  } cleanup{tmpPath, &done};
  QByteArray head(hdr_.headerLength, '\0');
  dbf_.ReadAt(0, head.data(), head.size());
  out.WriteAt(0, head);
  quint32 kept = 0;
  QByteArray chunk;
  qint64 at = hdr_.headerLength;
  ForEach([&](quint32 rec, const Xb::TFieldSource&) {
    const char* p = view_.Data();
    if (p[0] == '*') return;
    map[rec - 1] = ++kept;
    chunk.append(p, hdr_.recordLength);
    if (chunk.size() >= kBulkRead) {
      out.WriteAt(at, chunk);
      at += chunk.size();
      chunk.clear();
    }
  });
  chunk.append(char(0x1A));
  out.WriteAt(at, chunk);
  TDbfHeader::PatchCounts(head, Today(), kept, counter_ + 1);
  out.WriteAt(1, head.constData() + 1, 19);
  out.Sync();
  // The new file takes over the locks before it takes the name.
  if (!out.TryLock(kLockOpen, 1, true) || !out.TryLock(kLockWrite, 1, true))
    throw TKvError(QStringLiteral("Не удалось заблокировать файл %1").arg(tmpPath));
  if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(path_).constData()) != 0)
    throw TKvError(QStringLiteral("Невозможно заменить файл %1: %2").arg(path_, TFileHandle::LastErrorText()));
  done = true;
  UnmapHeader();
  dbf_ = std::move(out);
  MapHeader();
  if (fileLocked_) dbf_.TryLock(kLockFile, 1, true);  // the old file's locks went with it
  // dbf_ now holds the write lock of the new file; the guard releases it.
  hdr_.recordCount = kept;
  hdr_.counter = counter_ + 1;
  SetCounts(kept, counter_ + 1);
  InvalidateCache();
  for (auto& ix : indexes_) {
    ix->Renumber(map);
    ix->RebuildAll(*this);
  }
  const TTableStamp st = Stamp();
  for (auto& ix : indexes_) ix->Commit(st);
  posTag_ = nullptr;
  recNo_ = 0;
}

}  // namespace Dbf

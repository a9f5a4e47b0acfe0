// The table engine's cursor: the header, catching up with other cursors, the write lock, opening and closing, file locks.
#include "platform/dbf/dbf_table_impl.h"
#include "platform/dbf/file_undo.h"
#include "platform/dbf/index_registry.h"
#include "platform/system_error.h"

#include <cstring>
#include <exception>
#include <sys/mman.h>
#include <sys/stat.h>

namespace Dbf {

// ------------------------------------------------------------ header and changes

void TDbfTableImpl::MapHeader() {
  UnmapHeader();
  if (dbf_.Size() < 20) return;
  void* p = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, dbf_.Fd(), 0);
  if (p != MAP_FAILED) hdrMap_ = static_cast<const char*>(p);
}

void TDbfTableImpl::UnmapHeader() {
  if (hdrMap_) ::munmap(const_cast<char*>(hdrMap_), 4096);
  hdrMap_ = nullptr;
}

bool TDbfTableImpl::ReadCounts(quint32& count, quint32& counter) const {
  char b[20];
  if (hdrMap_) {
    std::memcpy(b, hdrMap_, 20);
    count = Get32(b + 4);
    counter = Get32(b + 16);
    return true;
  }
  if (dbf_.ReadAt(0, b, 20) != 20) return false;
  count = Get32(b + 4);
  counter = Get32(b + 16);
  return true;
}

void TDbfTableImpl::SetCounts(quint32 headerCount, quint32 counter) {
  hdrCount_ = headerCount;
  counter_ = counter;
  hdr_.recordCount = headerCount;
  hdr_.counter = counter;
  // One look at the file gives both its size and the time the stamps need.
  struct stat st;
  const bool known = dbf_.IsOpen() && ::fstat(dbf_.Fd(), &st) == 0;
  const qint64 size = known ? qint64(st.st_size) : -1;
  size_ = size;
  mtime_ = known ? qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec : 0;
  const qint64 avail = size > hdr_.headerLength ? (size - hdr_.headerLength) / hdr_.recordLength : 0;
  count_ = quint32(qMin<qint64>(headerCount, avail));
}

void TDbfTableImpl::InvalidateCache() {
  cacheCount_ = 0;
  cacheFirst_ = 0;
}

// With the write lock held (either way): the header again, and every
// index caught up.
void TDbfTableImpl::SyncLocked() {
  if (Q_UNLIKELY(undoEpoch_ != TFileUndo::Epoch())) {
    // The files were put back as they were: whatever memory holds of them
    // (even at the same counter) is read again.
    undoEpoch_ = TFileUndo::Epoch();
    InvalidateCache();
    for (auto& ix : indexes_) ix->Forget();
  }
  quint32 c = 0, k = 0;
  if (ReadCounts(c, k) && (c != hdrCount_ || k != counter_)) InvalidateCache();
  SetCounts(c, k);
  const TTableStamp st = Stamp();
  // An index whose keys already match the table as it is now has nothing
  // to catch up with: every write to an index raises the table's counter.
  for (auto& ix : indexes_)
    if (!ix->InStep(st)) ix->Sync(*this, st);
  ResolveOrder();
}

// Before every navigation: has any other cursor written since?
void TDbfTableImpl::CheckChanges() {
  // A batch holds the write lock: nobody else has changed anything.
  if (!open_ || batchHeld_) return;
  if (Q_UNLIKELY(undoEpoch_ != TFileUndo::Epoch())) {
    if (exclusive_) {
      SyncLocked();
    } else {
      TRangeLock lock(dbf_, kLockWrite, false);
      SyncLocked();
    }
    return;
  }
  if (exclusive_) return;
  quint32 c = 0, k = 0;
  if (!ReadCounts(c, k) || (c == hdrCount_ && k == counter_)) return;
  TRangeLock lock(dbf_, kLockWrite, false);
  SyncLocked();
}

// ------------------------------------------------------------ open and close

void TDbfTableImpl::Open(const QString& path, TOpenMode mode, bool readOnly) {
  Close();
  const QString found = FindFileNoCase(path);
  if (!QFileInfo::exists(found)) throw TKvError(QStringLiteral("Файл %1 не найден").arg(path));
  const bool excl = mode == TOpenMode::Exclusive;
  bool ro = readOnly;
  if (!ro && !dbf_.Open(found, TFileHandle::TMode::ReadWrite)) {
    if (excl) throw TKvError(QStringLiteral("Невозможно открыть файл %1: %2").arg(SysError::ShownPath(found), TFileHandle::LastErrorText()));
    ro = true;  // a table on read-only media still reads
  }
  if (ro && !dbf_.Open(found, TFileHandle::TMode::ReadOnly))
    throw TKvError(QStringLiteral("Невозможно открыть файл %1: %2").arg(SysError::ShownPath(found), TFileHandle::LastErrorText()));
  if (excl && ro) {
    dbf_.Close();
    throw TKvError(QStringLiteral("Таблица %1 не может быть открыта монопольно только для чтения").arg(found));
  }
  if (!dbf_.TryLock(kLockOpen, 1, excl)) {
    dbf_.Close();
    throw TKvError(excl ? QStringLiteral("Файл %1 занят другим пользователем").arg(QFileInfo(found).fileName())
                        : QStringLiteral("Файл %1 открыт другим пользователем монопольно").arg(QFileInfo(found).fileName()));
  }
  try {
    path_ = found;
    undoEpoch_ = TFileUndo::Epoch();
    exclusive_ = excl;
    readOnly_ = ro;
    ReadHeaderAndRepair();
    fieldIndex_.clear();
    spelled_.clear();
    plainNames_.Clear();
    for (int i = 0; i < hdr_.fields.size(); ++i) {
      const QString key = hdr_.fields[i].def.name.toUpper();
      if (fieldIndex_.contains(key)) continue;
      fieldIndex_.insert(key, i);
      plainNames_.Add(key, i);
    }
    if (hdr_.memo != TMemoKind::None) {
      const QString mp = TMemoFile::PathFor(path_, hdr_.memo);
      if (QFileInfo::exists(mp)) memo_.Open(mp, hdr_.memo, !ro);
    }
    open_ = true;
    blank_ = BlankRecord();
    buf_ = blank_;
    MapHeader();
    OpenProductionIndex();
  } catch (...) {
    open_ = false;
    indexes_.clear();
    memo_.Close();
    UnmapHeader();
    dbf_.Close();
    throw;
  }
  state_ = TEditState::Browse;
  First();
}

void TDbfTableImpl::ReadHeaderAndRepair() {
  QByteArray head(TDbfHeader::kPrefix, '\0');
  const qint64 got = dbf_.ReadAt(0, head.data(), head.size());
  if (got < TDbfHeader::kPrefix)
    throw TKvError(QStringLiteral("Файл %1 не является таблицей DBF: файл слишком короткий").arg(Name()));
  const int need = TDbfHeader::NeededBytes(head);
  if (need > head.size()) {
    head.resize(need);
    const qint64 n = dbf_.ReadAt(0, head.data(), need);
    head.resize(qMax<qint64>(n, 0));
  }
  hdr_ = TDbfHeader::Parse(head, Name());
  view_ = TDbfRecord(hdr_, &memo_);
  cur_ = TDbfRecord(hdr_, &memo_);
  if (exclusive_ && !readOnly_) {
    // A writer died between writing a record and the header, or the
    // file was cut: count what is really there, keep every whole
    // record, drop a partial one and put the end marker back.
    const quint32 n = RecordsReallyThere();
    const qint64 end = hdr_.RecordOffset(n + 1);
    char at = 0;
    const bool marked = dbf_.Size() == end || (dbf_.ReadAt(end, &at, 1) == 1 && at == 0x1A);
    if (n != hdr_.recordCount || !marked) RepairHeader(n);
  }
  SetCounts(hdr_.recordCount, hdr_.counter);
}

// The header's count, less the records the file does not hold, plus
// whole records written after them that the header never counted. Those
// begin with a deleted flag; bytes after an end marker (other programs
// pad their files) are no records.
quint32 TDbfTableImpl::RecordsReallyThere() {
  const qint64 size = dbf_.Size();
  const qint64 avail = size > hdr_.headerLength ? (size - hdr_.headerLength) / hdr_.recordLength : 0;
  if (avail <= qint64(hdr_.recordCount)) return quint32(avail);
  qint64 n = hdr_.recordCount;
  const qint64 per = qMax<qint64>(1, kBulkRead / hdr_.recordLength);
  QByteArray block;
  while (n < avail && n < 0xFFFFFFFFLL) {
    const qint64 take = qMin(per, avail - n);
    block.resize(take * hdr_.recordLength);
    if (dbf_.ReadAt(hdr_.RecordOffset(quint32(n + 1)), block.data(), block.size()) != block.size()) break;
    qint64 i = 0;
    while (i < take && (block[i * hdr_.recordLength] == ' ' || block[i * hdr_.recordLength] == '*')) ++i;
    n += i;
    if (i < take) break;
  }
  return quint32(qMin<qint64>(n, 0xFFFFFFFFLL));
}

void TDbfTableImpl::RepairHeader(quint32 n) {
  dbf_.Truncate(hdr_.RecordOffset(n + 1));
  const char eof = 0x1A;
  dbf_.WriteAt(hdr_.RecordOffset(n + 1), &eof, 1);
  QByteArray first(20, '\0');
  dbf_.ReadAt(0, first.data(), 20);
  TDbfHeader::PatchCounts(first, Today(), n, hdr_.counter + 1);
  dbf_.WriteAt(1, first.constData() + 1, 19);
  hdr_.recordCount = n;
  hdr_.counter += 1;
}

QString TDbfTableImpl::ProductionPath() const {
  QFileInfo fi(path_);
  return FindFileNoCase(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".nsx"));
}

void TDbfTableImpl::OpenProductionIndex() {
  production_ = false;
  const QString ip = ProductionPath();
  if (!QFileInfo::exists(ip)) return;
  std::shared_ptr<TIndexFile> ix = TIndexRegistry::Instance().Find(ip, !readOnly_);
  const bool fresh = !ix;
  if (fresh) ix = std::make_shared<TIndexFile>();
  TIndexOpen r = TIndexOpen::Ok;
  {
    // The header read while opening may already be old: another writer
    // may have posted since. Under the lock it is read again.
    TRangeLock lock(dbf_, kLockWrite, false);
    quint32 c = hdr_.recordCount, k = hdr_.counter;
    ReadCounts(c, k);
    SetCounts(c, k);
    InvalidateCache();
    if (fresh)
      r = ix->Open(ip, !readOnly_, *this, Stamp());
    else
      ix->Sync(*this, Stamp());
  }
  if (r != TIndexOpen::Ok) return;  // not ours or broken: the caller creates the tags
  if (fresh) TIndexRegistry::Instance().Add(ix, !readOnly_);
  indexes_.insert(indexes_.begin(), ix);
  production_ = true;
  if (indexes_.front()->NeedsRewrite() && indexes_.front()->Writable() && !readOnly_) {
    // Keys were rebuilt from the data; save them for everyone.
    TWrite w(*this);
    w.Finish(hdrCount_);
  }
}

void TDbfTableImpl::Close() {
  if (!open_) {
    dbf_.Close();
    return;
  }
  // A batch is written before the file goes; the cursor closes even when
  // that fails, and the failure is told afterwards.
  std::exception_ptr failed;
  try {
    EndBatch();
  } catch (...) {
    failed = std::current_exception();
  }
  memoPending_.clear();
  state_ = TEditState::Browse;
  if (fileLocked_) dbf_.Unlock(kLockFile, 1);
  fileLocked_ = false;
  indexes_.clear();
  production_ = false;
  orderFile_ = nullptr;
  orderTag_ = nullptr;
  orderName_.clear();
  posTag_ = nullptr;
  scoped_ = false;
  filterExpr_.reset();
  filterText_.clear();
  filterFn_ = nullptr;
  memo_.Close();
  UnmapHeader();
  dbf_.Close();
  open_ = false;
  InvalidateCache();
  recNo_ = 0;
  bof_ = eof_ = true;
  if (failed) std::rethrow_exception(failed);
}

// ------------------------------------------------------------ locks

bool TDbfTableImpl::LockFile(int waitMs) {
  RequireOpen();
  if (fileLocked_) return true;
  if (readOnly_) return false;
  QElapsedTimer t;
  t.start();
  for (;;) {
    if (dbf_.TryLock(kLockFile, 1, true)) break;
    if (t.elapsed() >= waitMs) return false;
    QThread::msleep(10);
  }
  fileLocked_ = true;
  CheckChanges();
  if (recNo_) Load(recNo_);
  return true;
}

}  // namespace Dbf

namespace Dbf {

// ------------------------------------------------------------ committing changes

void TDbfTableImpl::CommitChange(quint32 newCount) {
  QByteArray head(20, '\0');
  if (hdrMap_)
    std::memcpy(head.data(), hdrMap_, 20);
  else
    dbf_.ReadAt(0, head.data(), 20);
  const quint32 counter = counter_ + 1;
  const QDate today = Today();
  TDbfHeader::PatchCounts(head, today, newCount, counter);
  dbf_.WriteAt(1, head.constData() + 1, 19);
  hdr_.lastUpdate = today;
  SetCounts(newCount, counter);
  CommitIndexes();
}

void TDbfTableImpl::CommitIndexes() {
  const TTableStamp st = Stamp();
  for (auto& ix : indexes_) ix->Commit(st);
}

// ------------------------------------------------------------ batches

void TDbfTableImpl::EndBatch() {
  batch_ = false;
  FlushBatch();
}

void TDbfTableImpl::FlushBatch() {
  if (!batchHeld_) return;
  // The locks go whatever happens while the change is written.
  struct TRelease {
    TDbfTableImpl& d;
    ~TRelease() {
      d.batchRows_.clear();
      d.batchHeld_ = false;
      d.batchTable_ = d.batchIndexes_ = false;
      d.dbf_.Unlock(kLockWrite, 1);
      if (d.batchTookFile_) d.dbf_.Unlock(kLockFile, 1);
      d.batchTookFile_ = false;
    }
  } release{*this};
  // The rows first: the header counts them only once they are there.
  WritePendingRows();
  if (batchTable_)
    CommitChange(hdrCount_);
  else if (batchIndexes_)
    CommitIndexes();
}

}  // namespace Dbf

namespace Dbf {

// ------------------------------------------------------------ a batch's rows

void TDbfTableImpl::KeepPendingRow(quint32 rec) {
  // Rows gathered so far go first when this one does not follow them or
  // they have grown large; a failed write throws before the row is kept.
  if (!batchRows_.isEmpty() && (rec != batchFirst_ + PendingCount() || batchRows_.size() >= kBulkRead))
    WritePendingRows();
  if (batchRows_.isEmpty()) batchFirst_ = rec;
  batchRows_.append(buf_);
}

void TDbfTableImpl::DropPendingRow(quint32 rec) {
  if (PendingRow(rec) && rec == batchFirst_ + PendingCount() - 1) batchRows_.chop(hdr_.recordLength);
}

void TDbfTableImpl::WritePendingRows() {
  if (batchRows_.isEmpty()) return;
  batchRows_.append(char(0x1A));
  try {
    dbf_.WriteAt(hdr_.RecordOffset(batchFirst_), batchRows_);
  } catch (...) {
    batchRows_.chop(1);
    // The header on disk, not the batch's count in memory, tells what
    // was never counted.
    quint32 c = 0, k = 0;
    if (ReadCounts(c, k) && c < batchFirst_) CutBack(batchFirst_);
    for (auto& ix : indexes_) ix->Forget();
    throw;
  }
  batchRows_.clear();
}

}  // namespace Dbf

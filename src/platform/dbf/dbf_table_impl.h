#pragma once
// Inside the table engine: TDbfTableImpl, the state of one cursor, and the
// helpers its parts share. Only the engine's own files include this.
//
// The class is split over files by what a reader looks for:
//   dbf_table_header_locks.cpp  the header, catching up with other cursors,
//                               the write lock, open and close, file locks
//   dbf_table_cursor.cpp        reading records, order, scope, navigation
//   dbf_table_fields.cpp        field values read and set
//   dbf_table_edit.cpp          append, edit, post, cancel, delete, pack
//   dbf_table_indexes.cpp       index files and tags
//   dbf_table.cpp               TDbfTable, forwarding to the above
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dbf/dbf_header.h"
#include "platform/dbf/dbf_record.h"
#include "platform/dbf/dbf_table.h"
#include "platform/dbf/field_name_table.h"
#include "platform/dbf/file_handle.h"
#include "platform/dbf/index_file.h"
#include "platform/dbf/memo_file.h"
#include "platform/error.h"
#include "platform/text.h"

namespace Dbf {
namespace TableDetail {
// Lock regions far past any real record. Every cursor holds kLockOpen
// shared (an exclusive cursor holds it exclusively); writers hold
// kLockWrite exclusively while they change the files, readers hold it
// shared while they catch up; kLockFile is the whole-file lock that
// LockFile() takes exclusively and every post takes shared.
inline constexpr qint64 kLockOpen = 0x7FFFFFF0;
inline constexpr qint64 kLockWrite = 0x7FFFFFF1;
inline constexpr qint64 kLockFile = 0x7FFFFFF2;
inline constexpr int kPostWaitMs = 3000;
inline constexpr qint64 kReadAhead = 64 * 1024;
inline constexpr qint64 kReadAheadFirst = 4 * 1024;
inline constexpr qint64 kBulkRead = 1024 * 1024;

inline quint32 Get32(const char* p) {
  return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16) |
         (quint32(quint8(p[3])) << 24);
}

// Today's date for the header. QDate::currentDate() reads the time zone
// file on every call (a stat per post); the date can only change when the
// second does, so it is asked again only then.
inline QDate Today() {
  static thread_local qint64 second = -1;
  static thread_local QDate day;
  const qint64 now = qint64(::time(nullptr));
  if (now != second) {
    second = now;
    day = QDate::currentDate();
  }
  return day;
}

inline QString Trimmed(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && (s[n - 1] == QLatin1Char(' ') || s[n - 1] == QChar(0))) --n;
  return s.left(n);
}

// dd.mm.yyyy, d.m.yyyy, yyyymmdd, yyyy-mm-dd; a null date when unreadable.
inline QDate ParseDateString(const QString& text) {
  const QString s = text.trimmed();
  if (s.isEmpty()) return {};
  QDate d = QDate::fromString(s, QStringLiteral("dd.MM.yyyy"));
  if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("d.M.yyyy"));
  if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
  if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
  return d;
}

inline bool ParseNumberString(const QString& text, double* v) {
  QString s = text.trimmed();
  s.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  *v = s.toDouble(&ok);
  return ok && std::isfinite(*v);
}

// Holds a byte-range lock for a scope.
class TRangeLock {
public:
  TRangeLock(TFileHandle& f, qint64 at, bool exclusive) : f_(f), at_(at) { locked_ = f_.Lock(at_, 1, exclusive); }
  ~TRangeLock() {
    if (locked_) f_.Unlock(at_, 1);
  }
  bool Locked() const { return locked_; }
  TRangeLock(const TRangeLock&) = delete;
  TRangeLock& operator=(const TRangeLock&) = delete;

private:
  TFileHandle& f_;
  qint64 at_;
  bool locked_ = false;
};

}  // namespace TableDetail
using namespace TableDetail;

class TDbfTableImpl : public TRecordSource {
public:
  explicit TDbfTableImpl(TDbfTable* q) : q_(q), view_(hdr_, &memo_) {}

  TDbfTable* q_;

  // files
  TFileHandle dbf_;
  TDbfHeader hdr_;
  TMemoFile memo_;
  bool open_ = false;
  bool exclusive_ = false;
  bool readOnly_ = false;
  bool oem_ = true;
  QString path_;
  QHash<QString, int> fieldIndex_;  // upper-case name
  // Names as callers spell them ("InfoYear", "PFNUM"), so that a lookup
  // needs no upper-casing after the first.
  mutable QHash<QString, int> spelled_;
  // The same for names given as C strings (literals, mostly).
  TFieldNameTable plainNames_;

  // The first page of the table mapped read-only: every navigation looks
  // at the record count and change counter there without a system call.
  const char* hdrMap_ = nullptr;

  // what this cursor last saw of the header
  quint32 hdrCount_ = 0;  // as the header says
  quint32 count_ = 0;     // records that can be read (never past the end of the file)
  quint32 counter_ = 0;
  qint64 size_ = -1;   // file size and modification time at the last SetCounts
  qint64 mtime_ = 0;
  quint64 undoEpoch_ = 0;  // TFileUndo::Epoch() when last caught up

  // read-ahead for walks in physical order
  QByteArray cache_;
  quint32 cacheFirst_ = 0;
  quint32 cacheCount_ = 0;
  quint32 lastRead_ = 0;
  qint64 aheadBytes_ = 0;  // the last read-ahead; 0 after a jump
  // While a record is read in tag order: its place there, so that a jump
  // reads the records that follow it in the tag with the next numbers too.
  TIndexTag* runTag_ = nullptr;
  TKeyList::TPos runPos_;

  // the current record
  QByteArray buf_;
  QByteArray blank_;    // an empty record, see Blank()
  QByteArray stepBuf_;  // the record a move may have to go back to
  quint32 recNo_ = 0;
  bool bof_ = true;
  bool eof_ = true;
  TEditState state_ = TEditState::Browse;
  QByteArray savedBuf_;
  TPosition savedPos_;
  QHash<int, QByteArray> memoPending_;
  bool found_ = false;
  TDbfRecord cur_{hdr_, &memo_};

  // indexes and order
  std::vector<std::shared_ptr<TIndexFile>> indexes_;
  bool production_ = false;  // indexes_[0] is the production index
  TIndexFile* orderFile_ = nullptr;
  QString orderName_;
  quint64 orderEpoch_ = ~0ULL;
  TIndexTag* orderTag_ = nullptr;
  // cached position in the order's key list
  TKeyList::TPos pos_;
  quint64 posVersion_ = ~0ULL;
  quint32 posRec_ = 0;
  TIndexTag* posTag_ = nullptr;

  // scope and filter
  bool scoped_ = false;
  QByteArray top_, bottom_;
  QVariant topV_, bottomV_;
  Xb::TExprPtr filterExpr_;
  QString filterText_;
  std::function<bool(const TDbfTable&)> filterFn_;
  bool showDeleted_ = false;

  bool fileLocked_ = false;

  // record view for index maintenance
  TDbfRecord view_;
  QByteArray viewBuf_;
  // While a post updates the indexes: the record just written, in memory.
  quint32 writtenNo_ = 0;
  const char* written_ = nullptr;

  // ------------------------------------------------------------ basics

  QString Name() const { return QFileInfo(path_).fileName(); }

  void RequireOpen() const {
    if (!open_) throw TKvError(QStringLiteral("Таблица не открыта"));
  }
  void RequireWritable() const {
    RequireOpen();
    if (readOnly_) throw TKvError(QStringLiteral("Таблица %1 открыта только для чтения").arg(Name()));
  }
  void RequireExclusive(const QString& what) const {
    RequireWritable();
    if (!exclusive_)
      throw TKvError(QStringLiteral("%1 таблицы %2 требует монопольного доступа").arg(what, Name()));
  }

  int FieldOf(const QString& name) const {
    const auto hit = spelled_.constFind(name);
    if (hit != spelled_.constEnd()) return *hit;
    const int i = fieldIndex_.value(name.trimmed().toUpper(), -1);
    if (i >= 0 && spelled_.size() < 1024) spelled_.insert(name, i);
    return i;
  }
  int Field(const QString& name) const {
    RequireOpen();
    const int i = FieldOf(name);
    if (i < 0) throw TKvError(QStringLiteral("Поле %1 не найдено в таблице %2").arg(name, Name()));
    return i;
  }
  int FieldOf(const char* name) const {
    const int i = plainNames_.Find(name);
    return i != TFieldNameTable::kNotPlain ? i : FieldOf(QString::fromUtf8(name));
  }
  int Field(const char* name) const {
    RequireOpen();
    const int i = FieldOf(name);
    if (i < 0) return Field(QString::fromUtf8(name));  // the message names it
    return i;
  }
  void CheckIndex(int i) const {
    RequireOpen();
    if (i < 0 || i >= hdr_.fields.size())
      throw TKvError(QStringLiteral("Нет поля с номером %1 в таблице %2").arg(i).arg(Name()));
  }

  QByteArray Encode(const QString& s) const { return oem_ ? Text::ToOem(s) : Text::ToAnsi(s); }
  QString Decode(const QByteArray& b) const { return oem_ ? Text::FromOem(b) : Text::FromAnsi(b); }

  // The empty record, made once per layout.
  const QByteArray& Blank() {
    if (blank_.size() != hdr_.recordLength) blank_ = BlankRecord();
    return blank_;
  }
  // Copies bytes into a buffer of the same size without allocating.
  static void CopyInto(QByteArray& to, const QByteArray& from) {
    if (to.size() == from.size() && !from.isEmpty())
      std::memcpy(to.data(), from.constData(), size_t(from.size()));
    else
      to = QByteArray(from.constData(), from.size());
  }
  QByteArray BlankRecord() const {
    QByteArray b(hdr_.recordLength, ' ');
    for (const TFieldLayout& f : hdr_.fields)
      switch (f.def.type) {
        case TFieldType::Integer:
        case TFieldType::Double:
        case TFieldType::Currency:
        case TFieldType::DateTime:
          std::memset(b.data() + f.offset, 0, size_t(f.def.width));
          break;
        case TFieldType::Memo:
          if (f.def.width == 4) std::memset(b.data() + f.offset, 0, 4);
          break;
        default:
          break;
      }
    return b;
  }

  // ------------------------------------------------------------ header and changes

  void MapHeader();
  void UnmapHeader();

  bool ReadCounts(quint32& count, quint32& counter) const;

  void SetCounts(quint32 headerCount, quint32 counter);

  void InvalidateCache();

  // The table as SetCounts last saw it; every change to the file is
  // followed by SetCounts before the stamp is taken.
  TTableStamp Stamp() const { return {counter_, hdrCount_, mtime_}; }

  // With the write lock held (either way): the header again, and every
  // index caught up.
  void SyncLocked();

  // Before every navigation: has any other cursor written since?
  void CheckChanges();

  // After a failed append: the header no longer counts record rec (the
  // last), and the file ends again where it began.
  void Uncount(quint32 rec);
  void CutBack(quint32 rec);

  // With the write lock held: the header after a change (record count,
  // date, counter + 1), then every index stamped with the table as it is.
  void CommitChange(quint32 newCount);
  void CommitIndexes();

  // Batches: see TDbfTable::BeginBatch.
  bool batch_ = false;        // posts are gathered
  bool batchHeld_ = false;    // the batch holds the write lock (and maybe the file lock)
  bool batchTookFile_ = false;
  bool batchTable_ = false;   // the table changed: header and indexes at the end
  bool batchIndexes_ = false; // only the indexes changed
  void EndBatch();
  // Writes what the batch gathered and gives up its locks; the batch goes on.
  void FlushBatch();
  // The rows a batch appended and has not written yet, in record order
  // from batchFirst_: they go to the file in one write before the header
  // (or once they grow large). Until then this cursor reads them here;
  // nobody else counts them before the header does.
  QByteArray batchRows_;
  quint32 batchFirst_ = 0;
  quint32 PendingCount() const { return quint32(batchRows_.size() / qMax(1, int(hdr_.recordLength))); }
  // The record's bytes while it waits in batchRows_, else nullptr.
  const char* PendingRow(quint32 rec) const {
    if (batchRows_.isEmpty() || rec < batchFirst_ || rec - batchFirst_ >= PendingCount()) return nullptr;
    return batchRows_.constData() + qint64(rec - batchFirst_) * hdr_.recordLength;
  }
  // Records that can be read from the file itself.
  quint32 FileCount() const { return batchRows_.isEmpty() ? count_ : qMin(count_, batchFirst_ - 1); }
  void KeepPendingRow(quint32 rec);
  void DropPendingRow(quint32 rec);  // a post that failed after KeepPendingRow
  void WritePendingRows();

  // A post: holds the locks, catches up first, and afterwards raises the
  // change counter and stamps the indexes. Within a batch the first append
  // takes the locks and the batch keeps them; the header and the indexes
  // are written when the batch ends. Any other change writes what the
  // batch gathered first and is a change of its own.
  class TWrite {
  public:
    explicit TWrite(TDbfTableImpl& d, bool append = false) : d_(d) {
      d_.RequireWritable();
      if (d_.batchHeld_) {
        if (append) return;
        d_.FlushBatch();
      }
      if (!d_.fileLocked_) {
        QElapsedTimer t;
        t.start();
        while (!d_.dbf_.TryLock(kLockFile, 1, false)) {
          if (t.elapsed() > kPostWaitMs)
            throw TKvError(QStringLiteral("Таблица %1 заблокирована другим пользователем").arg(d_.Name()));
          QThread::msleep(10);
        }
        tookFile_ = true;
      }
      if (!d_.dbf_.Lock(kLockWrite, 1, true)) {
        Release();
        throw TKvError(QStringLiteral("Не удалось заблокировать таблицу %1: %2").arg(d_.Name(), TFileHandle::LastErrorText()));
      }
      tookWrite_ = true;
      try {
        d_.SyncLocked();
      } catch (...) {
        Release();
        throw;
      }
      if (d_.batch_ && append) {
        // The batch holds the locks from now on.
        d_.batchHeld_ = true;
        d_.batchTookFile_ = tookFile_;
        tookFile_ = tookWrite_ = false;
      }
    }
    ~TWrite() { Release(); }
    // The header after the change: record count, date, counter + 1; then
    // every index is stamped with the table as it now is.
    void Finish(quint32 newCount) {
      if (d_.batchHeld_) {
        d_.hdrCount_ = newCount;
        d_.hdr_.recordCount = newCount;
        d_.batchTable_ = true;
        return;
      }
      d_.CommitChange(newCount);
    }
    // Only the indexes changed and no other cursor has the table open
    // (exclusive): the table file, another program's file perhaps, stays
    // byte for byte as it was.
    void FinishIndexesOnly() {
      if (d_.batchHeld_) {
        d_.batchIndexes_ = true;
        return;
      }
      d_.CommitIndexes();
    }

  private:
    void Release() {
      if (tookWrite_) d_.dbf_.Unlock(kLockWrite, 1);
      if (tookFile_) d_.dbf_.Unlock(kLockFile, 1);
      tookWrite_ = tookFile_ = false;
    }
    TDbfTableImpl& d_;
    bool tookFile_ = false;
    bool tookWrite_ = false;
  };

  // ------------------------------------------------------------ reading records

  // A pointer to the record's bytes, from the read-ahead when walking in
  // physical order; nullptr when it cannot be read.
  const char* ReadRecord(quint32 rec);
  // How many records from rec on to read at a jump: 1, or the run of
  // following record numbers in the tag being read (see runTag_).
  quint32 RunFrom(quint32 rec) const;

  bool Load(quint32 rec);

  void SetNoRecord();

  // TRecordSource
  quint32 Count() const override { return count_; }
  const Xb::TFieldSource* Record(quint32 rec) override;
  void ForEach(const std::function<void(quint32, const Xb::TFieldSource&)>& f) override;
  Xb::TExprPtr Parse(const QString& text, bool oem) const override;

  // ------------------------------------------------------------ visibility

  bool Accept();
  bool TryRecord(quint32 rec) { return Load(rec) && Accept(); }

  // ------------------------------------------------------------ order

  // Finds the current tag again after its index was reloaded.
  void ResolveOrder();

  TIndexTag* Order();

  bool FindTag(const QString& name, TIndexFile** file, int* index) const;

  TIndexTag* TagByName(const QString& name, TIndexFile** file = nullptr) const;

  void SetPos(TIndexTag* t, const TKeyList::TPos& p, quint32 rec);

  // The current record's place in the tag; End() when it has none.
  TKeyList::TPos CurPos(TIndexTag* t);

  // Where the current record would stand in the tag when it has no entry
  // there: the first entry after its key. End() when that cannot be told.
  TKeyList::TPos PosAfterMissing(TIndexTag* t);

  bool InScopeBottom(TIndexTag* t, const TKeyList::TEntry& e) const;
  bool InScopeTop(TIndexTag* t, const TKeyList::TEntry& e) const;

  bool TryEntry(TIndexTag* t, const TKeyList::TPos& p);

  // From p onwards: the first record shown, within the scope's bottom.
  bool ScanForward(TIndexTag* t, TKeyList::TPos p);

  // From p backwards: the last record shown, within the scope's top. In a
  // unique tag the record shown for a key is the first of its run.
  bool ScanBackward(TIndexTag* t, TKeyList::TPos p);

  // bottom nullptr: the same as top (one key made for both).
  void SetScope(const QVariant& top, const QVariant* bottom);

  TKeyList::TPos ScopeBegin(TIndexTag* t) const { return scoped_ ? t->keys.LowerBound(top_) : t->keys.Begin(); }
  TKeyList::TPos ScopeLast(TIndexTag* t) const;

  // ------------------------------------------------------------ navigation

  // Saves the cursor so that a failed move can put it back; the record's
  // bytes go into buf (reused, so that a step allocates nothing).
  struct TSnap {
    quint32 rec;
    TKeyList::TPos pos;
    quint64 posVersion;
    quint32 posRec;
    TIndexTag* posTag;
  };
  TSnap Snap(QByteArray& buf) const {
    CopyInto(buf, buf_);
    return {recNo_, pos_, posVersion_, posRec_, posTag_};
  }
  void Back(const TSnap& s, const QByteArray& buf);

  void BrowseMode();

  void First();

  void Last();

  bool MoveNext();

  bool MovePrior();

  void Next() { Step(true); }
  void Prior() { Step(false); }

  // At either end the cursor stays on its record and only the end flag is set.
  void Step(bool forward);

  bool GoTo(quint32 rec);

  // ------------------------------------------------------------ keys from values

  QByteArray KeyFromValue(const TIndexTag* t, const QVariant& v) const;

  // ------------------------------------------------------------ editing

  void Post();

  void Cancel();

  void RestorePos(const TPosition& p);

  void RequireEditing() const;

  void SetDeletedMark(bool deleted);

  void Delete();

  // ------------------------------------------------------------ field setters

  char* FieldPtr(int i) { return buf_.data() + hdr_.fields[i].offset; }

  void PutText(int i, const QByteArray& bytes);

  [[noreturn]] void TypeMismatch(int i, const QString& what) const;

  void SetNumber(int i, double v);

  void SetDate(int i, const QDate& d);

  void SetBool(int i, bool v);

  void SetEmpty(int i);

  void SetString(int i, const QString& s);

  void SetRaw(int i, const QByteArray& b);

  void SetValue(int i, const QVariant& v);

  // ------------------------------------------------------------ field getters

  const TDbfRecord& Cur();

  QByteArray RawOf(int i);

  bool IsEmptyField(int i);

  QString StringOf(int i);

  double NumberOf(int i);

  QDate DateOf(int i);

  bool BoolOf(int i);

  QVariant ValueOf(int i);

  // ------------------------------------------------------------ open and close

  void Open(const QString& path, TOpenMode mode, bool readOnly);

  void ReadHeaderAndRepair();

  // The header's count, less the records the file does not hold, plus
  // whole records written after them that the header never counted. Those
  // begin with a deleted flag; bytes after an end marker (other programs
  // pad their files) are no records.
  quint32 RecordsReallyThere();

  void RepairHeader(quint32 n);

  QString ProductionPath() const;

  void OpenProductionIndex();

  void Close();

  // ------------------------------------------------------------ index files

  QString CanonicalPath(const QString& p) const;

  int IndexFileAt(const QString& path) const;

  void DropOrderIfIn(TIndexFile* f);

  void CreateTags(const TTagList& tags);

  void CreateIndex(const QString& path, const TTagList& tags);

  void OpenIndex(const QString& path);

  void CloseIndex(const QString& path);

  void DropTag(const QString& name);

  void Reindex();

  void Pack();

  // ------------------------------------------------------------ locks

  bool LockFile(int waitMs);
};

}  // namespace Dbf

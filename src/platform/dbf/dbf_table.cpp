#include "platform/dbf/dbf_table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/mman.h>

#include "platform/dbf/dbf_header.h"
#include "platform/dbf/dbf_record.h"
#include "platform/dbf/file_handle.h"
#include "platform/dbf/index_file.h"
#include "platform/dbf/memo_file.h"
#include "platform/error.h"
#include "platform/text.h"

namespace Dbf {
namespace {

// Lock regions far past any real record. Every cursor holds kLockOpen
// shared (an exclusive cursor holds it exclusively); writers hold
// kLockWrite exclusively while they change the files, readers hold it
// shared while they catch up; kLockFile is the whole-file lock that
// LockFile() takes exclusively and every post takes shared.
constexpr qint64 kLockOpen = 0x7FFFFFF0;
constexpr qint64 kLockWrite = 0x7FFFFFF1;
constexpr qint64 kLockFile = 0x7FFFFFF2;
constexpr int kPostWaitMs = 3000;
constexpr qint64 kReadAhead = 64 * 1024;
constexpr qint64 kBulkRead = 1024 * 1024;

quint32 Get32(const char* p) {
  return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16) |
         (quint32(quint8(p[3])) << 24);
}

QString Trimmed(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && (s[n - 1] == QLatin1Char(' ') || s[n - 1] == QChar(0))) --n;
  return s.left(n);
}

// dd.mm.yyyy, d.m.yyyy, yyyymmdd, yyyy-mm-dd; a null date when unreadable.
QDate ParseDateString(const QString& text) {
  const QString s = text.trimmed();
  if (s.isEmpty()) return {};
  QDate d = QDate::fromString(s, QStringLiteral("dd.MM.yyyy"));
  if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("d.M.yyyy"));
  if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
  if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
  return d;
}

bool ParseNumberString(const QString& text, double* v) {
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

// Cursors of one process on the same index file share its keys in
// memory: a second view of a table costs neither the memory nor the time
// of loading them again. Everything is kept in step through the file, so
// sharing changes nothing but the cost.
class TIndexRegistry {
public:
  static TIndexRegistry& Instance() {
    static TIndexRegistry r;
    return r;
  }
  // A cursor that only reads may share keys loaded for writing, not the
  // other way round.
  std::shared_ptr<TIndexFile> Find(const QString& path, bool writable) {
    for (const bool w : {true, false}) {
      if (writable && !w) break;
      TKey k;
      if (!KeyOf(path, w, k)) return {};
      std::lock_guard<std::mutex> g(m_);
      auto it = map_.find(k);
      if (it == map_.end()) continue;
      if (auto ix = it->second.lock()) return ix;
      map_.erase(it);
    }
    return {};
  }
  void Add(const std::shared_ptr<TIndexFile>& ix, bool writable) {
    TKey k;
    if (!KeyOf(ix->Path(), writable, k)) return;
    std::lock_guard<std::mutex> g(m_);
    for (auto it = map_.begin(); it != map_.end();)
      it = it->second.expired() ? map_.erase(it) : std::next(it);
    map_[k] = ix;
  }

private:
  using TKey = std::tuple<quint64, quint64, bool>;
  static bool KeyOf(const QString& path, bool writable, TKey& k) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    k = TKey(quint64(st.st_dev), quint64(st.st_ino), writable);
    return true;
  }
  std::mutex m_;
  std::map<TKey, std::weak_ptr<TIndexFile>> map_;
};

}  // namespace

// ====================================================================
// The implementation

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

  // The first page of the table mapped read-only: every navigation looks
  // at the record count and change counter there without a system call.
  const char* hdrMap_ = nullptr;

  // what this cursor last saw of the header
  quint32 hdrCount_ = 0;  // as the header says
  quint32 count_ = 0;     // records that can be read (never past the end of the file)
  quint32 counter_ = 0;

  // read-ahead for walks in physical order
  QByteArray cache_;
  quint32 cacheFirst_ = 0;
  quint32 cacheCount_ = 0;
  quint32 lastRead_ = 0;

  // the current record
  QByteArray buf_;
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

  int Field(const QString& name) const {
    RequireOpen();
    const int i = fieldIndex_.value(name.trimmed().toUpper(), -1);
    if (i < 0) throw TKvError(QStringLiteral("Поле %1 не найдено в таблице %2").arg(name, Name()));
    return i;
  }
  void CheckIndex(int i) const {
    RequireOpen();
    if (i < 0 || i >= hdr_.fields.size())
      throw TKvError(QStringLiteral("Нет поля с номером %1 в таблице %2").arg(i).arg(Name()));
  }

  QByteArray Encode(const QString& s) const { return oem_ ? Text::ToOem(s) : Text::ToAnsi(s); }
  QString Decode(const QByteArray& b) const { return oem_ ? Text::FromOem(b) : Text::FromAnsi(b); }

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

  void MapHeader() {
    UnmapHeader();
    if (dbf_.Size() < 20) return;
    void* p = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, dbf_.Fd(), 0);
    if (p != MAP_FAILED) hdrMap_ = static_cast<const char*>(p);
  }
  void UnmapHeader() {
    if (hdrMap_) ::munmap(const_cast<char*>(hdrMap_), 4096);
    hdrMap_ = nullptr;
  }

  bool ReadCounts(quint32& count, quint32& counter) const {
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

  void SetCounts(quint32 headerCount, quint32 counter) {
    hdrCount_ = headerCount;
    counter_ = counter;
    hdr_.recordCount = headerCount;
    hdr_.counter = counter;
    const qint64 size = dbf_.Size();
    const qint64 avail = size > hdr_.headerLength ? (size - hdr_.headerLength) / hdr_.recordLength : 0;
    count_ = quint32(qMin<qint64>(headerCount, avail));
  }

  void InvalidateCache() {
    cacheCount_ = 0;
    cacheFirst_ = 0;
  }

  TTableStamp Stamp() const { return {counter_, hdrCount_, dbf_.MTimeNs()}; }

  // With the write lock held (either way): the header again, and every
  // index caught up.
  void SyncLocked() {
    quint32 c = 0, k = 0;
    if (ReadCounts(c, k) && (c != hdrCount_ || k != counter_)) InvalidateCache();
    SetCounts(c, k);
    const TTableStamp st = Stamp();
    for (auto& ix : indexes_) ix->Sync(*this, st);
    ResolveOrder();
  }

  // Before every navigation: has any other cursor written since?
  void CheckChanges() {
    if (!open_ || exclusive_) return;
    quint32 c = 0, k = 0;
    if (!ReadCounts(c, k) || (c == hdrCount_ && k == counter_)) return;
    TRangeLock lock(dbf_, kLockWrite, false);
    SyncLocked();
  }

  // A post: holds the locks, catches up first, and afterwards raises the
  // change counter and stamps the indexes.
  class TWrite {
  public:
    explicit TWrite(TDbfTableImpl& d) : d_(d) {
      d_.RequireWritable();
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
    }
    ~TWrite() { Release(); }
    // The header after the change: record count, date, counter + 1; then
    // every index is stamped with the table as it now is.
    void Finish(quint32 newCount) {
      QByteArray head(20, '\0');
      d_.dbf_.ReadAt(0, head.data(), 20);
      const quint32 counter = d_.counter_ + 1;
      TDbfHeader::PatchCounts(head, QDate::currentDate(), newCount, counter);
      d_.dbf_.WriteAt(1, head.constData() + 1, 19);
      d_.hdr_.lastUpdate = QDate::currentDate();
      d_.SetCounts(newCount, counter);
      const TTableStamp st = d_.Stamp();
      for (auto& ix : d_.indexes_) ix->Commit(st);
    }
    // Only the indexes changed and no other cursor has the table open
    // (exclusive): the table file, another program's file perhaps, stays
    // byte for byte as it was.
    void FinishIndexesOnly() {
      const TTableStamp st = d_.Stamp();
      for (auto& ix : d_.indexes_) ix->Commit(st);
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
  const char* ReadRecord(quint32 rec) {
    if (rec == 0 || rec > count_) return nullptr;
    const bool forward = lastRead_ && rec == lastRead_ + 1;
    const bool backward = lastRead_ && rec + 1 == lastRead_;
    lastRead_ = rec;
    if (cacheCount_ && rec >= cacheFirst_ && rec < cacheFirst_ + cacheCount_)
      return cache_.constData() + qint64(rec - cacheFirst_) * hdr_.recordLength;
    // Walking in physical order reads ahead; a jump reads one record.
    qint64 n = 1;
    quint32 first = rec;
    if (forward || backward) {
      n = qMax<qint64>(1, kReadAhead / hdr_.recordLength);
      if (backward) first = rec > n ? quint32(rec - n + 1) : 1;
      n = qMin<qint64>(n, qint64(count_) - first + 1);
    }
    cache_.resize(n * hdr_.recordLength);
    const qint64 got = dbf_.ReadAt(hdr_.RecordOffset(first), cache_.data(), cache_.size());
    if (got < hdr_.recordLength) {
      InvalidateCache();
      return nullptr;
    }
    cacheFirst_ = first;
    cacheCount_ = quint32(got / hdr_.recordLength);
    if (rec >= cacheFirst_ + cacheCount_) return nullptr;
    return cache_.constData() + qint64(rec - cacheFirst_) * hdr_.recordLength;
  }

  bool Load(quint32 rec) {
    const char* p = ReadRecord(rec);
    if (!p) return false;
    std::memcpy(buf_.data(), p, size_t(hdr_.recordLength));
    recNo_ = rec;
    return true;
  }

  void SetNoRecord() {
    buf_ = BlankRecord();
    recNo_ = 0;
  }

  // TRecordSource
  quint32 Count() const override { return count_; }
  const Xb::TFieldSource* Record(quint32 rec) override {
    if (rec == 0 || rec > count_) return nullptr;
    viewBuf_.resize(hdr_.recordLength);
    if (dbf_.ReadAt(hdr_.RecordOffset(rec), viewBuf_.data(), hdr_.recordLength) != hdr_.recordLength) return nullptr;
    view_.Point(viewBuf_.constData(), rec);
    return &view_;
  }
  void ForEach(const std::function<void(quint32, const Xb::TFieldSource&)>& f) override {
    const qint64 per = qMax<qint64>(1, kBulkRead / hdr_.recordLength);
    QByteArray block;
    for (quint32 first = 1; first <= count_;) {
      const qint64 n = qMin<qint64>(per, qint64(count_) - first + 1);
      block.resize(n * hdr_.recordLength);
      const qint64 got = dbf_.ReadAt(hdr_.RecordOffset(first), block.data(), block.size());
      const qint64 recs = got > 0 ? got / hdr_.recordLength : 0;
      for (qint64 i = 0; i < recs; ++i) {
        view_.Point(block.constData() + i * hdr_.recordLength, quint32(first + i));
        f(quint32(first + i), view_);
      }
      if (recs < n) break;
      first += quint32(n);
    }
  }
  Xb::TExprPtr Parse(const QString& text, bool oem) const override {
    return Xb::TExpr::Parse(text, view_, oem ? Xb::TCodePage::Oem : Xb::TCodePage::Ansi);
  }

  // ------------------------------------------------------------ visibility

  bool Accept() {
    if (!showDeleted_ && buf_[0] == '*') return false;
    if (filterExpr_ && !filterExpr_->Test(Cur())) return false;
    if (filterFn_ && !filterFn_(*q_)) return false;
    return true;
  }
  bool TryRecord(quint32 rec) { return Load(rec) && Accept(); }

  // ------------------------------------------------------------ order

  // Finds the current tag again after its index was reloaded.
  void ResolveOrder() {
    if (!orderFile_) {
      orderTag_ = nullptr;
      return;
    }
    if (orderFile_->Epoch() == orderEpoch_ && orderTag_) return;
    const int i = orderFile_->TagIndex(orderName_);
    if (i < 0) {
      // The tag went away (dropped elsewhere): physical order.
      orderFile_ = nullptr;
      orderTag_ = nullptr;
      orderName_.clear();
      scoped_ = false;
      return;
    }
    orderTag_ = orderFile_->Tags()[size_t(i)].get();
    orderEpoch_ = orderFile_->Epoch();
    posTag_ = nullptr;
  }

  TIndexTag* Order() {
    ResolveOrder();
    return orderTag_;
  }

  bool FindTag(const QString& name, TIndexFile** file, int* index) const {
    for (const auto& ix : indexes_) {
      const int i = ix->TagIndex(name);
      if (i >= 0) {
        if (file) *file = ix.get();
        if (index) *index = i;
        return true;
      }
    }
    return false;
  }

  TIndexTag* TagByName(const QString& name, TIndexFile** file = nullptr) const {
    TIndexFile* f = nullptr;
    int i = -1;
    if (!FindTag(name, &f, &i)) throw TKvError(QStringLiteral("Тег %1 не найден у таблицы %2").arg(name, Name()));
    if (file) *file = f;
    return f->Tags()[size_t(i)].get();
  }

  void SetPos(TIndexTag* t, const TKeyList::TPos& p, quint32 rec) {
    pos_ = p;
    posTag_ = t;
    posVersion_ = t->keys.Version();
    posRec_ = rec;
  }

  // The current record's place in the tag; End() when it has none.
  TKeyList::TPos CurPos(TIndexTag* t) {
    if (posTag_ == t && posVersion_ == t->keys.Version() && posRec_ == recNo_ && !t->keys.IsEnd(pos_)) return pos_;
    const TKeyList::TPos p = t->keys.Find(recNo_);
    if (!t->keys.IsEnd(p)) SetPos(t, p, recNo_);
    return p;
  }

  // Where the current record would stand in the tag when it has no entry
  // there: the first entry after its key. End() when that cannot be told.
  TKeyList::TPos PosAfterMissing(TIndexTag* t) {
    if (recNo_ == 0 || t->hand) return t->keys.End();
    cur_.Point(buf_.constData(), recNo_);
    const QByteArray key = TIndexFile::EncodeKey(t->key->Eval(cur_));
    return t->keys.LowerBoundEntry(key, recNo_);
  }

  bool InScopeBottom(TIndexTag* t, const TKeyList::TEntry& e) const {
    return !scoped_ || t->keys.ComparePrefix(e, bottom_) <= 0;
  }
  bool InScopeTop(TIndexTag* t, const TKeyList::TEntry& e) const {
    return !scoped_ || t->keys.ComparePrefix(e, top_) >= 0;
  }

  bool TryEntry(TIndexTag* t, const TKeyList::TPos& p) {
    const quint32 rec = t->keys.At(p).rec;
    if (!TryRecord(rec)) return false;
    SetPos(t, p, rec);
    return true;
  }

  // From p onwards: the first record shown, within the scope's bottom.
  bool ScanForward(TIndexTag* t, TKeyList::TPos p) {
    const TKeyList& k = t->keys;
    for (; !k.IsEnd(p); p = k.Next(p)) {
      if (!InScopeBottom(t, k.At(p))) return false;
      if (TryEntry(t, p)) return true;
    }
    return false;
  }

  // From p backwards: the last record shown, within the scope's top. In a
  // unique tag the record shown for a key is the first of its run.
  bool ScanBackward(TIndexTag* t, TKeyList::TPos p) {
    const TKeyList& k = t->keys;
    for (; !k.IsEnd(p); p = k.Prev(p)) {
      if (!InScopeTop(t, k.At(p))) return false;
      if (!TryEntry(t, p)) continue;
      if (t->def.unique) {
        const TKeyList::TPos hit = p;
        for (TKeyList::TPos q = k.RunBegin(p); !(q == hit); q = k.Next(q))
          if (TryEntry(t, q)) return true;
        TryEntry(t, hit);
      }
      return true;
    }
    return false;
  }

  TKeyList::TPos ScopeBegin(TIndexTag* t) const { return scoped_ ? t->keys.LowerBound(top_) : t->keys.Begin(); }
  TKeyList::TPos ScopeLast(TIndexTag* t) const {
    return t->keys.Prev(scoped_ ? t->keys.UpperBound(bottom_) : t->keys.End());
  }

  // ------------------------------------------------------------ navigation

  // Saves the cursor so that a failed move can put it back.
  struct TSnap {
    QByteArray buf;
    quint32 rec;
    TKeyList::TPos pos;
    quint64 posVersion;
    quint32 posRec;
    TIndexTag* posTag;
  };
  TSnap Snap() const { return {buf_, recNo_, pos_, posVersion_, posRec_, posTag_}; }
  void Back(const TSnap& s) {
    buf_ = s.buf;
    recNo_ = s.rec;
    pos_ = s.pos;
    posVersion_ = s.posVersion;
    posRec_ = s.posRec;
    posTag_ = s.posTag;
  }

  void BrowseMode() {
    if (state_ != TEditState::Browse) Post();
  }

  void First() {
    RequireOpen();
    BrowseMode();
    CheckChanges();
    bool ok = false;
    if (TIndexTag* t = Order()) {
      ok = ScanForward(t, ScopeBegin(t));
    } else {
      for (quint32 r = 1; r <= count_ && !ok; ++r) ok = TryRecord(r);
    }
    if (!ok) SetNoRecord();
    bof_ = true;
    eof_ = !ok;
  }

  void Last() {
    RequireOpen();
    BrowseMode();
    CheckChanges();
    bool ok = false;
    if (TIndexTag* t = Order()) {
      ok = ScanBackward(t, ScopeLast(t));
    } else {
      for (quint32 r = count_; r >= 1 && !ok; --r) ok = TryRecord(r);
    }
    if (!ok) SetNoRecord();
    eof_ = true;
    bof_ = !ok;
  }

  bool MoveNext() {
    if (TIndexTag* t = Order()) {
      TKeyList::TPos p = CurPos(t);
      if (t->keys.IsEnd(p)) {
        p = PosAfterMissing(t);
      } else {
        p = t->def.unique ? t->keys.RunEnd(p) : t->keys.Next(p);
      }
      return ScanForward(t, p);
    }
    for (quint32 r = recNo_ + 1; r <= count_; ++r)
      if (TryRecord(r)) return true;
    return false;
  }

  bool MovePrior() {
    if (TIndexTag* t = Order()) {
      TKeyList::TPos p = CurPos(t);
      if (t->keys.IsEnd(p)) {
        p = PosAfterMissing(t);
        if (t->keys.IsEnd(p) && (recNo_ == 0 || t->hand)) return false;
        p = t->keys.Prev(p);
      } else {
        p = t->keys.Prev(t->def.unique ? t->keys.RunBegin(p) : p);
      }
      return ScanBackward(t, p);
    }
    for (quint32 r = qMin(recNo_, count_ + 1); r > 1;)
      if (TryRecord(--r)) return true;
    return false;
  }

  void Next() { Step(true); }
  void Prior() { Step(false); }

  // At either end the cursor stays on its record and only the end flag is set.
  void Step(bool forward) {
    RequireOpen();
    BrowseMode();
    CheckChanges();
    if (recNo_ == 0) {
      if (forward) {
        eof_ = true;
      } else {
        Last();
        eof_ = recNo_ == 0;
      }
      return;
    }
    const TSnap s = Snap();
    if (forward ? MoveNext() : MovePrior()) {
      bof_ = eof_ = false;
    } else {
      Back(s);
      (forward ? eof_ : bof_) = true;
    }
  }

  bool GoTo(quint32 rec) {
    RequireOpen();
    BrowseMode();
    CheckChanges();
    if (rec == 0 || rec > count_ || !Load(rec)) {
      SetNoRecord();
      eof_ = true;
      bof_ = false;
      return false;
    }
    bof_ = eof_ = false;
    return true;
  }

  // ------------------------------------------------------------ keys from values

  QByteArray KeyFromValue(const TIndexTag* t, const QVariant& v) const {
    switch (t->keyType) {
      case Xb::TType::Num: {
        double n = 0;
        if (v.typeId() == QMetaType::QString) {
          if (!ParseNumberString(v.toString(), &n) && !v.toString().trimmed().isEmpty())
            throw TKvError(QStringLiteral("Неверный числовой ключ \"%1\"").arg(v.toString()));
        } else {
          n = v.toDouble();
        }
        return TIndexFile::EncodeNumber(n);
      }
      case Xb::TType::Date: {
        QDate d;
        if (v.typeId() == QMetaType::QDate)
          d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime)
          d = v.toDateTime().date();
        else
          d = ParseDateString(v.toString());
        return DateText(d.isValid() ? d.toJulianDay() : 0);
      }
      case Xb::TType::Bool:
        return QByteArray(1, v.toBool() ? 'T' : 'F');
      default:
        break;
    }
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    if (v.typeId() == QMetaType::QDate) return DateText(v.toDate().isValid() ? v.toDate().toJulianDay() : 0);
    return Encode(v.toString());
  }

  // ------------------------------------------------------------ editing

  void Post() {
    if (state_ == TEditState::Browse) return;
    TWrite w(*this);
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
      QByteArray out = buf_;
      out.append(char(0x1A));
      dbf_.WriteAt(hdr_.RecordOffset(rec), out);
    } else {
      dbf_.WriteAt(hdr_.RecordOffset(rec), buf_);
    }
    // The header goes last: until it is written the record is not counted.
    count_ = qMax(count_, rec);
    for (auto& ix : indexes_) ix->RecordWritten(rec, *this);
    w.Finish(newCount);
    InvalidateCache();
    memoPending_.clear();
    state_ = TEditState::Browse;
    recNo_ = rec;
    bof_ = eof_ = false;
  }

  void Cancel() {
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

  void RestorePos(const TPosition& p) {
    if (p.recNo == 0 || !GoTo(p.recNo)) {
      SetNoRecord();
      bof_ = p.bof;
      eof_ = true;
      return;
    }
    bof_ = p.bof;
    eof_ = p.eof;
  }

  void RequireEditing() const {
    RequireOpen();
    if (state_ == TEditState::Browse)
      throw TKvError(QStringLiteral("Таблица %1 не находится в режиме редактирования").arg(Name()));
  }

  void SetDeletedMark(bool deleted) {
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

  void Delete() {
    if (state_ == TEditState::Insert) {
      Cancel();
      return;
    }
    SetDeletedMark(true);
    if (showDeleted_ || recNo_ == 0) return;
    // The deleted record drops out of view: move on as a data set does.
    const TSnap s = Snap();
    if (MoveNext()) {
      bof_ = eof_ = false;
      return;
    }
    Back(s);
    if (MovePrior()) {
      bof_ = eof_ = false;
      return;
    }
    SetNoRecord();
    bof_ = eof_ = true;
  }

  // ------------------------------------------------------------ field setters

  char* FieldPtr(int i) { return buf_.data() + hdr_.fields[i].offset; }

  void PutText(int i, const QByteArray& bytes) {
    const TFieldLayout& f = hdr_.fields[i];
    QByteArray b = bytes.left(f.def.width);
    if (b.size() < f.def.width) b.append(f.def.width - b.size(), ' ');
    std::memcpy(FieldPtr(i), b.constData(), size_t(f.def.width));
  }

  [[noreturn]] void TypeMismatch(int i, const QString& what) const {
    throw TKvError(QStringLiteral("Поле %1 таблицы %2 не может принять %3")
                       .arg(hdr_.fields[i].def.name, Name(), what));
  }

  void SetNumber(int i, double v) {
    RequireEditing();
    const TFieldLayout& f = hdr_.fields[i];
    switch (f.def.type) {
      case TFieldType::Num:
      case TFieldType::Float: {
        const QByteArray t = NumberText(v, f.def.width, f.def.decimals);
        if (t.isEmpty())
          throw TKvError(QStringLiteral("Значение %1 не помещается в поле %2 (N %3,%4) таблицы %5")
                             .arg(v, 0, 'f', f.def.decimals)
                             .arg(f.def.name)
                             .arg(f.def.width)
                             .arg(f.def.decimals)
                             .arg(Name()));
        PutText(i, t);
        return;
      }
      case TFieldType::Integer: {
        if (f.def.width < 4 || !(v >= -2147483648.0 && v <= 2147483647.0)) TypeMismatch(i, QString::number(v));
        const qint32 n = qint32(std::llround(v));
        std::memcpy(FieldPtr(i), &n, 4);
        return;
      }
      case TFieldType::Double: {
        if (f.def.width < 8) TypeMismatch(i, QString::number(v));
        std::memcpy(FieldPtr(i), &v, 8);
        return;
      }
      case TFieldType::Currency: {
        if (f.def.width < 8) TypeMismatch(i, QString::number(v));
        const qint64 n = qint64(std::llround(v * 10000.0));
        std::memcpy(FieldPtr(i), &n, 8);
        return;
      }
      case TFieldType::Char:
        PutText(i, QByteArray::number(v, 'g', 15));
        return;
      default:
        TypeMismatch(i, QStringLiteral("число"));
    }
  }

  void SetDate(int i, const QDate& d) {
    RequireEditing();
    const TFieldLayout& f = hdr_.fields[i];
    const qint64 jd = d.isValid() ? d.toJulianDay() : 0;
    switch (f.def.type) {
      case TFieldType::Date:
        PutText(i, DateText(jd));
        return;
      case TFieldType::DateTime: {
        if (f.def.width < 8) TypeMismatch(i, QStringLiteral("дату"));
        const qint32 j = qint32(jd);
        const qint32 ms = 0;
        std::memcpy(FieldPtr(i), &j, 4);
        std::memcpy(FieldPtr(i) + 4, &ms, 4);
        return;
      }
      case TFieldType::Char:
        PutText(i, d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() : QByteArray());
        return;
      default:
        TypeMismatch(i, QStringLiteral("дату"));
    }
  }

  void SetBool(int i, bool v) {
    RequireEditing();
    const TFieldLayout& f = hdr_.fields[i];
    if (f.def.type == TFieldType::Logical || f.def.type == TFieldType::Char) {
      PutText(i, QByteArray(1, v ? 'T' : 'F'));
      return;
    }
    if (f.def.type == TFieldType::Num || f.def.type == TFieldType::Float) {
      SetNumber(i, v ? 1 : 0);
      return;
    }
    TypeMismatch(i, QStringLiteral("логическое значение"));
  }

  void SetEmpty(int i) {
    RequireEditing();
    const TFieldLayout& f = hdr_.fields[i];
    if (f.def.type == TFieldType::Memo) {
      memoPending_[i] = QByteArray();
      return;
    }
    const QByteArray blank = BlankRecord().mid(f.offset, f.def.width);
    std::memcpy(FieldPtr(i), blank.constData(), size_t(f.def.width));
  }

  void SetString(int i, const QString& s) {
    RequireEditing();
    const TFieldLayout& f = hdr_.fields[i];
    switch (f.def.type) {
      case TFieldType::Char:
        PutText(i, Encode(s));
        return;
      case TFieldType::Memo:
        memoPending_[i] = Encode(s);
        return;
      case TFieldType::Date: {
        if (s.trimmed().isEmpty()) return SetEmpty(i);
        const QDate d = ParseDateString(s);
        if (!d.isValid())
          throw TKvError(QStringLiteral("Неверная дата \"%1\" для поля %2").arg(s, f.def.name));
        return SetDate(i, d);
      }
      case TFieldType::Logical: {
        const QString t = s.trimmed().toUpper();
        if (t.isEmpty()) return SetEmpty(i);
        if (t == QLatin1String("T") || t == QLatin1String("Y") || t == QLatin1String("1") ||
            t == QLatin1String("TRUE") || t == QStringLiteral("Д") || t == QStringLiteral("ДА"))
          return SetBool(i, true);
        if (t == QLatin1String("F") || t == QLatin1String("N") || t == QLatin1String("0") ||
            t == QLatin1String("FALSE") || t == QStringLiteral("Н") || t == QStringLiteral("НЕТ"))
          return SetBool(i, false);
        throw TKvError(QStringLiteral("Неверное логическое значение \"%1\" для поля %2").arg(s, f.def.name));
      }
      default: {
        if (s.trimmed().isEmpty()) return SetEmpty(i);
        double v = 0;
        if (!ParseNumberString(s, &v))
          throw TKvError(QStringLiteral("Неверное число \"%1\" для поля %2").arg(s, f.def.name));
        return SetNumber(i, v);
      }
    }
  }

  void SetRaw(int i, const QByteArray& b) {
    RequireEditing();
    if (hdr_.fields[i].def.type == TFieldType::Memo)
      memoPending_[i] = b;
    else
      PutText(i, b);
  }

  void SetValue(int i, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return SetEmpty(i);
    switch (v.typeId()) {
      case QMetaType::QString: return SetString(i, v.toString());
      case QMetaType::QByteArray: return SetRaw(i, v.toByteArray());
      case QMetaType::QDate: return SetDate(i, v.toDate());
      case QMetaType::QDateTime: return SetDate(i, v.toDateTime().date());
      case QMetaType::Bool: return SetBool(i, v.toBool());
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Long:
      case QMetaType::ULong:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Double:
      case QMetaType::Float:
        if (hdr_.fields[i].def.type == TFieldType::Char)
          return SetString(i, v.toString());
        return SetNumber(i, v.toDouble());
      default:
        return SetString(i, v.toString());
    }
  }

  // ------------------------------------------------------------ field getters

  const TDbfRecord& Cur() {
    cur_.Point(recNo_ || state_ == TEditState::Insert ? buf_.constData() : nullptr, recNo_);
    return cur_;
  }

  QByteArray RawOf(int i) {
    if (hdr_.fields[i].def.type == TFieldType::Memo) {
      auto it = memoPending_.constFind(i);
      if (it != memoPending_.constEnd()) return it.value();
    }
    return Cur().Raw(i);
  }

  bool IsEmptyField(int i) {
    if (hdr_.fields[i].def.type == TFieldType::Memo) {
      auto it = memoPending_.constFind(i);
      if (it != memoPending_.constEnd()) return it.value().isEmpty();
    }
    return Cur().IsEmpty(i);
  }

  QString StringOf(int i) {
    const TFieldLayout& f = hdr_.fields[i];
    const TDbfRecord& r = Cur();
    if (!r.Data()) return {};
    switch (f.def.type) {
      case TFieldType::Char:
        return Trimmed(Decode(QByteArray(r.Field(i), f.def.width)));
      case TFieldType::Memo:
        return Decode(RawOf(i));
      case TFieldType::Num:
      case TFieldType::Float: {
        bool ok = false;
        ParseNumberText(r.Field(i), f.def.width, &ok);
        return ok ? QString::fromLatin1(r.Field(i), f.def.width).trimmed() : QString();
      }
      case TFieldType::Date:
      case TFieldType::DateTime: {
        const qint64 jd = r.JulianDay(i);
        return jd ? QDate::fromJulianDay(jd).toString(QStringLiteral("dd.MM.yyyy")) : QString();
      }
      case TFieldType::Logical: {
        const char c = *r.Field(i);
        if (c == ' ' || c == '\0' || c == '?') return {};
        return r.Logical(i) ? QStringLiteral("T") : QStringLiteral("F");
      }
      case TFieldType::Integer:
      case TFieldType::Double:
      case TFieldType::Currency:
        return QString::number(r.Number(i), 'g', 15);
      default:
        return Trimmed(Decode(QByteArray(r.Field(i), f.def.width)));
    }
  }

  double NumberOf(int i) {
    const TFieldLayout& f = hdr_.fields[i];
    const TDbfRecord& r = Cur();
    if (!r.Data()) return 0;
    switch (TDbfRecord::TypeOf(f.def.type)) {
      case Xb::TType::Num: return r.Number(i);
      case Xb::TType::Bool: return r.Logical(i) ? 1 : 0;
      case Xb::TType::Char: {
        double v = 0;
        return ParseNumberString(StringOf(i), &v) ? v : 0;
      }
      default: return 0;
    }
  }

  QDate DateOf(int i) {
    const TFieldLayout& f = hdr_.fields[i];
    const TDbfRecord& r = Cur();
    if (!r.Data()) return {};
    if (TDbfRecord::TypeOf(f.def.type) == Xb::TType::Date) {
      const qint64 jd = r.JulianDay(i);
      return jd ? QDate::fromJulianDay(jd) : QDate();
    }
    if (f.def.type == TFieldType::Char) return ParseDateString(StringOf(i));
    return {};
  }

  bool BoolOf(int i) {
    const TFieldLayout& f = hdr_.fields[i];
    const TDbfRecord& r = Cur();
    if (!r.Data()) return false;
    switch (TDbfRecord::TypeOf(f.def.type)) {
      case Xb::TType::Bool: return r.Logical(i);
      case Xb::TType::Num: return r.Number(i) != 0;
      case Xb::TType::Char: {
        const QString s = StringOf(i).trimmed().toUpper();
        return s == QLatin1String("T") || s == QLatin1String("Y") || s == QLatin1String("1") ||
               s == QLatin1String("TRUE") || s == QStringLiteral("Д");
      }
      default: return false;
    }
  }

  QVariant ValueOf(int i) {
    if (IsEmptyField(i)) return {};
    switch (TDbfRecord::TypeOf(hdr_.fields[i].def.type)) {
      case Xb::TType::Num: return NumberOf(i);
      case Xb::TType::Date: {
        const QDate d = DateOf(i);
        return d.isValid() ? QVariant(d) : QVariant();
      }
      case Xb::TType::Bool: {
        const char c = *Cur().Field(i);
        if (c == '?') return {};
        return BoolOf(i);
      }
      default: return StringOf(i);
    }
  }

  // ------------------------------------------------------------ open and close

  void Open(const QString& path, TOpenMode mode, bool readOnly) {
    Close();
    const QString found = FindFileNoCase(path);
    if (!QFileInfo::exists(found)) throw TKvError(QStringLiteral("Файл %1 не найден").arg(path));
    const bool excl = mode == TOpenMode::Exclusive;
    bool ro = readOnly;
    if (!ro && !dbf_.Open(found, TFileHandle::TMode::ReadWrite)) {
      if (excl) throw TKvError(QStringLiteral("Невозможно открыть файл %1: %2").arg(found, TFileHandle::LastErrorText()));
      ro = true;  // a table on read-only media still reads
    }
    if (ro && !dbf_.Open(found, TFileHandle::TMode::ReadOnly))
      throw TKvError(QStringLiteral("Невозможно открыть файл %1: %2").arg(found, TFileHandle::LastErrorText()));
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
      exclusive_ = excl;
      readOnly_ = ro;
      ReadHeaderAndRepair();
      fieldIndex_.clear();
      for (int i = 0; i < hdr_.fields.size(); ++i) {
        const QString key = hdr_.fields[i].def.name.toUpper();
        if (!fieldIndex_.contains(key)) fieldIndex_.insert(key, i);
      }
      if (hdr_.memo != TMemoKind::None) {
        const QString mp = TMemoFile::PathFor(path_, hdr_.memo);
        if (QFileInfo::exists(mp)) memo_.Open(mp, hdr_.memo, !ro);
      }
      open_ = true;
      buf_ = BlankRecord();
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

  void ReadHeaderAndRepair() {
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
  quint32 RecordsReallyThere() {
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

  void RepairHeader(quint32 n) {
    dbf_.Truncate(hdr_.RecordOffset(n + 1));
    const char eof = 0x1A;
    dbf_.WriteAt(hdr_.RecordOffset(n + 1), &eof, 1);
    QByteArray first(20, '\0');
    dbf_.ReadAt(0, first.data(), 20);
    TDbfHeader::PatchCounts(first, QDate::currentDate(), n, hdr_.counter + 1);
    dbf_.WriteAt(1, first.constData() + 1, 19);
    hdr_.recordCount = n;
    hdr_.counter += 1;
  }

  QString ProductionPath() const {
    QFileInfo fi(path_);
    return FindFileNoCase(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".nsx"));
  }

  void OpenProductionIndex() {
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

  void Close() {
    if (!open_) {
      dbf_.Close();
      return;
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
  }

  // ------------------------------------------------------------ index files

  QString CanonicalPath(const QString& p) const {
    const QString c = QFileInfo(p).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(p).absoluteFilePath() : c;
  }

  int IndexFileAt(const QString& path) const {
    const QString want = CanonicalPath(FindFileNoCase(path));
    for (size_t i = 0; i < indexes_.size(); ++i)
      if (CanonicalPath(indexes_[i]->Path()) == want) return int(i);
    return -1;
  }

  void DropOrderIfIn(TIndexFile* f) {
    if (orderFile_ == f) {
      orderFile_ = nullptr;
      orderTag_ = nullptr;
      orderName_.clear();
      scoped_ = false;
    }
    posTag_ = nullptr;
  }

  void CreateTags(const TTagList& tags) {
    RequireWritable();
    BrowseMode();
    TWrite w(*this);
    if (production_) {
      indexes_.front()->AddTags(tags, *this, oem_);
    } else {
      QFileInfo fi(path_);
      const QString ip = FindFileNoCase(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".nsx"));
      auto ix = std::make_shared<TIndexFile>();
      ix->Create(ip, tags, *this, Stamp(), oem_);
      TIndexRegistry::Instance().Add(ix, true);
      indexes_.insert(indexes_.begin(), std::move(ix));
      production_ = true;
    }
    if (exclusive_) w.FinishIndexesOnly();
    else w.Finish(hdrCount_);
    ResolveOrder();
  }

  void CreateIndex(const QString& path, const TTagList& tags) {
    RequireOpen();
    BrowseMode();
    const int at = IndexFileAt(path);
    if (at >= 0) {
      if (at == 0 && production_) throw TKvError(QStringLiteral("Нельзя пересоздать индекс таблицы этим способом"));
      DropOrderIfIn(indexes_[size_t(at)].get());
      indexes_.erase(indexes_.begin() + at);
    }
    auto ix = std::make_shared<TIndexFile>();
    {
      TRangeLock lock(dbf_, kLockWrite, false);
      SyncLocked();
      ix->Create(path, tags, *this, Stamp(), oem_);
    }
    TIndexRegistry::Instance().Add(ix, true);
    indexes_.push_back(std::move(ix));
  }

  void OpenIndex(const QString& path) {
    RequireOpen();
    BrowseMode();
    const QString found = FindFileNoCase(path);
    if (IndexFileAt(found) >= 0) return;
    if (!QFileInfo::exists(found)) throw TKvError(QStringLiteral("Индексный файл %1 не найден").arg(path));
    std::shared_ptr<TIndexFile> ix = TIndexRegistry::Instance().Find(found, !readOnly_);
    const bool fresh = !ix;
    if (fresh) ix = std::make_shared<TIndexFile>();
    TIndexOpen r = TIndexOpen::Ok;
    {
      TRangeLock lock(dbf_, kLockWrite, false);
      SyncLocked();
      if (fresh)
        r = ix->Open(found, !readOnly_, *this, Stamp());
      else
        ix->Sync(*this, Stamp());
    }
    if (r == TIndexOpen::NotOurs)
      throw TKvError(QStringLiteral("Индексный файл %1 не распознан").arg(found));
    if (r != TIndexOpen::Ok) throw TKvError(QStringLiteral("Индексный файл %1 поврежден").arg(found));
    if (fresh) TIndexRegistry::Instance().Add(ix, !readOnly_);
    indexes_.push_back(std::move(ix));
  }

  void CloseIndex(const QString& path) {
    RequireOpen();
    const int at = IndexFileAt(path);
    if (at < 0) return;
    DropOrderIfIn(indexes_[size_t(at)].get());
    if (at == 0 && production_) production_ = false;
    indexes_.erase(indexes_.begin() + at);
  }

  void DropTag(const QString& name) {
    RequireWritable();
    BrowseMode();
    TIndexFile* f = nullptr;
    int i = -1;
    if (!FindTag(name, &f, &i)) return;
    TWrite w(*this);
    // The index may have been reloaded while catching up.
    if (!FindTag(name, &f, &i)) return;
    if (orderFile_ == f && f->Tags()[size_t(i)].get() == orderTag_) DropOrderIfIn(f);
    f->DropTag(i);
    w.Finish(hdrCount_);
    ResolveOrder();
  }

  void Reindex() {
    RequireExclusive(QStringLiteral("Переиндексация"));
    BrowseMode();
    TWrite w(*this);
    for (auto& ix : indexes_) ix->RebuildAll(*this);
    w.Finish(hdrCount_);
    posTag_ = nullptr;
  }

  void Pack() {
    RequireExclusive(QStringLiteral("Упаковка"));
    BrowseMode();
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
    TDbfHeader::PatchCounts(head, QDate::currentDate(), kept, counter_ + 1);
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

  // ------------------------------------------------------------ locks

  bool LockFile(int waitMs) {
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
};

// ====================================================================
// TDbfTable: forwards to the implementation

TDbfTable::TDbfTable() : d_(std::make_unique<TDbfTableImpl>(this)) {}
TDbfTable::~TDbfTable() {
  try {
    d_->Close();
  } catch (...) {
  }
}

void TDbfTable::Create(const QString& path, const TFieldList& fields) {
  TDbfHeader h = TDbfHeader::ForNew(fields);
  const QString found = FindFileNoCase(path);
  if (QFileInfo::exists(found)) throw TKvError(QStringLiteral("Файл %1 уже существует").arg(found));
  TFileHandle f;
  if (!f.Open(path, TFileHandle::TMode::CreateNew))
    throw TKvError(QStringLiteral("Невозможно создать файл %1: %2").arg(path, TFileHandle::LastErrorText()));
  QByteArray bytes = h.Serialize();
  bytes.append(char(0x1A));
  try {
    if (h.memo == TMemoKind::Dbt3) {
      QFileInfo fi(path);
      const QString mp = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".dbt");
      QFile::remove(FindFileNoCase(mp));  // a stale memo file of a table that is gone
      TMemoFile::Create(mp);
    }
    f.WriteAt(0, bytes);
  } catch (...) {
    f.Close();
    QFile::remove(path);
    throw;
  }
}

void TDbfTable::Open(const QString& path, TOpenMode mode, bool readOnly) { d_->Open(path, mode, readOnly); }
void TDbfTable::Close() { d_->Close(); }
bool TDbfTable::IsOpen() const { return d_->open_; }
bool TDbfTable::IsExclusive() const { return d_->open_ && d_->exclusive_; }
bool TDbfTable::IsReadOnly() const { return d_->open_ && d_->readOnly_; }
QString TDbfTable::FilePath() const { return d_->path_; }
QString TDbfTable::TableName() const { return QFileInfo(d_->path_).fileName(); }

void TDbfTable::SetOemTranslation(bool on) { d_->oem_ = on; }
bool TDbfTable::OemTranslation() const { return d_->oem_; }

int TDbfTable::FieldCount() const { return d_->open_ ? int(d_->hdr_.fields.size()) : 0; }
const TFieldDef& TDbfTable::Field(int index) const {
  d_->CheckIndex(index);
  return d_->hdr_.fields[index].def;
}
TFieldList TDbfTable::Fields() const {
  TFieldList out;
  if (d_->open_)
    for (const TFieldLayout& f : d_->hdr_.fields) out.append(f.def);
  return out;
}
int TDbfTable::FieldIndex(const QString& name) const { return d_->fieldIndex_.value(name.trimmed().toUpper(), -1); }
quint32 TDbfTable::RecordCount() const {
  d_->CheckChanges();
  return d_->count_;
}
QDate TDbfTable::LastUpdate() const { return d_->hdr_.lastUpdate; }
quint8 TDbfTable::Version() const { return d_->hdr_.version; }
quint8 TDbfTable::LanguageDriver() const { return d_->hdr_.language; }
bool TDbfTable::HasMemoFile() const { return d_->memo_.IsOpen(); }

bool TDbfTable::HasProductionIndex() const { return d_->production_; }
void TDbfTable::CreateTags(const TTagList& tags) { d_->CreateTags(tags); }
void TDbfTable::CreateIndex(const QString& path, const TTagList& tags) { d_->CreateIndex(path, tags); }
void TDbfTable::OpenIndex(const QString& path) { d_->OpenIndex(path); }
void TDbfTable::CloseIndex(const QString& path) { d_->CloseIndex(path); }
void TDbfTable::DropTag(const QString& name) { d_->DropTag(name); }
void TDbfTable::Reindex() { d_->Reindex(); }

QStringList TDbfTable::TagNames() const {
  QStringList out;
  for (const auto& ix : d_->indexes_)
    for (const auto& t : ix->Tags()) out << t->def.name;
  return out;
}
bool TDbfTable::HasTag(const QString& name) const { return d_->FindTag(name, nullptr, nullptr); }
TTagDef TDbfTable::TagDef(const QString& name) const { return d_->TagByName(name)->def; }

void TDbfTable::SetTag(const QString& name) {
  d_->RequireOpen();
  d_->BrowseMode();
  d_->scoped_ = false;
  d_->posTag_ = nullptr;
  if (name.trimmed().isEmpty()) {
    d_->orderFile_ = nullptr;
    d_->orderTag_ = nullptr;
    d_->orderName_.clear();
    return;
  }
  TIndexFile* f = nullptr;
  TIndexTag* t = d_->TagByName(name, &f);
  d_->orderFile_ = f;
  d_->orderName_ = t->def.name;
  d_->orderTag_ = t;
  d_->orderEpoch_ = f->Epoch();
}
QString TDbfTable::Tag() const {
  TIndexTag* t = d_->Order();
  return t ? t->def.name : QString();
}

void TDbfTable::AddKey(const QString& tag, const QString& key) { AddKeyRaw(tag, d_->Encode(key)); }
void TDbfTable::AddKeyRaw(const QString& tag, const QByteArray& key) {
  d_->RequireWritable();
  d_->BrowseMode();
  if (d_->recNo_ == 0) throw TKvError(QStringLiteral("Нет текущей записи в таблице %1").arg(d_->Name()));
  TDbfTableImpl::TWrite w(*d_);
  TIndexFile* f = nullptr;
  int i = -1;
  if (!d_->FindTag(tag, &f, &i)) throw TKvError(QStringLiteral("Тег %1 не найден у таблицы %2").arg(tag, d_->Name()));
  if (!f->Tags()[size_t(i)]->hand)
    throw TKvError(QStringLiteral("В тег %1 нельзя добавлять ключи вручную").arg(tag));
  if (!f->Writable()) throw TKvError(QStringLiteral("Индексный файл %1 открыт только для чтения").arg(f->Path()));
  f->HandPut(i, d_->recNo_, key);
  w.Finish(d_->hdrCount_);
}
void TDbfTable::DeleteKey(const QString& tag) {
  d_->RequireWritable();
  d_->BrowseMode();
  if (d_->recNo_ == 0) return;
  TDbfTableImpl::TWrite w(*d_);
  TIndexFile* f = nullptr;
  int i = -1;
  if (!d_->FindTag(tag, &f, &i)) throw TKvError(QStringLiteral("Тег %1 не найден у таблицы %2").arg(tag, d_->Name()));
  if (!f->Tags()[size_t(i)]->hand)
    throw TKvError(QStringLiteral("Из тега %1 нельзя удалять ключи вручную").arg(tag));
  f->HandRemove(i, d_->recNo_);
  w.Finish(d_->hdrCount_);
}

void TDbfTable::SetScope(const QVariant& top, const QVariant& bottom) {
  d_->RequireOpen();
  TIndexTag* t = d_->Order();
  if (!t) throw TKvError(QStringLiteral("Для ограничения диапазона не выбран тег таблицы %1").arg(d_->Name()));
  d_->top_ = d_->KeyFromValue(t, top);
  d_->bottom_ = d_->KeyFromValue(t, bottom);
  d_->topV_ = top;
  d_->bottomV_ = bottom;
  d_->scoped_ = true;
}
void TDbfTable::ClearScope() {
  d_->scoped_ = false;
  d_->topV_ = d_->bottomV_ = QVariant();
}
bool TDbfTable::HasScope() const { return d_->scoped_; }
QVariant TDbfTable::ScopeTop() const { return d_->scoped_ ? d_->topV_ : QVariant(); }
QVariant TDbfTable::ScopeBottom() const { return d_->scoped_ ? d_->bottomV_ : QVariant(); }

void TDbfTable::SetFilter(const QString& expr) {
  d_->RequireOpen();
  if (expr.trimmed().isEmpty()) {
    d_->filterExpr_.reset();
    d_->filterText_.clear();
    return;
  }
  d_->filterExpr_ = d_->Parse(expr, d_->oem_);
  d_->filterText_ = expr;
}
void TDbfTable::SetFilter(std::function<bool(const TDbfTable&)> accept) { d_->filterFn_ = std::move(accept); }
void TDbfTable::ClearFilter() {
  d_->filterExpr_.reset();
  d_->filterText_.clear();
  d_->filterFn_ = nullptr;
}
bool TDbfTable::HasFilter() const { return d_->filterExpr_ || d_->filterFn_; }
QString TDbfTable::FilterText() const { return d_->filterText_; }
void TDbfTable::SetShowDeleted(bool show) { d_->showDeleted_ = show; }
bool TDbfTable::ShowDeleted() const { return d_->showDeleted_; }

void TDbfTable::First() { d_->First(); }
void TDbfTable::Last() { d_->Last(); }
void TDbfTable::Next() { d_->Next(); }
void TDbfTable::Prior() { d_->Prior(); }
bool TDbfTable::Eof() const { return d_->eof_; }
bool TDbfTable::Bof() const { return d_->bof_; }
quint32 TDbfTable::RecNo() const { return d_->state_ == TEditState::Insert ? 0 : d_->recNo_; }
bool TDbfTable::GoTo(quint32 recNo) { return d_->GoTo(recNo); }
void TDbfTable::Refresh() {
  d_->RequireOpen();
  if (d_->state_ != TEditState::Browse) return;
  d_->CheckChanges();
  if (d_->recNo_ && !d_->Load(d_->recNo_)) d_->SetNoRecord();
}

bool TDbfTable::Seek(const QVariant& key, bool soft) {
  TDbfTableImpl& d = *d_;
  d.RequireOpen();
  d.BrowseMode();
  d.CheckChanges();
  TIndexTag* t = d.Order();
  if (!t) throw TKvError(QStringLiteral("Для поиска не выбран тег таблицы %1").arg(d.Name()));
  const QByteArray probe = d.KeyFromValue(t, key);
  TKeyList::TPos p = t->keys.LowerBound(probe);
  if (d.scoped_ && !t->keys.IsEnd(p) && !d.InScopeTop(t, t->keys.At(p))) p = d.ScopeBegin(t);
  const bool any = d.ScanForward(t, p);
  d.found_ = any && t->keys.ComparePrefix(t->keys.At(d.pos_), probe) == 0;
  if (d.found_ || (soft && any)) {
    d.bof_ = d.eof_ = false;
  } else {
    d.SetNoRecord();
    d.eof_ = true;
    d.bof_ = false;
  }
  return d.found_;
}
bool TDbfTable::Found() const { return d_->found_; }

// Stops on the first visible record that matches; on a miss the cursor goes
// back to where it stood.
template <class TMatch>
bool LocateFirst(TDbfTable& t, TDbfTableImpl& d, TMatch&& match) {
  const TPosition before = t.SavePosition();
  d.First();
  while (!d.eof_) {
    if (match()) {
      d.found_ = true;
      d.bof_ = false;
      return true;
    }
    d.Next();
  }
  t.RestorePosition(before);
  d.found_ = false;
  return false;
}

bool TDbfTable::Locate(const QString& field, const QVariant& value, TLocateOptions opt) {
  return Locate(QStringList{field}, QVariantList{value}, opt);
}

bool TDbfTable::Locate(const QStringList& fields, const QVariantList& values, TLocateOptions opt) {
  TDbfTableImpl& d = *d_;
  d.RequireOpen();
  if (fields.size() != values.size() || fields.isEmpty())
    throw TKvError(QStringLiteral("Неверные условия поиска в таблице %1").arg(d.Name()));
  std::vector<int> idx;
  for (const QString& f : fields) idx.push_back(d.Field(f));
  auto match = [&]() {
    for (size_t k = 0; k < idx.size(); ++k) {
      const int i = idx[k];
      const QVariant& v = values[qsizetype(k)];
      switch (TDbfRecord::TypeOf(d.hdr_.fields[i].def.type)) {
        case Xb::TType::Num: {
          double want = 0;
          if (v.typeId() == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty()) {
              if (!d.IsEmptyField(i)) return false;
              continue;
            }
            if (!ParseNumberString(v.toString(), &want)) return false;
          } else {
            want = v.toDouble();
          }
          if (std::fabs(d.NumberOf(i) - want) > 1e-9 * qMax(1.0, std::fabs(want))) return false;
          break;
        }
        case Xb::TType::Date: {
          const QDate want = v.typeId() == QMetaType::QDate ? v.toDate() : ParseDateString(v.toString());
          if (d.DateOf(i) != want) return false;
          break;
        }
        case Xb::TType::Bool:
          if (d.BoolOf(i) != v.toBool()) return false;
          break;
        default: {
          QString have = Trimmed(d.StringOf(i));
          QString want = Trimmed(v.toString());
          if (opt.caseInsensitive) {
            have = Text::Upper(have);
            want = Text::Upper(want);
          }
          if (opt.partial ? !have.startsWith(want) : have != want) return false;
        }
      }
    }
    return true;
  };
  return LocateFirst(*this, d, match);
}

bool TDbfTable::LocateExpr(const QString& condition) {
  TDbfTableImpl& d = *d_;
  d.RequireOpen();
  const Xb::TExprPtr e = d.Parse(condition, d.oem_);
  return LocateFirst(*this, d, [&]() { return e->Test(d.Cur()); });
}

quint32 TDbfTable::VisibleCount() const {
  TDbfTableImpl& d = *d_;
  d.RequireOpen();
  const auto snap = d.Snap();
  const bool bof = d.bof_, eof = d.eof_;
  const TEditState state = d.state_;
  d.state_ = TEditState::Browse;  // counting never posts
  quint32 n = 0;
  try {
    d.First();
    while (!d.eof_) {
      ++n;
      d.Next();
    }
  } catch (...) {
    d.state_ = state;
    d.Back(snap);
    throw;
  }
  d.state_ = state;
  d.Back(snap);
  d.bof_ = bof;
  d.eof_ = eof;
  return n;
}

TPosition TDbfTable::SavePosition() const { return {d_->recNo_, d_->bof_, d_->eof_}; }
void TDbfTable::RestorePosition(const TPosition& pos) {
  d_->RequireOpen();
  d_->BrowseMode();
  d_->RestorePos(pos);
}

TEditState TDbfTable::State() const { return d_->state_; }
void TDbfTable::Append() {
  d_->RequireWritable();
  d_->BrowseMode();
  d_->savedPos_ = SavePosition();
  d_->buf_ = d_->BlankRecord();
  d_->memoPending_.clear();
  d_->state_ = TEditState::Insert;
}
void TDbfTable::Edit() {
  d_->RequireWritable();
  if (d_->state_ != TEditState::Browse) return;
  d_->CheckChanges();
  if (d_->recNo_ == 0 || !d_->Load(d_->recNo_))
    throw TKvError(QStringLiteral("Нет текущей записи в таблице %1").arg(d_->Name()));
  d_->savedBuf_ = d_->buf_;
  d_->memoPending_.clear();
  d_->state_ = TEditState::Edit;
}
void TDbfTable::Post() { d_->Post(); }
void TDbfTable::Cancel() { d_->Cancel(); }
void TDbfTable::Delete() { d_->Delete(); }
void TDbfTable::Recall() { d_->SetDeletedMark(false); }
bool TDbfTable::IsDeleted() const { return d_->recNo_ && d_->buf_[0] == '*'; }
void TDbfTable::Pack() {
  d_->Pack();
  d_->First();
}

QString TDbfTable::GetString(const QString& field) const { return d_->StringOf(d_->Field(field)); }
QString TDbfTable::GetString(int index) const {
  d_->CheckIndex(index);
  return d_->StringOf(index);
}
double TDbfTable::GetNumber(const QString& field) const { return d_->NumberOf(d_->Field(field)); }
double TDbfTable::GetNumber(int index) const {
  d_->CheckIndex(index);
  return d_->NumberOf(index);
}
qint64 TDbfTable::GetInt(const QString& field) const { return std::llround(GetNumber(field)); }
qint64 TDbfTable::GetInt(int index) const { return std::llround(GetNumber(index)); }
QDate TDbfTable::GetDate(const QString& field) const { return d_->DateOf(d_->Field(field)); }
QDate TDbfTable::GetDate(int index) const {
  d_->CheckIndex(index);
  return d_->DateOf(index);
}
bool TDbfTable::GetBool(const QString& field) const { return d_->BoolOf(d_->Field(field)); }
bool TDbfTable::GetBool(int index) const {
  d_->CheckIndex(index);
  return d_->BoolOf(index);
}
QString TDbfTable::GetMemo(const QString& field) const { return GetMemo(d_->Field(field)); }
QString TDbfTable::GetMemo(int index) const {
  d_->CheckIndex(index);
  if (d_->hdr_.fields[index].def.type != TFieldType::Memo) return d_->StringOf(index);
  return d_->Decode(d_->RawOf(index));
}
QByteArray TDbfTable::GetRaw(const QString& field) const { return d_->RawOf(d_->Field(field)); }
QByteArray TDbfTable::GetRaw(int index) const {
  d_->CheckIndex(index);
  return d_->RawOf(index);
}
bool TDbfTable::IsEmpty(const QString& field) const { return d_->IsEmptyField(d_->Field(field)); }
bool TDbfTable::IsEmpty(int index) const {
  d_->CheckIndex(index);
  return d_->IsEmptyField(index);
}
QVariant TDbfTable::GetFieldValue(const QString& field) const { return d_->ValueOf(d_->Field(field)); }
QVariant TDbfTable::GetFieldValue(int index) const {
  d_->CheckIndex(index);
  return d_->ValueOf(index);
}

void TDbfTable::SetString(const QString& field, const QString& value) { d_->SetString(d_->Field(field), value); }
void TDbfTable::SetString(int index, const QString& value) {
  d_->CheckIndex(index);
  d_->SetString(index, value);
}
void TDbfTable::SetNumber(const QString& field, double value) { d_->SetNumber(d_->Field(field), value); }
void TDbfTable::SetNumber(int index, double value) {
  d_->CheckIndex(index);
  d_->SetNumber(index, value);
}
void TDbfTable::SetDate(const QString& field, const QDate& value) { d_->SetDate(d_->Field(field), value); }
void TDbfTable::SetDate(int index, const QDate& value) {
  d_->CheckIndex(index);
  d_->SetDate(index, value);
}
void TDbfTable::SetBool(const QString& field, bool value) { d_->SetBool(d_->Field(field), value); }
void TDbfTable::SetBool(int index, bool value) {
  d_->CheckIndex(index);
  d_->SetBool(index, value);
}
void TDbfTable::SetMemo(const QString& field, const QString& value) { SetMemo(d_->Field(field), value); }
void TDbfTable::SetMemo(int index, const QString& value) {
  d_->CheckIndex(index);
  d_->RequireEditing();
  if (d_->hdr_.fields[index].def.type == TFieldType::Memo)
    d_->memoPending_[index] = d_->Encode(value);
  else
    d_->SetString(index, value);
}
void TDbfTable::SetRaw(const QString& field, const QByteArray& value) { d_->SetRaw(d_->Field(field), value); }
void TDbfTable::SetRaw(int index, const QByteArray& value) {
  d_->CheckIndex(index);
  d_->SetRaw(index, value);
}
void TDbfTable::SetEmpty(const QString& field) { d_->SetEmpty(d_->Field(field)); }
void TDbfTable::SetEmpty(int index) {
  d_->CheckIndex(index);
  d_->SetEmpty(index);
}
void TDbfTable::SetFieldValue(const QString& field, const QVariant& value) { d_->SetValue(d_->Field(field), value); }
void TDbfTable::SetFieldValue(int index, const QVariant& value) {
  d_->CheckIndex(index);
  d_->SetValue(index, value);
}

bool TDbfTable::LockFile(int waitMs) { return d_->LockFile(waitMs); }
void TDbfTable::UnlockFile() {
  if (d_->fileLocked_) d_->dbf_.Unlock(kLockFile, 1);
  d_->fileLocked_ = false;
}
bool TDbfTable::IsFileLocked() const { return d_->fileLocked_; }

Xb::TExprPtr TDbfTable::ParseExpr(const QString& text) const {
  d_->RequireOpen();
  return d_->Parse(text, d_->oem_);
}

Xb::TType TDbfTable::FieldType(int index) const { return d_->Cur().FieldType(index); }
Xb::TValue TDbfTable::FieldValue(int index) const { return d_->Cur().FieldValue(index); }

}  // namespace Dbf

// The table engine's cursor: reading records, the order, scope and filter, navigation.
#include "platform/dbf/dbf_table_impl.h"

#include <cstring>
#include <sys/mman.h>

namespace Dbf {

// ------------------------------------------------------------ reading records

// A pointer to the record's bytes, from the read-ahead when walking in
// physical order; nullptr when it cannot be read.
const char* TDbfTableImpl::ReadRecord(quint32 rec) {
  if (rec == 0 || rec > count_) return nullptr;
  const bool forward = lastRead_ && rec == lastRead_ + 1;
  const bool backward = lastRead_ && rec + 1 == lastRead_;
  lastRead_ = rec;
  if (const char* p = PendingRow(rec)) return p;
  const quint32 inFile = FileCount();
  if (rec > inFile) return nullptr;
  if (cacheCount_ && rec >= cacheFirst_ && rec < cacheFirst_ + cacheCount_)
    return cache_.constData() + qint64(rec - cacheFirst_) * hdr_.recordLength;
  // Walking in physical order reads ahead; a jump reads one record. The
  // read-ahead starts small and doubles while the walk goes on: the few
  // neighbouring rows of one parent (a scope) cost no large read, a long
  // walk soon reads in large blocks.
  qint64 n = 1;
  quint32 first = rec;
  if (forward || backward) {
    aheadBytes_ = aheadBytes_ == 0 ? kReadAheadFirst : qMin<qint64>(aheadBytes_ * 2, kReadAhead);
    n = qMax<qint64>(1, aheadBytes_ / hdr_.recordLength);
    if (backward) first = rec > n ? quint32(rec - n + 1) : 1;
    n = qMin<qint64>(n, qint64(inFile) - first + 1);
  } else {
    aheadBytes_ = 0;
    n = qMin<qint64>(RunFrom(rec), qint64(inFile) - first + 1);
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

quint32 TDbfTableImpl::RunFrom(quint32 rec) const {
  if (!runTag_) return 1;
  // A parent's child rows stand together in the tag and mostly in the file
  // too: one read for them all. No more than the first read-ahead, so that
  // a seek for one record reads little.
  const quint32 most = quint32(qMax<qint64>(1, kReadAheadFirst / hdr_.recordLength));
  const TKeyList& k = runTag_->keys;
  quint32 n = 1;
  for (TKeyList::TPos p = k.Next(runPos_); n < most && !k.IsEnd(p); p = k.Next(p)) {
    const TKeyList::TEntry& e = k.At(p);
    if (e.rec != rec + n || !InScopeBottom(runTag_, e)) break;
    ++n;
  }
  return n;
}

bool TDbfTableImpl::Load(quint32 rec) {
  const char* p = ReadRecord(rec);
  if (!p) return false;
  std::memcpy(buf_.data(), p, size_t(hdr_.recordLength));
  recNo_ = rec;
  return true;
}

void TDbfTableImpl::SetNoRecord() {
  CopyInto(buf_, Blank());
  recNo_ = 0;
}

const Xb::TFieldSource* TDbfTableImpl::Record(quint32 rec) {
  if (rec == 0 || rec > count_) return nullptr;
  if (written_ && rec == writtenNo_) {
    view_.Point(written_, rec);
    return &view_;
  }
  if (const char* p = PendingRow(rec)) {
    view_.Point(p, rec);
    return &view_;
  }
  viewBuf_.resize(hdr_.recordLength);
  if (dbf_.ReadAt(hdr_.RecordOffset(rec), viewBuf_.data(), hdr_.recordLength) != hdr_.recordLength) return nullptr;
  view_.Point(viewBuf_.constData(), rec);
  return &view_;
}

void TDbfTableImpl::ForEach(const std::function<void(quint32, const Xb::TFieldSource&)>& f) {
  WritePendingRows();  // read from the file with the rest (still uncounted by the header)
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

Xb::TExprPtr TDbfTableImpl::Parse(const QString& text, bool oem) const {
  return Xb::TExpr::Parse(text, view_, oem ? Xb::TCodePage::Oem : Xb::TCodePage::Ansi);
}

// ------------------------------------------------------------ visibility

bool TDbfTableImpl::Accept() {
  if (!showDeleted_ && buf_[0] == '*') return false;
  if (filterExpr_ && !filterExpr_->Test(Cur())) return false;
  if (filterFn_ && !filterFn_(*q_)) return false;
  return true;
}

// ------------------------------------------------------------ order

// Finds the current tag again after its index was reloaded.
void TDbfTableImpl::ResolveOrder() {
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

TIndexTag* TDbfTableImpl::Order() {
  ResolveOrder();
  return orderTag_;
}

bool TDbfTableImpl::FindTag(const QString& name, TIndexFile** file, int* index) const {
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

TIndexTag* TDbfTableImpl::TagByName(const QString& name, TIndexFile** file) const {
  TIndexFile* f = nullptr;
  int i = -1;
  if (!FindTag(name, &f, &i)) throw TKvError(QStringLiteral("Тег %1 не найден у таблицы %2").arg(name, Name()));
  if (file) *file = f;
  return f->Tags()[size_t(i)].get();
}

void TDbfTableImpl::SetPos(TIndexTag* t, const TKeyList::TPos& p, quint32 rec) {
  pos_ = p;
  posTag_ = t;
  posVersion_ = t->keys.Version();
  posRec_ = rec;
}

// The current record's place in the tag; End() when it has none.
TKeyList::TPos TDbfTableImpl::CurPos(TIndexTag* t) {
  if (posTag_ == t && posVersion_ == t->keys.Version() && posRec_ == recNo_ && !t->keys.IsEnd(pos_)) return pos_;
  const TKeyList::TPos p = t->keys.Find(recNo_);
  if (!t->keys.IsEnd(p)) SetPos(t, p, recNo_);
  return p;
}

// Where the current record would stand in the tag when it has no entry
// there: the first entry after its key. End() when that cannot be told.
TKeyList::TPos TDbfTableImpl::PosAfterMissing(TIndexTag* t) {
  if (recNo_ == 0 || t->hand) return t->keys.End();
  cur_.Point(buf_.constData(), recNo_);
  const QByteArray key = TIndexFile::EncodeKey(t->key->Eval(cur_));
  return t->keys.LowerBoundEntry(key, recNo_);
}

bool TDbfTableImpl::InScopeBottom(TIndexTag* t, const TKeyList::TEntry& e) const {
  return !scoped_ || t->keys.ComparePrefix(e, bottom_) <= 0;
}

bool TDbfTableImpl::InScopeTop(TIndexTag* t, const TKeyList::TEntry& e) const {
  return !scoped_ || t->keys.ComparePrefix(e, top_) >= 0;
}

bool TDbfTableImpl::TryEntry(TIndexTag* t, const TKeyList::TPos& p) {
  const quint32 rec = t->keys.At(p).rec;
  runTag_ = t;
  runPos_ = p;
  const bool ok = TryRecord(rec);
  runTag_ = nullptr;
  if (!ok) return false;
  SetPos(t, p, rec);
  return true;
}

// From p onwards: the first record shown, within the scope's bottom.
bool TDbfTableImpl::ScanForward(TIndexTag* t, TKeyList::TPos p) {
  const TKeyList& k = t->keys;
  for (; !k.IsEnd(p); p = k.Next(p)) {
    if (!InScopeBottom(t, k.At(p))) return false;
    if (TryEntry(t, p)) return true;
  }
  return false;
}

// From p backwards: the last record shown, within the scope's top. In a
// unique tag the record shown for a key is the first of its run.
bool TDbfTableImpl::ScanBackward(TIndexTag* t, TKeyList::TPos p) {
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

TKeyList::TPos TDbfTableImpl::ScopeLast(TIndexTag* t) const {
  return t->keys.Prev(scoped_ ? t->keys.UpperBound(bottom_) : t->keys.End());
}

void TDbfTableImpl::SetScope(const QVariant& top, const QVariant* bottom) {
  RequireOpen();
  TIndexTag* t = Order();
  if (!t) throw TKvError(QStringLiteral("Для ограничения диапазона не выбран тег таблицы %1").arg(Name()));
  top_ = KeyFromValue(t, top);
  bottom_ = bottom ? KeyFromValue(t, *bottom) : top_;
  topV_ = top;
  bottomV_ = bottom ? *bottom : top;
  scoped_ = true;
}

// ------------------------------------------------------------ navigation

void TDbfTableImpl::Back(const TSnap& s, const QByteArray& buf) {
  CopyInto(buf_, buf);
  recNo_ = s.rec;
  pos_ = s.pos;
  posVersion_ = s.posVersion;
  posRec_ = s.posRec;
  posTag_ = s.posTag;
}

void TDbfTableImpl::BrowseMode() {
  if (state_ != TEditState::Browse) Post();
}

void TDbfTableImpl::First() {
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

void TDbfTableImpl::Last() {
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

bool TDbfTableImpl::MoveNext() {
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

bool TDbfTableImpl::MovePrior() {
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

// At either end the cursor stays on its record and only the end flag is set.
void TDbfTableImpl::Step(bool forward) {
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
  const TSnap s = Snap(stepBuf_);
  if (forward ? MoveNext() : MovePrior()) {
    bof_ = eof_ = false;
  } else {
    Back(s, stepBuf_);
    (forward ? eof_ : bof_) = true;
  }
}

bool TDbfTableImpl::GoTo(quint32 rec) {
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

QByteArray TDbfTableImpl::KeyFromValue(const TIndexTag* t, const QVariant& v) const {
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

}  // namespace Dbf

/*
 * Stores a table's index tags in one file: a 64-byte header, a snapshot of every tag's entries,
 * then a journal of changes appended after it. Open checks the header and loads the snapshot, then
 * Sync replays the journal and rebuilds from the table when the file's stamp does not match it.
 * RecordWritten, HandPut and HandRemove change the in-memory keys and add operations to pending_.
 * Commit either appends those to the journal or writes a whole new snapshot. Other openers notice
 * a new snapshot by a changed generation and new journal entries by a larger journalBytes; CRCs
 * guard the header and snapshot.
 */
#include "platform/dbf/index_file.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

#include "platform/dbf/dbf_record.h"
#include "platform/error.h"

namespace Dbf {
namespace {

// First eight bytes of the file; without them ReadHeader reports the file as not ours.
constexpr char kSignature[8] = {'K', 'v', 'a', 'r', 'i', 's', 'I', 'x'};
// Any other format number makes the header unreadable.
constexpr quint32 kFormat = 1;
// Also the lowest offset a snapshot may start at.
constexpr int kHeaderSize = 64;
// Headers claiming more journal than this are rejected; Commit switches to a snapshot at half of
// it.
constexpr quint32 kMaxJournalBytes = 256u << 20;
// Cap for character key length and for the length of hand tags.
constexpr int kMaxKey = 1024;

// Journal operation codes as read by ApplyJournal.
enum : quint8 { kOpRecord = 1, kOpHandPut = 2, kOpHandRemove = 3 };
// Bits of the per-tag flag byte in the snapshot.
enum : quint8 { kFlagUnique = 1, kFlagHand = 2, kFlagOem = 4 };

// CRC-32 (the zip polynomial), eight bytes at a step: index files of a
// large table are tens of megabytes and are checked on every open.
struct TCrcTables {
  // t[0] is the one-byte table; each t[k] is built from t[k-1] by one more byte step, so eight
  // bytes fold in with eight lookups.
  quint32 t[8][256];
  TCrcTables() {
    for (quint32 i = 0; i < 256; ++i) {
      quint32 c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    for (quint32 i = 0; i < 256; ++i)
      for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
};

// Standard start and final inversion; bytes are read as little-endian words.
quint32 Crc32(const char* data, qsizetype n) {
  static const TCrcTables tables;
  const auto& t = tables.t;
  const auto* p = reinterpret_cast<const quint8*>(data);
  quint32 c = 0xFFFFFFFFu;
  while (n >= 8) {
    // The first four bytes mix with the running CRC; the next four are looked up on their own.
    const quint32 lo = c ^ (quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24));
    const quint32 hi = quint32(p[4]) | (quint32(p[5]) << 8) | (quint32(p[6]) << 16) | (quint32(p[7]) << 24);
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF] ^
        t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    p += 8;
    n -= 8;
  }
  while (n-- > 0) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Writers and readers below are all little-endian.
void Put16(QByteArray& b, quint32 v) {
  const char c[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
  b.append(c, 2);
}
void Put32(QByteArray& b, quint32 v) {
  const char c[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
  b.append(c, 4);
}
void PutStr(QByteArray& b, const QString& s) {
  // Cut to 65535 bytes so the length fits the 16-bit prefix.
  const QByteArray u = s.toUtf8().left(65535);
  Put16(b, quint32(u.size()));
  b.append(u);
}
void Set32(char* p, quint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}
quint32 Get32(const char* p) {
  return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16) |
         (quint32(quint8(p[3])) << 24);
}

// Bounds-checked reading of a byte buffer: any read past the end marks the
// reader failed and yields zeros.
class TReader {
public:
  // Holds a reference: the buffer must outlive the reader.
  explicit TReader(const QByteArray& b) : b_(b) {}
  bool Ok() const { return ok_; }
  bool AtEnd() const { return pos_ >= b_.size(); }
  quint8 U8() {
    if (!Need(1)) return 0;
    return quint8(b_[pos_++]);
  }
  quint32 U16() {
    if (!Need(2)) return 0;
    const quint32 v = quint32(quint8(b_[pos_])) | (quint32(quint8(b_[pos_ + 1])) << 8);
    pos_ += 2;
    return v;
  }
  quint32 U32() {
    if (!Need(4)) return 0;
    const quint32 v = Get32(b_.constData() + pos_);
    pos_ += 4;
    return v;
  }
  // On failure returns an empty view and advances nothing.
  QByteArrayView Bytes(qsizetype n) {
    if (!Need(n)) return {};
    QByteArrayView v(b_.constData() + pos_, n);
    pos_ += n;
    return v;
  }
  // A 16-bit length then UTF-8 bytes; a failed read gives an empty string.
  QString Str() {
    const quint32 n = U16();
    const QByteArrayView v = Bytes(n);
    return QString::fromUtf8(v.data(), v.size());
  }

private:
  // Once failed, every later read fails as well, so callers check Ok() once after a group of
  // reads.
  bool Need(qsizetype n) {
    if (!ok_ || n < 0 || pos_ + n > b_.size()) {
      ok_ = false;
      return false;
    }
    return true;
  }
  const QByteArray& b_;
  qsizetype pos_ = 0;
  bool ok_ = true;
};

}  // namespace

// Maps a double to 8 big-endian bytes whose unsigned order matches numeric order: positives get
// the sign bit set, negatives are inverted. Example: 1.0 becomes 0xBFF0..., 0 becomes 0x8000...,
// and -1.0 becomes 0x400F..., so -1 < 0 < 1 as bytes. NaN and infinities become 0.
QByteArray TIndexFile::EncodeNumber(double v) {
  if (!std::isfinite(v) || v == 0) v = 0;  // also turns -0 into 0
  quint64 bits;
  std::memcpy(&bits, &v, 8);
  bits = (bits & 0x8000000000000000ULL) ? ~bits : bits | 0x8000000000000000ULL;
  QByteArray out(8, '\0');
  for (int i = 0; i < 8; ++i) out[i] = char((bits >> (56 - 8 * i)) & 0xFF);
  return out;
}

QByteArray TIndexFile::EncodeKey(const Xb::TValue& v) {
  switch (v.type) {
    case Xb::TType::Num: return EncodeNumber(v.num);
    case Xb::TType::Date: return DateText(v.date);
    case Xb::TType::Bool: return QByteArray(1, v.log ? 'T' : 'F');
    // Any other type is taken as its string, cut to kMaxKey.
    default: return v.str.left(kMaxKey);
  }
}

// A hand tag has an empty key expression or sxchar(n) with 1 to 4 digits. *length is set only on a
// match, so an empty expression leaves the caller's value.
bool TIndexFile::IsHandExpr(const QString& expr, int* length) {
  static const QRegularExpression re(QStringLiteral("^\\s*sxchar\\s*\\(\\s*(\\d{1,4})\\s*\\)\\s*$"),
                                     QRegularExpression::CaseInsensitiveOption);
  if (expr.trimmed().isEmpty()) return true;
  const auto m = re.match(expr);
  if (!m.hasMatch()) return false;
  if (length) *length = m.captured(1).toInt();
  return true;
}

// Names are compared trimmed and without case; -1 when none matches.
int TIndexFile::TagIndex(const QString& name) const {
  for (size_t i = 0; i < tags_.size(); ++i)
    if (tags_[i]->def.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

// Hand tags get no expression: their length is clamped to 1..1024 and their type is Char. Other
// tags parse their key and condition through src, which may throw TKvError.
std::unique_ptr<TIndexTag> TIndexFile::MakeTag(const TTagDef& def, TRecordSource& src, bool oem) {
  auto t = std::make_unique<TIndexTag>();
  t->def = def;
  t->oem = oem;
  int len = def.keyLength;
  if (IsHandExpr(def.keyExpr, &len)) {
    t->hand = true;
    t->keyLength = qBound(1, len, kMaxKey);
    t->def.keyLength = t->keyLength;
    t->keyType = Xb::TType::Char;
    return t;
  }
  t->key = src.Parse(def.keyExpr, oem);
  t->keyType = t->key->Type();
  if (!def.forExpr.trimmed().isEmpty()) t->cond = src.Parse(def.forExpr, oem);
  return t;
}

// ------------------------------------------------------------ header

bool TIndexFile::ReadHeader(THeader& h, bool* notOurs) const {
  // Returns false with notOurs set when the signature is missing. It returns false with notOurs
  // clear when the header is short, its CRC or format is wrong, or its offsets fail the checks
  // below.
  char b[kHeaderSize];
  if (notOurs) *notOurs = false;
  const qint64 n = file_.ReadAt(0, b, kHeaderSize);
  if (n < 8 || std::memcmp(b, kSignature, 8) != 0) {
    if (notOurs) *notOurs = true;
    return false;
  }
  // The CRC covers bytes 0 to 59 and is stored at 60.
  if (n < kHeaderSize || Get32(b + 60) != Crc32(b, 60) || Get32(b + 8) != kFormat) return false;
  h.generation = Get32(b + 12);
  h.journalCount = Get32(b + 16);
  h.journalBytes = Get32(b + 20);
  h.table.counter = Get32(b + 24);
  h.table.recordCount = Get32(b + 28);
  // Modification time is kept as two 32-bit halves, low first.
  h.table.mtime = qint64(quint64(Get32(b + 32)) | (quint64(Get32(b + 36)) << 32));
  h.snapOff = Get32(b + 40);
  h.snapLen = Get32(b + 44);
  h.snapCrc = Get32(b + 48);
  return h.snapOff >= kHeaderSize && h.journalBytes <= kMaxJournalBytes;
}

void TIndexFile::WriteHeader(const THeader& h) {
  char b[kHeaderSize];
  // Bytes 52 to 59 stay zero and are still covered by the CRC.
  std::memset(b, 0, sizeof b);
  std::memcpy(b, kSignature, 8);
  Set32(b + 8, kFormat);
  Set32(b + 12, h.generation);
  Set32(b + 16, h.journalCount);
  Set32(b + 20, h.journalBytes);
  Set32(b + 24, h.table.counter);
  Set32(b + 28, h.table.recordCount);
  Set32(b + 32, quint32(quint64(h.table.mtime) & 0xFFFFFFFFu));
  Set32(b + 36, quint32(quint64(h.table.mtime) >> 32));
  Set32(b + 40, h.snapOff);
  Set32(b + 44, h.snapLen);
  Set32(b + 48, h.snapCrc);
  Set32(b + 60, Crc32(b, 60));
  file_.WriteAt(0, b, kHeaderSize);
}

// ------------------------------------------------------------ loading

bool TIndexFile::LoadSnapshot(const THeader& h, TRecordSource& src) {
  const qint64 size = file_.Size();
  // Bounds are checked against the real size before the buffer is allocated.
  if (size < 0 || qint64(h.snapOff) + h.snapLen > size) return false;
  QByteArray snap(h.snapLen, Qt::Uninitialized);
  if (file_.ReadAt(h.snapOff, snap.data(), h.snapLen) != h.snapLen) return false;
  if (Crc32(snap.constData(), snap.size()) != h.snapCrc) return false;

  // Built aside, so a snapshot that fails halfway leaves tags_ as it was.
  std::vector<std::unique_ptr<TIndexTag>> tags;
  TReader r(snap);
  const quint32 count = r.U32();
  if (count > 4096) return false;
  for (quint32 i = 0; i < count && r.Ok(); ++i) {
    TTagDef def;
    def.name = r.Str();
    def.keyExpr = r.Str();
    def.forExpr = r.Str();
    const quint8 flags = r.U8();
    def.unique = flags & kFlagUnique;
    def.keyLength = int(r.U16());
    const quint8 keyType = r.U8();
    const quint32 nextSeq = r.U32();
    const quint32 entries = r.U32();
    // Every tag needs a name; a failed read here means the snapshot is cut short.
    if (!r.Ok() || def.name.isEmpty()) return false;
    if ((flags & kFlagHand) && def.keyExpr.isEmpty() && def.keyLength == 0) return false;
    std::unique_ptr<TIndexTag> t;
    try {
      t = MakeTag(def, src, flags & kFlagOem);
    } catch (const TKvError&) {
      return false;  // the table no longer has a field the tag needs
    }
    // The tag rebuilt from today's table must have the kind and key type stored; otherwise the
    // snapshot is treated as broken.
    if (t->hand != bool(flags & kFlagHand) || quint8(t->keyType) != keyType) return false;
    t->nextSeq = nextSeq;
    // Record numbers start at 1 and must be within the table's current count.
    const quint32 records = src.Count();
    for (quint32 k = 0; k < entries; ++k) {
      const quint32 rec = r.U32();
      const quint32 tie = r.U32();
      const quint32 len = r.U16();
      const QByteArrayView key = r.Bytes(len);
      if (!r.Ok() || rec == 0 || rec > records) return false;
      t->keys.BulkAdd(key, rec, tie);
    }
    t->keys.BulkFinish(true);
    tags.push_back(std::move(t));
  }
  // Trailing bytes also mean a broken snapshot.
  if (!r.Ok() || !r.AtEnd()) return false;
  tags_ = std::move(tags);
  // Raised whenever the tag set is replaced, so users of the old tags notice.
  ++epoch_;
  return true;
}

// A record operation stores only the record number and recomputes the keys from the table's
// current data. Hand operations carry their key and tie. An unknown code or a bad field returns
// false, after any earlier operations were already applied.
bool TIndexFile::ApplyJournal(const QByteArray& bytes, TRecordSource& src) {
  TReader r(bytes);
  while (!r.AtEnd()) {
    const quint8 op = r.U8();
    if (op == kOpRecord) {
      const quint32 rec = r.U32();
      if (!r.Ok()) return false;
      UpdateRecord(rec, src);
    } else if (op == kOpHandPut) {
      const quint32 tag = r.U16();
      const quint32 rec = r.U32();
      const quint32 tie = r.U32();
      const quint32 len = r.U16();
      const QByteArrayView key = r.Bytes(len);
      if (!r.Ok() || tag >= tags_.size() || !tags_[tag]->hand || rec == 0 || rec > src.Count()) return false;
      tags_[tag]->keys.Put(key, rec, tie);
      // Keeps later HandPut ties above every replayed one.
      tags_[tag]->nextSeq = qMax(tags_[tag]->nextSeq, tie + 1);
    } else if (op == kOpHandRemove) {
      const quint32 tag = r.U16();
      const quint32 rec = r.U32();
      if (!r.Ok() || tag >= tags_.size() || !tags_[tag]->hand) return false;
      tags_[tag]->keys.Remove(rec);
    } else {
      return false;
    }
  }
  return r.Ok();
}

// With writable set it tries read-write first and falls back to read-only. It returns NotOurs or
// Broken without throwing.
TIndexOpen TIndexFile::Open(const QString& path, bool writable, TRecordSource& src, const TTableStamp& table) {
  Close();
  if (!(writable && file_.Open(path, TFileHandle::TMode::ReadWrite)) &&
      !file_.Open(path, TFileHandle::TMode::ReadOnly))
    return TIndexOpen::Broken;
  THeader h;
  bool notOurs = false;
  if (!ReadHeader(h, &notOurs)) {
    file_.Close();
    return notOurs ? TIndexOpen::NotOurs : TIndexOpen::Broken;
  }
  if (!LoadSnapshot(h, src)) {
    file_.Close();
    tags_.clear();
    return TIndexOpen::Broken;
  }
  known_ = h;
  // Zero journal bytes known, so the Sync below replays the whole journal.
  known_.journalBytes = 0;
  known_.journalCount = 0;
  Sync(src, table);
  return TIndexOpen::Ok;
}

// Resets every piece of state; the epoch rises because the tags are gone.
void TIndexFile::Close() {
  file_.Close();
  tags_.clear();
  ++epoch_;
  pending_.clear();
  pendingCount_ = 0;
  dirty_ = false;
  known_ = THeader();
  inStep_ = false;
}

// Brings memory up to the file. A new generation or a pending reload loads the snapshot again; a
// longer journal applies only its new part. Example: 100 bytes known and 160 in the header reads
// 60 bytes at snapOff+snapLen+100.
void TIndexFile::Sync(TRecordSource& src, const TTableStamp& table) {
  THeader h;
  bool ok = ReadHeader(h, nullptr);
  if (ok && (reload_ || h.generation != known_.generation)) {
    // Another writer rewrote the file: reload it whole.
    auto saved = std::move(tags_);
    if (LoadSnapshot(h, src)) {
      known_ = h;
      known_.journalBytes = 0;
      known_.journalCount = 0;
    } else {
      tags_ = std::move(saved);
      ok = false;
    }
  }
  if (ok && h.journalBytes > known_.journalBytes) {
    const qint64 from = qint64(known_.snapOff) + known_.snapLen + known_.journalBytes;
    const qint64 n = qint64(h.journalBytes) - known_.journalBytes;
    QByteArray bytes(n, Qt::Uninitialized);
    if (file_.ReadAt(from, bytes.data(), n) != n || !ApplyJournal(bytes, src)) {
      ok = false;
    } else {
      known_.journalBytes = h.journalBytes;
      known_.journalCount = h.journalCount;
    }
  } else if (ok && h.journalBytes < known_.journalBytes) {
    ok = false;  // shrank without a new generation: not a state we wrote
  }
  if (!ok || !(h.table == table)) {
    // The file lags behind the table (a writer died between the two, or
    // the table was changed by another program) or cannot be read: the
    // keys come from the data again, and the next write saves them.
    RebuildAll(src);
    // Rebuilding set dirty_, so the next Commit writes a snapshot. Taking the generation avoids
    // reloading the same snapshot on the next Sync.
    if (ok) known_.generation = h.generation;
  }
  reload_ = false;
  inStep_ = true;
  stepStamp_ = table;
}

// Drops changes not yet committed and makes the next Sync load the file again.
void TIndexFile::Forget() {
  pending_.clear();
  pendingCount_ = 0;
  dirty_ = false;
  inStep_ = false;
  reload_ = true;
}

// ------------------------------------------------------------ building

void TIndexFile::BuildTags(const std::vector<TIndexTag*>& tags, TRecordSource& src) {
  // Hand tags keep their keys, which come only from HandPut; expression tags are emptied and
  // filled in one pass over the records, with the record number as tie.
  std::vector<TIndexTag*> expr;
  for (TIndexTag* t : tags) {
    if (t->hand) continue;
    t->keys.Clear();
    expr.push_back(t);
  }
  if (expr.empty()) return;
  src.ForEach([&](quint32 rec, const Xb::TFieldSource& r) {
    for (TIndexTag* t : expr) {
      if (t->cond && !t->cond->Test(r)) continue;
      t->keys.BulkAdd(EncodeKey(t->key->Eval(r)), rec, rec);
    }
  });
  for (TIndexTag* t : expr) t->keys.BulkFinish(true);
}

void TIndexFile::RebuildAll(TRecordSource& src) {
  std::vector<TIndexTag*> all;
  for (auto& t : tags_) all.push_back(t.get());
  BuildTags(all, src);
  // A full rebuild is saved only as a snapshot.
  dirty_ = true;
}

void TIndexFile::UpdateRecord(quint32 rec, TRecordSource& src) {
  // A record past the count is removed from every expression tag.
  const Xb::TFieldSource* r = rec <= src.Count() ? src.Record(rec) : nullptr;
  for (auto& t : tags_) {
    if (t->hand) continue;
    if (!r || (t->cond && !t->cond->Test(*r)))
      t->keys.Remove(rec);
    else
      t->keys.Put(EncodeKey(t->key->Eval(*r)), rec, rec);
  }
}

// Names are checked (empty, or repeated without regard to case) and tags parsed before the file is
// truncated, so a bad definition throws and leaves the old file whole. The truncated file has no
// readable header, so WriteSnapshot writes at the header's end.
void TIndexFile::Create(const QString& path, const TTagList& defs, TRecordSource& src, const TTableStamp& table,
                        bool oem) {
  Close();
  std::vector<std::unique_ptr<TIndexTag>> tags;
  for (const TTagDef& d : defs) {
    if (d.name.trimmed().isEmpty()) throw TKvError(QStringLiteral("Не задано имя тега"));
    for (const auto& t : tags)
      if (t->def.name.compare(d.name.trimmed(), Qt::CaseInsensitive) == 0)
        throw TKvError(QStringLiteral("Тег %1 указан дважды").arg(d.name));
    tags.push_back(MakeTag(d, src, oem));
  }
  if (!file_.Open(path, TFileHandle::TMode::CreateOrTruncate))
    throw TKvError(QStringLiteral("Невозможно создать индексный файл %1: %2").arg(path, TFileHandle::LastErrorText()));
  tags_ = std::move(tags);
  ++epoch_;
  std::vector<TIndexTag*> all;
  for (auto& t : tags_) all.push_back(t.get());
  BuildTags(all, src);
  known_ = THeader();
  // Random start, so a reader holding an old file of this path sees a different generation.
  known_.generation = QRandomGenerator::global()->generate();
  WriteSnapshot(table);
}

// Only the new tags are built. A tag with an existing name replaces that one in its slot; dirty_
// makes the next Commit save a snapshot.
void TIndexFile::AddTags(const TTagList& defs, TRecordSource& src, bool oem) {
  // Every definition is checked before anything changes.
  std::vector<std::unique_ptr<TIndexTag>> made;
  for (const TTagDef& d : defs) {
    if (d.name.trimmed().isEmpty()) throw TKvError(QStringLiteral("Не задано имя тега"));
    made.push_back(MakeTag(d, src, oem));
  }
  std::vector<TIndexTag*> fresh;
  for (auto& t : made) {
    const int at = TagIndex(t->def.name);
    fresh.push_back(t.get());
    if (at >= 0)
      tags_[size_t(at)] = std::move(t);
    else
      tags_.push_back(std::move(t));
  }
  ++epoch_;
  BuildTags(fresh, src);
  dirty_ = true;
}

void TIndexFile::DropTag(int tag) {
  // Out-of-range numbers are ignored; later tags move down one place, and the snapshot forced by
  // dirty_ records the new order.
  if (tag < 0 || tag >= int(tags_.size())) return;
  tags_.erase(tags_.begin() + tag);
  ++epoch_;
  dirty_ = true;
}

void TIndexFile::Renumber(const std::vector<quint32>& map) {
  for (auto& t : tags_) t->keys.Renumber(map, !t->hand);
  dirty_ = true;
}

// ------------------------------------------------------------ changes

void TIndexFile::RecordWritten(quint32 rec, TRecordSource& src) {
  // Applied to memory at once. A journal entry is added only if an expression tag exists, since
  // replay of a record operation skips hand tags.
  UpdateRecord(rec, src);
  bool anyExpr = false;
  for (auto& t : tags_) anyExpr |= !t->hand;
  if (!anyExpr) return;
  pending_.append(char(kOpRecord));
  Put32(pending_, rec);
  ++pendingCount_;
}

void TIndexFile::HandPut(int tag, quint32 rec, const QByteArray& key) {
  TIndexTag& t = *tags_[size_t(tag)];
  // Ties grow per tag with each put.
  const quint32 tie = t.nextSeq++;
  // The key is cut or padded with spaces to the tag length; the journal stores it trimmed.
  QByteArray k = key.left(t.keyLength);
  if (k.size() < t.keyLength) k.append(t.keyLength - k.size(), ' ');
  t.keys.Put(k, rec, tie);
  pending_.append(char(kOpHandPut));
  Put16(pending_, quint32(tag));
  Put32(pending_, rec);
  Put32(pending_, tie);
  const QByteArrayView trimmed = TKeyList::Trimmed(k);
  Put16(pending_, quint32(trimmed.size()));
  pending_.append(trimmed.data(), trimmed.size());
  ++pendingCount_;
}

void TIndexFile::HandRemove(int tag, quint32 rec) {
  TIndexTag& t = *tags_[size_t(tag)];
  // Absent records add no journal entry.
  if (!t.keys.Has(rec)) return;
  t.keys.Remove(rec);
  pending_.append(char(kOpHandRemove));
  Put16(pending_, quint32(tag));
  Put32(pending_, rec);
  ++pendingCount_;
}

// Closed or read-only files drop the pending operations. A snapshot is due when dirty_ is set,
// when the journal would pass 128 MiB, or when entries exceed 512 and half the record count.
// Example: 900 logged plus 200 pending with 2000 records gives 1100, above both 512 and 1000, so
// it snapshots.
void TIndexFile::Commit(const TTableStamp& table) {
  if (!file_.IsOpen() || !file_.Writable()) {
    pending_.clear();
    pendingCount_ = 0;
    return;
  }
  const quint32 entries = known_.journalCount + pendingCount_;
  const quint32 records = table.recordCount;
  const bool due = dirty_ || quint64(known_.journalBytes) + pending_.size() > kMaxJournalBytes / 2 ||
                   (entries > 512 && entries > records / 2);
  if (due) {
    WriteSnapshot(table);
    return;
  }
  THeader h = known_;
  if (!pending_.isEmpty()) {
    // Appended after the current journal end; the header is written afterwards, so readers see the
    // new length only once the bytes are there.
    file_.WriteAt(qint64(h.snapOff) + h.snapLen + h.journalBytes, pending_);
    h.journalBytes += quint32(pending_.size());
    h.journalCount += pendingCount_;
  }
  h.table = table;
  WriteHeader(h);
  known_ = h;
  pending_.clear();
  pendingCount_ = 0;
  inStep_ = true;
  stepStamp_ = table;
}

// Layout read back by LoadSnapshot; the reserve is only a size estimate.
QByteArray TIndexFile::SerializeSnapshot() const {
  QByteArray b;
  qsizetype estimate = 4;
  for (const auto& t : tags_) estimate += 64 + t->keys.Size() * 24;
  b.reserve(estimate);
  Put32(b, quint32(tags_.size()));
  for (const auto& t : tags_) {
    PutStr(b, t->def.name);
    PutStr(b, t->def.keyExpr);
    PutStr(b, t->def.forExpr);
    b.append(char((t->def.unique ? kFlagUnique : 0) | (t->hand ? kFlagHand : 0) | (t->oem ? kFlagOem : 0)));
    Put16(b, quint32(t->keyLength));
    b.append(char(t->keyType));
    Put32(b, t->nextSeq);
    Put32(b, quint32(t->keys.Size()));
    t->keys.ForEach([&](const TKeyList::TEntry& e) {
      Put32(b, e.rec);
      Put32(b, e.tie);
      Put16(b, e.len);
      const QByteArrayView k = t->keys.Key(e);
      b.append(k.data(), k.size());
    });
  }
  return b;
}

void TIndexFile::WriteSnapshot(const TTableStamp& table) {
  const QByteArray snap = SerializeSnapshot();
  if (snap.size() > 0x7FFFFFFF) throw TKvError(QStringLiteral("Индексный файл %1 слишком велик").arg(file_.Path()));
  // The live snapshot and journal stay untouched until the header points
  // at the new one.
  THeader cur;
  const bool live = ReadHeader(cur, nullptr);
  qint64 at = kHeaderSize;
  if (live) {
    const qint64 liveEnd = qint64(cur.snapOff) + cur.snapLen + cur.journalBytes;
    // Goes right after the header when it fits before the live snapshot; otherwise at the next
    // 4096 boundary past the live data. Example: live data at 64 with 10000 snapshot and 500
    // journal bytes ends at 10564, so at becomes 12288.
    if (!(kHeaderSize + snap.size() <= qint64(cur.snapOff))) at = (liveEnd + 4095) / 4096 * 4096;
    // Offsets are 32-bit; past that limit it writes at the header's end.
    if (at > 0xFFFFFFFFLL - snap.size()) at = kHeaderSize;
  }
  file_.WriteAt(at, snap);
  // Flushed before the header points at it.
  file_.Sync();
  THeader h;
  // One above both the file's and our own, so every reader sees a new generation.
  h.generation = (live ? qMax(cur.generation, known_.generation) : known_.generation) + 1;
  h.snapOff = quint32(at);
  h.snapLen = quint32(snap.size());
  h.snapCrc = Crc32(snap.constData(), snap.size());
  h.table = table;
  WriteHeader(h);
  // Only a snapshot at the start can have old data behind it to cut.
  if (at == kHeaderSize) file_.Truncate(at + snap.size());
  known_ = h;
  pending_.clear();
  pendingCount_ = 0;
  dirty_ = false;
  inStep_ = true;
  stepStamp_ = table;
}

}  // namespace Dbf

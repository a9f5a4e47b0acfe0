/*
 * Reads and writes text lines made of fields, through one 16384-byte buffer that serves whichever
 * direction the file was opened in. Open, OpenNew and OpenDevice all go through OpenImpl, which
 * sets up the device and buffer. ReadLine then uses Fill to load the buffer, finds each CR LF and
 * splits the line into byte slots, either by separators (SplitLine) or by fixed columns
 * (SplitFixed). The typed getters decode and parse those slots, and the Put calls encode values
 * into them. WriteLine appends the slots to the buffer, Flush sends the buffer to the device, and
 * Close flushes and releases it. Each Open, Close, ReadLine and WriteLine first clears the error
 * state, so an error code describes only the latest of these calls and any getters that followed
 * it.
 */
#include "exchange/text/text_record_file.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <new>

#include "codes/display_forms.h"
#include "platform/text.h"
#include "stage/date_str.h"
#include "platform/write_fault.h"

namespace {
// Pairs an error code with its message; ErrorText searches these pairs in order.
struct TErrorText {
  int code;
  const char* text;
};

// One entry for each TTextError code, with its text held as UTF-8 bytes that ErrorText decodes.
const TErrorText kErrorTexts[] = {
    {0, "Ошибок нет"},
    {1, "Ошибка при открытии файла"},
    {2, "Файл еще не открыт"},
    {3, "Файл уже открыт"},
    {4, "Ошибка чтения из файла"},
    {5, "Ошибка записи в файл"},
    {6, "Файл открыт в другом режиме"},
    {7, "Недостаточно памяти"},
    {8, "Размер данных слишком велик"},
    {9, "Ошибка в дате"},
    {10, "Ошибка в числовом поле"},
    {11, "Отрицательное значение поля"},
    {12, "Файл поврежден"},
    {13, "Слишком длинная строка"},
    {14, "Ошибка открытия файла для записи"},
    {15, "Ошибка открытия файла для чтения"},
    {16, "Не найден конец строки"},
    {101, "Объект чтения/записи не инициализирован"},
    {102, "Целое число (Word) вне интервала"},
    {103, "Целое число (Byte) вне интервала"},
    {104, "Ошибка при чтении вещественного значения"},
    {105, "Ошибка при чтении даты"},
    {106, "Ошибка при чтении страхового номера"},
    {107, "В записи меньше полей, чем положено ее типу"},
    {201, "Файл не может быть создан"},
    {202, "Ошибка создания временного файла"},
    {203, "Ошибка при чтении заголовка"},
    {204, "Недостаточно информации в заголовке"},
    {205, "Не указан тип документа"},
    {206, "Ошибка при записи заголовка"},
    {207, "Заголовок не заполнен"},
    {208, "Ошибочная последовательность полей"},
    {209, "Неизвестный тип записи"},
    {210, "Формат данных не поддерживается"},
};

}  // namespace

using TextField::TrimBlanks;


// ---------------------------------------------------------------------------

TTextRecordFile::TTextRecordFile() = default;

// Closing here flushes any buffered lines of a file being written; a failure at this point is not
// reported to anyone.
TTextRecordFile::~TTextRecordFile() {
  if (open_) Close();
}

// A code with no entry gives an empty string.
QString TTextRecordFile::ErrorText(int code) {
  for (const auto& e : kErrorTexts)
    if (e.code == code) return QString::fromUtf8(e.text);
  return QString();
}

void TTextRecordFile::ClearError() {
  error_ = kTeNone;
  errorLine_ = 0;
}

// Records the current line, i.e. the one most recently read or written.
void TTextRecordFile::SetError(int code) { SetError(code, lineNo_); }

void TTextRecordFile::SetError(int code, int line) {
  error_ = code;
  errorLine_ = line;
}

// Const so that the const getters can report; error_ and errorLine_ are mutable for this reason.
void TTextRecordFile::SetFieldError(int code) const {
  // The first failure of a line is the one worth reporting.
  if (error_ == kTeNone) {
    error_ = code;
    errorLine_ = lineNo_;
  }
}

// --- Opening ----------------------------------------------------------------

bool TTextRecordFile::Open(const QString& name, bool forWriting) {
  return OpenImpl(std::make_unique<QFile>(name), nullptr, forWriting, false);
}

bool TTextRecordFile::OpenNew(const QString& name) {
  return OpenImpl(std::make_unique<QFile>(name), nullptr, true, true);
}

bool TTextRecordFile::OpenDevice(QIODevice* device, bool forWriting) {
  return OpenImpl(nullptr, device, forWriting, false);
}

bool TTextRecordFile::OpenImpl(std::unique_ptr<QIODevice> owned, QIODevice* device, bool forWriting,
                               bool exclusive) {
  ClearError();
  // ClearError runs first, so the already-open error replaces any earlier error code.
  if (open_) {
    SetError(kTeAlreadyOpen, 0);
    return false;
  }
  lineNo_ = 0;
  if (owned) {
    QFile* f = static_cast<QFile*>(owned.get());
    // With exclusive set, NewOnly makes the open fail if the file already exists; otherwise an
    // existing file is truncated.
    QIODevice::OpenMode mode = forWriting
                                   ? (QIODevice::WriteOnly | (exclusive ? QIODevice::NewOnly : QIODevice::Truncate))
                                   : QIODevice::ReadOnly;
    if (!f->open(mode)) {
      SetError(forWriting ? kTeOpenWrite : kTeOpenRead, 0);
      return false;
    }
    owned_ = std::move(owned);
    dev_ = owned_.get();
  } else {
    // A caller's device must already be open in the direction asked for; this object never opens
    // or closes it.
    if (!device || !device->isOpen() || (forWriting ? !device->isWritable() : !device->isReadable())) {
      SetError(forWriting ? kTeOpenWrite : kTeOpenRead, 0);
      return false;
    }
    dev_ = device;
  }
  // If the buffer cannot be allocated, the owned file is released again, so a failed open holds
  // nothing.
  try {
    buf_.assign(kBufferSize, 0);
  } catch (const std::bad_alloc&) {
    owned_.reset();
    dev_ = nullptr;
    SetError(kTeNoMemory, 0);
    return false;
  }
  open_ = true;
  writing_ = forWriting;
  started_ = false;
  bufLen_ = bufPos_ = 0;
  bufOffset_ = 0;
  bufFull_ = false;
  lastLineStart_ = -1;
  // The size is only used to compute Progress while reading.
  fileSize_ = forWriting ? 0 : dev_->size();
  progress_ = 0;
  end_ = false;
  ClearFields();
  return true;
}

// Buffered bytes are written out only in writing mode. An owned QFile is flushed and closed, while
// a caller's device stays open. The buffer memory is freed either way.
bool TTextRecordFile::Close() {
  ClearError();
  if (!open_) {
    SetError(kTeNotOpen);
    return false;
  }
  bool ok = true;
  if (writing_) ok = Flush();
  if (owned_) {
    if (QFile* f = qobject_cast<QFile*>(owned_.get())) {
      if (writing_ && !f->flush()) ok = false;
      f->close();
      if (writing_ && f->error() != QFileDevice::NoError) ok = false;
    }
  }
  owned_.reset();
  dev_ = nullptr;
  open_ = false;
  buf_.clear();
  buf_.shrink_to_fit();
  // Flush already sets kTeWrite for its own failure, so this line covers a failed QFile flush or
  // close.
  if (!ok && !Error()) SetError(kTeWrite);
  return ok;
}

// --- Reading lines ------------------------------------------------------------

bool TTextRecordFile::Fill() {
  // The next read starts at the first unconsumed byte, so a partly scanned line moves to the front
  // of the buffer. For example, with offset 0, bufPos_ 16000 and a full buffer, the refill reads
  // from byte 16000 and the 384-byte line tail comes first.
  bufOffset_ += bufPos_;
  bufPos_ = 0;
  bufLen_ = 0;
  bufFull_ = false;
  if (!dev_->seek(bufOffset_)) {
    SetError(kTeRead, lineNo_ + 1);
    return false;
  }
  // A full buffer means more bytes may follow; a short read means the data has ended.
  const qint64 n = dev_->read(buf_.data(), kBufferSize);
  if (n < 0) {
    SetError(kTeRead, lineNo_ + 1);
    return false;
  }
  bufLen_ = int(n);
  bufFull_ = n == kBufferSize;
  return true;
}

// Returns false both at the end of the data (EndReached set, no error) and on failure (error set);
// a caller tells the two apart with Error().
bool TTextRecordFile::ReadLine() {
  ClearError();
  ClearFields();
  if (!open_) {
    SetError(kTeNotOpen);
    return false;
  }
  if (writing_) {
    SetError(kTeWrongMode);
    return false;
  }
  // The first call loads the buffer from offset 0; OpenImpl resets started_ for every open.
  if (!started_) {
    started_ = true;
    bufOffset_ = 0;
    bufPos_ = 0;
    if (!Fill()) return false;
  }
  for (;;) {
    const char* b = buf_.data();
    int k = -1;
    // Only CR followed by LF ends a line, so a lone CR stays inside it. The search stops one byte
    // short of bufLen_, which keeps b[i + 1] inside the buffer.
    for (int i = bufPos_; i + 1 < bufLen_; ++i) {
      const void* cr = std::memchr(b + i, '\r', size_t(bufLen_ - 1 - i));
      if (!cr) break;
      i = int(static_cast<const char*>(cr) - b);
      if (b[i + 1] == '\n') {
        k = i;
        break;
      }
    }
    if (k >= 0) {
      // The absolute offset of the line's start, kept so UnreadLine can step back to it.
      lastLineStart_ = bufOffset_ + bufPos_;
      const int start = bufPos_;
      bufPos_ = k + 2;
      ++lineNo_;
      // Percent of the bytes consumed: 5000 of 20000 gives 25.
      progress_ = fileSize_ > 0 ? int(std::lround(100.0 * double(bufOffset_ + bufPos_) / double(fileSize_))) : 100;
      if (fixed_) SplitFixed(b + start, k - start);
      else SplitLine(b + start, k - start);
      return true;
    }
    if (!bufFull_) {
      if (bufPos_ >= bufLen_) {
        end_ = true;
        progress_ = 100;
        return false;
      }
      // DOS end-of-file marks and blanks after the last line end are no
      // line of their own.
      bool rest = false;
      // Any byte other than an end-of-file mark, blank, tab, CR or LF counts as unfinished
      // content.
      for (int i = bufPos_; i < bufLen_ && !rest; ++i)
        rest = b[i] != 0x1A && b[i] != ' ' && b[i] != '\t' && b[i] != '\r' && b[i] != '\n';
      // Requires lineNo_ > 0, so a file with only such bytes and no finished line goes on to the
      // unterminated-line rules below.
      if (!rest && lineNo_ > 0) {
        bufPos_ = bufLen_;
        end_ = true;
        progress_ = 100;
        return false;
      }
      // With refuseCut_ on, an unterminated line is taken only when it is the first line.
      if (acceptUnterminated_ && !(refuseCut_ && lineNo_ > 0)) {
        lastLineStart_ = bufOffset_ + bufPos_;
        const int start = bufPos_;
        bufPos_ = bufLen_;
        ++lineNo_;
        progress_ = 100;
        if (fixed_) SplitFixed(b + start, bufLen_ - start);
        else SplitLine(b + start, bufLen_ - start);
        return true;
      }
      SetError(kTeNoLineEnd, lineNo_ + 1);
      return false;
    }
    // A full buffer without a line end. When the line already starts the
    // buffer it cannot fit at all; refilling would find the same bytes
    // again for ever.
    if (bufPos_ == 0) {
      SetError(kTeLineTooLong, lineNo_ + 1);
      return false;
    }
    if (!Fill()) return false;
  }
}

// Steps back by at most one line, and only while that line's start is still inside the current
// buffer. The slots are not restored; the next ReadLine splits the line again.
void TTextRecordFile::UnreadLine() {
  if (!open_ || writing_ || lastLineStart_ < 0) return;
  const qint64 rel = lastLineStart_ - bufOffset_;
  if (rel < 0 || rel > bufLen_) return;
  bufPos_ = int(rel);
  lastLineStart_ = -1;
  end_ = false;
  if (lineNo_ > 0) --lineNo_;
}

// Keeps at most kMaxReadField (254) bytes, so a 300-byte field keeps its first 254. An empty field
// does not raise usedSlots_.
void TTextRecordFile::Store(int slot, const char* p, int len) {
  if (slot < 0 || slot >= kFieldCount) return;
  if (len <= 0) {
    slots_[slot] = QByteArray();
    return;
  }
  slots_[slot] = QByteArray(p, len > kMaxReadField ? kMaxReadField : len);
  usedSlots_ = std::max(usedSlots_, slot + 1);
}

// Separators are tried in the order they were added. A paired entry skips to its closing text, so
// separators inside a quoted section do not split the field, and the quotes stay in the slot
// bytes.
void TTextRecordFile::SplitLine(const char* line, int len) {
  struct TSep {
    const QByteArray* open;
    const QByteArray* close;
    bool paired;
  };
  // The byte forms that match the current code page.
  TSep seps[16];
  std::vector<TSep> more;
  TSep* list = seps;
  const int count = int(separators_.size());
  if (count > 16) {
    more.resize(size_t(count));
    list = more.data();
  }
  int used = 0;
  for (const auto& s : separators_) {
    const QByteArray& o = oem_ ? s.open866 : s.open1251;
    if (o.isEmpty()) continue;
    list[used++] = TSep{&o, oem_ ? &s.close866 : &s.close1251, s.paired};
  }

  // Single-byte texts (the usual case) are compared as bytes.
  auto matches = [&](int q, const QByteArray& t) {
    const int n = int(t.size());
    if (q + n > len) return false;
    if (n == 1) return line[q] == t[0];
    return std::memcmp(line + q, t.constData(), size_t(n)) == 0;
  };
  // Returns the position of the closing text at or after from, or -1.
  auto findClose = [&](int from, const QByteArray& t) {
    if (t.isEmpty()) return -1;
    if (t.size() == 1) {
      const void* c = from < len ? std::memchr(line + from, t[0], size_t(len - from)) : nullptr;
      return c ? int(static_cast<const char*>(c) - line) : -1;
    }
    for (int j = from; j + t.size() <= len; ++j)
      if (matches(j, t)) return j;
    return -1;
  };

  // With "," and paired '"', the line a,"b,c",d gives slots a, "b,c" and d. A paired opening with
  // no closing text makes the rest of the line part of the current field.
  int pos = 0;
  for (int slot = 0; slot < kFieldCount; ++slot) {
    const int fieldStart = pos;
    int end = -1, next = len;
    int q = pos;
    while (q < len && end < 0) {
      bool matched = false;
      for (int e = 0; e < used; ++e) {
        const TSep& s = list[e];
        if (!matches(q, *s.open)) continue;
        matched = true;
        if (s.paired) {
          const int c = findClose(q + int(s.open->size()), *s.close);
          q = c < 0 ? len : c + int(s.close->size());
        } else {
          end = q;
          next = q + int(s.open->size());
        }
        break;
      }
      if (!matched) ++q;
    }
    // No separator is left, so the rest of the line is the last field; "a," gives an empty second
    // slot and lineFields_ 2.
    if (end < 0) {
      Store(slot, line + fieldStart, len - fieldStart);
      lineFields_ = slot + 1;
      return;
    }
    Store(slot, line + fieldStart, end - fieldStart);
    pos = next;
  }
  // Once 101 fields have ended at separators, the rest of the line is dropped.
  lineFields_ = kFieldCount;
}

// A field whose start lies past the line's end is skipped, and a width is clipped to the line's
// end: start 10, width 5 on a 12-byte line keeps 2 bytes. When two positions name the same slot,
// the later one wins.
void TTextRecordFile::SplitFixed(const char* line, int len) {
  lineFields_ = kFieldCount;
  for (const auto& p : positions_) {
    if (p.index < 0 || p.index >= kFieldCount || p.start < 0 || p.start >= len) continue;
    const int w = std::min(p.width, len - p.start);
    Store(p.index, line + p.start, w);
  }
}

// --- Writing lines ------------------------------------------------------------

bool TTextRecordFile::Flush() {
  // A short write leaves the buffer unchanged and sets kTeWrite.
  if (bufLen_ == 0) return true;
  const qint64 n = TWriteFault::Write(*dev_, buf_.data(), bufLen_);
  if (n != bufLen_) {
    SetError(kTeWrite);
    return false;
  }
  bufOffset_ += bufLen_;
  bufLen_ = 0;
  return true;
}

QByteArray TTextRecordFile::EncodeText(const QString& s) const {
  return Text::Encode(s, oem_ ? Text::TCodePage::Cp866 : Text::TCodePage::Cp1251);
}

// n, clamped to 0..101, counts the separated fields written; fixed mode ignores it and writes
// every position.
bool TTextRecordFile::WriteLine(int n) {
  ClearError();
  if (!open_) {
    SetError(kTeNotOpen);
    return false;
  }
  if (!writing_) {
    SetError(kTeWrongMode);
    return false;
  }
  if (n > kFieldCount) n = kFieldCount;
  if (n < 0) n = 0;
  // One line's room serves every line.
  QByteArray& line = line_;
  line.resize(0);
  // The line is as wide as the furthest position end and padded with pad_; each slot is cut to its
  // position's width.
  if (fixed_) {
    int width = 0;
    for (const auto& p : positions_) width = std::max(width, p.start + p.width);
    line.fill(pad_, width);
    for (const auto& p : positions_) {
      if (p.index < 0 || p.index >= kFieldCount || p.width <= 0) continue;
      const QByteArray& v = slots_[p.index];
      const int w = std::min<int>(p.width, int(v.size()));
      std::memcpy(line.data() + p.start, v.constData(), size_t(w));
    }
  } else {
    // The encoded prefix and suffix are cached per text; SetOemConversion empties the cache so the
    // new code page applies.
    if (prefix_ != encodedFor_[0]) {
      encodedFor_[0] = prefix_;
      encoded_[0] = prefix_.isEmpty() ? QByteArray() : EncodeText(prefix_);
    }
    if (suffix_ != encodedFor_[1]) {
      encodedFor_[1] = suffix_;
      encoded_[1] = suffix_.isEmpty() ? QByteArray() : EncodeText(suffix_);
    }
    // The pieces go straight into the buffer: no line is put together.
    const QByteArray& pre = encoded_[0];
    const QByteArray& suf = encoded_[1];
    // The suffix follows the last field only when a prefix is set. With no prefix and suffix ";",
    // three fields give a;b;c. With prefix and suffix both '"', they give "a""b""c".
    const qsizetype sufs = pre.isEmpty() ? qMax(0, n - 1) : n;
    qsizetype size = n * pre.size() + sufs * suf.size() + 2;
    for (int i = 0; i < n; ++i) size += slots_[i].size();
    // The line is counted before the size check, so a refused line is the one reported.
    ++lineNo_;
    if (size > kBufferSize) {
      SetError(kTeLineTooLong);
      return false;
    }
    // An earlier flush is needed only when the line does not fit after the bytes already buffered.
    // Since size <= kBufferSize, it then always fits.
    if (bufLen_ + size > kBufferSize && !Flush()) return false;
    char* at = buf_.data() + bufLen_;
    auto put = [&at](const QByteArray& b) {
      if (b.isEmpty()) return;
      std::memcpy(at, b.constData(), size_t(b.size()));
      at += b.size();
    };
    for (int i = 0; i < n; ++i) {
      put(pre);
      put(slots_[i]);
      if (i < n - 1 || !pre.isEmpty()) put(suf);
    }
    *at++ = '\r';
    *at++ = '\n';
    bufLen_ += int(size);
    return true;
  }
  // Only the fixed-position line reaches this point; separated lines returned above.
  line += "\r\n";
  ++lineNo_;
  if (line.size() > kBufferSize) {
    SetError(kTeLineTooLong);
    return false;
  }
  if (bufLen_ + line.size() > kBufferSize && !Flush()) return false;
  std::memcpy(buf_.data() + bufLen_, line.constData(), size_t(line.size()));
  bufLen_ += int(line.size());
  return true;
}

// --- Slots and conversions ---------------------------------------------------

void TTextRecordFile::ClearFields() {
  // Emptied, not freed: the next record's values take the same room.
  for (int i = 0; i < usedSlots_; ++i) slots_[i].resize(0);
  // Only slots below usedSlots_ can hold bytes. It starts at kFieldCount, so the first call
  // empties every slot.
  usedSlots_ = 0;
}

// An empty field counts as absent.
bool TTextRecordFile::FieldPresent(int i) const {
  return i >= 0 && i < kFieldCount && !slots_[i].isEmpty();
}

QByteArray TTextRecordFile::GetBytes(int i) const {
  return (i >= 0 && i < kFieldCount) ? slots_[i] : QByteArray();
}

void TTextRecordFile::PutBytes(int i, const QByteArray& bytes) {
  if (i < 0 || i >= kFieldCount) return;
  // Written bytes are cut to kMaxWriteField (255) without any encoding.
  slots_[i] = bytes.left(kMaxWriteField);
  usedSlots_ = std::max(usedSlots_, i + 1);
}

QString TTextRecordFile::ApplyCase(QString s) const {
  switch (case_) {
    case TCaseMode::Upper: return Text::Upper(s);
    case TCaseMode::Lower: return Text::Lower(s);
    case TCaseMode::None: break;
  }
  return s;
}

// Slot 0 is read in code page 1251 with no case mapping unless convertZero_ is on.
QString TTextRecordFile::Decode(int i, const QByteArray& bytes) const {
  if (i == 0 && !convertZero_) return Text::Decode(bytes, Text::TCodePage::Cp1251);
  return ApplyCase(Text::Decode(bytes, oem_ ? Text::TCodePage::Cp866 : Text::TCodePage::Cp1251));
}

QByteArray TTextRecordFile::Encode(int i, const QString& text) const {
  if (i == 0 && !convertZero_) return Text::Encode(text, Text::TCodePage::Cp1251);
  return EncodeText(ApplyCase(text));
}

QString TTextRecordFile::GetRaw(int i) const {
  if (i < 0 || i >= kFieldCount) return QString();
  return Decode(i, slots_[i]);
}

// Removes every occurrence of each quote text anywhere in the value, not only at its ends.
QString TTextRecordFile::StripQuotes(QString s) const {
  for (const QString& q : quoteStrip_)
    if (!q.isEmpty()) s.remove(q);
  return s;
}

QString TTextRecordFile::GetStr(int i) const {
  QString s = StripQuotes(GetRaw(i));
  if (trimOnRead_) s = TrimBlanks(s);
  return s;
}

// A blank field reads as 0; so does a malformed number, which also sets the
// field error.
qint64 TTextRecordFile::ParseWhole(const QString& text) const {
  // Blanks and control characters at the ends are dropped, and ParseInt then allows only values in
  // the 32-bit signed range.
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0;
  qint64 v = 0;
  if (!TextField::ParseInt(t, v)) {
    SetFieldError(kTeNumber);
    return 0;
  }
  return v;
}

// As ParseWhole, but a value outside 0..max reads as 0 and sets rangeError.
qint64 TTextRecordFile::ParseWholeUpTo(const QString& text, qint64 max, int rangeError) const {
  // A malformed number comes back as 0, which is inside the range, so only one error is set.
  // "70000" read as a Word gives kTeWordRange and 0, and "-1" does the same.
  const qint64 v = ParseWhole(text);
  if (v < 0 || v > max) {
    SetFieldError(rangeError);
    return 0;
  }
  return v;
}

// Reads raw text, so a quoted number is malformed here, whereas GetWord and GetByte strip quotes
// first.
qint32 TTextRecordFile::GetInt(int i) const { return qint32(ParseWhole(GetRaw(i))); }

quint16 TTextRecordFile::GetWord(int i) const {
  return quint16(ParseWholeUpTo(GetStr(i), 65535, kTeWordRange));
}

quint8 TTextRecordFile::GetByte(int i) const {
  return quint8(ParseWholeUpTo(GetStr(i), 255, kTeByteRange));
}

double TTextRecordFile::GetReal(int i) const {
  const QString t = GetStr(i).trimmed();
  if (t.isEmpty()) return 0;
  double v = 0;
  if (!TextField::ParseReal(t, v)) {
    SetFieldError(kTeReal);
    return 0;
  }
  return v;
}

// The quotes are stripped only when dates are stored as strings. A text that packs to 0 also reads
// as the empty date.
qint32 TTextRecordFile::GetDate(int i) const {
  const QString t = dateAsString_ ? GetStr(i).trimmed() : GetRaw(i);
  if (t.isEmpty()) return kEmptyDate;
  // Day, month and year stand at fixed places; the separators may be any.
  DateStr::TPackedDate packed = 0;
  if (!DateStr::TextToPacked(t, packed)) {
    SetFieldError(kTeDate);
    return kEmptyDate;
  }
  return packed == 0 ? kEmptyDate : packed;
}

// Unlike the numeric getters, an empty or digitless field sets kTeInsNum.
QString TTextRecordFile::GetInsNum(int i) const {
  const QString n = TextField::NormalizeInsNum(StripQuotes(GetRaw(i)));
  if (n.isEmpty()) SetFieldError(kTeInsNum);
  return n;
}

// No quotes, quote replacement or trimming; only the code page and the case mode apply.
void TTextRecordFile::PutRaw(int i, const QString& text) { PutEncoded(i, text); }

// The field's bytes made in place from its pieces, as Encode makes them
// from the pieces joined: every value of every record passes here.
void TTextRecordFile::PutEncoded(int i, QStringView a, QStringView b, QStringView c) {
  if (i < 0 || i >= kFieldCount) return;
  QByteArray& slot = slots_[i];
  slot.resize(0);
  // The encoded pieces are cut to 255 bytes together, after they are joined.
  for (QStringView part : {a, b, c}) AppendEncoded(slot, i, part);
  if (slot.size() > kMaxWriteField) slot.truncate(kMaxWriteField);
  usedSlots_ = std::max(usedSlots_, i + 1);
}

void TTextRecordFile::AppendEncoded(QByteArray& out, int i, QStringView text) const {
  if (text.isEmpty()) return;
  // Makes room for one byte per UTF-16 unit, since both code pages are single-byte.
  const qsizetype at = out.size();
  out.resize(at + text.size());
  char* dst = out.data() + at;
  if (i == 0 && !convertZero_) {
    Text::EncodeInto(text, Text::TCodePage::Cp1251, dst);
    return;
  }
  const Text::TCodePage cp = oem_ ? Text::TCodePage::Cp866 : Text::TCodePage::Cp1251;
  switch (case_) {
    // The case is mapped one character at a time during encoding, so no mapped copy of the text is
    // built.
    case TCaseMode::Upper: Text::EncodeMappedInto(text, cp, dst, static_cast<QChar (*)(QChar)>(&Text::Upper)); return;
    case TCaseMode::Lower: Text::EncodeMappedInto(text, cp, dst, static_cast<QChar (*)(QChar)>(&Text::Lower)); return;
    case TCaseMode::None: break;
  }
  Text::EncodeInto(text, cp, dst);
}

void TTextRecordFile::PutStr(int i, const QString& text) {
  QString v = text;
  // Most values hold none of these: no copy is made for them.
  for (const QString& q : quoteStrip_)
    if (!q.isEmpty() && v.contains(q)) v.replace(q, QStringLiteral("'"));
  // A line break inside a value would end the line on reading.
  if (v.contains(QLatin1Char('\r'))) v.replace(QLatin1Char('\r'), QLatin1Char(' '));
  if (v.contains(QLatin1Char('\n'))) v.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (trimOnWrite_) v = TrimBlanks(v);
  // Cut the value, not its closing quote, when it would not fit.
  const int room = kMaxWriteField - int(quoteOpen_.size() + quoteClose_.size());
  if (v.size() > room) v.truncate(std::max(room, 0));
  PutEncoded(i, quoteOpen_, v, quoteClose_);
}

// Numbers are written as plain decimal text, without string quotes.
void TTextRecordFile::PutInt(int i, qint32 value) { PutRaw(i, QString::number(value)); }
void TTextRecordFile::PutWord(int i, quint16 value) { PutRaw(i, QString::number(value)); }
void TTextRecordFile::PutByte(int i, quint8 value) { PutRaw(i, QString::number(value)); }

void TTextRecordFile::PutReal(int i, int width, int decimals, double value) {
  // FormatReal ignores width: 1234.5 with 2 decimals gives "1234.50".
  PutEncoded(i, TextField::FormatReal(value, width, decimals));
}

void TTextRecordFile::PutDate(int i, qint32 packed) {
  // As a string, the date gets quotes, apostrophe replacement and optional trimming; otherwise it
  // is written as is.
  const QString text = DateStr::PackedToText(packed, dateSep_);
  if (dateAsString_) PutStr(i, text);
  else PutEncoded(i, text);
}

void TTextRecordFile::PutInsNum(int i, const QString& number) {
  // Uses the string quotes but skips the quote replacement and trimming done by PutStr.
  PutEncoded(i, quoteOpen_, Codes::InsNumDisplay(number), quoteClose_);
}

// --- Configuration -----------------------------------------------------------

void TTextRecordFile::AddSeparator(const QString& open, const QString& close) {
  // Both texts give a paired entry and one text gives a plain separator; with both empty, nothing
  // is added. The forms for both code pages are stored, so SplitLine picks one without encoding
  // again.
  TSeparator s;
  if (!open.isEmpty() && !close.isEmpty()) {
    s.open = open;
    s.close = close;
    s.paired = true;
    s.skip = true;
  } else {
    s.open = open.isEmpty() ? close : open;
  }
  if (s.open.isEmpty()) return;
  s.open866 = Text::Encode(s.open, Text::TCodePage::Cp866);
  s.close866 = Text::Encode(s.close, Text::TCodePage::Cp866);
  s.open1251 = Text::Encode(s.open, Text::TCodePage::Cp1251);
  s.close1251 = Text::Encode(s.close, Text::TCodePage::Cp1251);
  separators_.push_back(std::move(s));
}

void TTextRecordFile::AddQuote(const QString& open, const QString& close) {
  AddSeparator(open, close);
  // These texts are also stripped from string fields by StripQuotes and replaced by PutStr.
  if (!open.isEmpty()) quoteStrip_ << open;
  if (!close.isEmpty()) quoteStrip_ << close;
}

// The quote texts are forgotten too, since they come from separator entries.
void TTextRecordFile::ClearSeparators() {
  separators_.clear();
  quoteStrip_.clear();
}

// Both are cut to 10 characters; WriteLine notices the change through encodedFor_ and encodes them
// again.
void TTextRecordFile::SetFieldWrap(const QString& prefix, const QString& suffix) {
  prefix_ = prefix.left(10);
  suffix_ = suffix.left(10);
}

void TTextRecordFile::SetStringQuotes(const QString& open, const QString& close) {
  quoteOpen_ = open.left(10);
  quoteClose_ = close.left(10);
  // The DOS-code-page forms are kept only for callers through the Oem accessors; writing uses
  // quoteOpen_ and quoteClose_.
  quoteOpenOem_ = Text::ToOem(quoteOpen_);
  quoteCloseOem_ = Text::ToOem(quoteClose_);
}

// Adding any position switches to fixed mode for both reading and writing. The start is kept at 0
// or above and the width within 0..255.
void TTextRecordFile::AddPosition(int index, const QString& name, int type, int start, int width) {
  TPosition p;
  p.index = index;
  p.name = name.left(30);
  p.type = type;
  p.start = std::max(start, 0);
  p.width = std::clamp(width, 0, 255);
  positions_.push_back(std::move(p));
  fixed_ = true;
}

// Returns to separator mode.
void TTextRecordFile::ClearPositions() {
  positions_.clear();
  fixed_ = false;
}

/*
 * Provides the public table API by forwarding almost every call to the TDbfTableImpl held in d_,
 * which holds the open file, the header, the record buffer, the index files and the cursor state.
 * Mutating and moving calls first check the mode they need (RequireOpen, RequireWritable,
 * RequireEditing), and most then leave any edit through BrowseMode before acting. Field access
 * goes by name or index to the impl's typed readers and writers, which work on the record buffer,
 * and edits are written only through Post. Writes to hand-maintained tags run inside a TWrite
 * guard that is finished with the header's record count once the change is done, while Create
 * builds a new file from a field list with no table open.
 */
#include "platform/dbf/dbf_table.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

#include "platform/dbf/dbf_table_impl.h"

namespace Dbf {
// ====================================================================
// TDbfTable: forwards to the implementation

TDbfTable::TDbfTable() : d_(std::make_unique<TDbfTableImpl>(this)) {}
// Close can throw, and an exception leaving a destructor would terminate the program, so any
// failure is dropped here.
TDbfTable::~TDbfTable() {
  try {
    d_->Close();
  } catch (...) {
  }
}

void TDbfTable::Create(const QString& path, const TFieldList& fields) {
  // The header is built first, so a bad field list throws before anything on disk is touched.
  TDbfHeader h = TDbfHeader::ForNew(fields);
  // The existence check uses the case-insensitive lookup, so a table differing only in letter case
  // counts as existing.
  const QString found = FindFileNoCase(path);
  if (QFileInfo::exists(found)) throw TKvError(QStringLiteral("Файл %1 уже существует").arg(found));
  TFileHandle f;
  if (!f.Open(path, TFileHandle::TMode::CreateNew))
    throw TKvError(QStringLiteral("Невозможно создать файл %1: %2").arg(path, TFileHandle::LastErrorText()));
  QByteArray bytes = h.Serialize();
  // The 0x1A byte after the header marks the end of data in the empty table.
  bytes.append(char(0x1A));
  // Any failure from here on, in the memo file or in the header write, closes and removes the
  // half-made table before rethrowing.
  try {
    if (h.memo == TMemoKind::Dbt3) {
      // The memo file's extension follows the table's case (Packs.DBF,
      // Packs.DBT): tools on a case-sensitive file system look for exactly
      // that spelling beside the table.
      QFileInfo fi(path);
      const QString suffix = fi.suffix();
      // The suffix counts as upper case only if it has letters and all of them are capitals:
      // Packs.DBF gives .DBT, while Packs.dbf, Packs.Dbf or a name without a suffix give .dbt.
      const bool upper = !suffix.isEmpty() && suffix == suffix.toUpper() && suffix != suffix.toLower();
      const QString mp = fi.path() + QLatin1Char('/') + fi.completeBaseName() + (upper ? QStringLiteral(".DBT") : QStringLiteral(".dbt"));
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
// Compares the device and inode of the open descriptor with those of the path now, so it is false
// when the file was deleted, or another file renamed over the path, since the table was opened.
bool TDbfTable::IsStillOnDisk() const {
  if (!d_->open_) return false;
  struct stat open, named;
  return ::fstat(d_->dbf_.Fd(), &open) == 0 && ::stat(QFile::encodeName(d_->path_).constData(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
QString TDbfTable::TableName() const { return QFileInfo(d_->path_).fileName(); }

void TDbfTable::SetOemTranslation(bool on) { d_->oem_ = on; }
bool TDbfTable::OemTranslation() const { return d_->oem_; }

// Returns 0 when closed; Field and the getters check the index through CheckIndex instead.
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
int TDbfTable::FieldIndex(const QString& name) const { return d_->FieldOf(name); }
int TDbfTable::FieldIndex(const char* name) const { return d_->FieldOf(name); }
// CheckChanges runs first, so the count is refreshed before it is read.
quint32 TDbfTable::RecordCount() const {
  d_->CheckChanges();
  return d_->count_;
}
// These header getters read hdr_ without checking that a table is open.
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

// Changing the order drops any scope and the tag position, since both belong to the previous
// order.
void TDbfTable::SetTag(const QString& name) {
  d_->RequireOpen();
  d_->BrowseMode();
  d_->scoped_ = false;
  d_->posTag_ = nullptr;
  // A blank name returns to record-number order.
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
  // The file's epoch at selection time is kept with the tag pointer.
  d_->orderEpoch_ = f->Epoch();
}
QString TDbfTable::Tag() const {
  TIndexTag* t = d_->Order();
  return t ? t->def.name : QString();
}

namespace {

// The index file and number of a tag whose keys are added by hand.
TIndexFile* HandTagToAddTo(TDbfTableImpl& d, const QString& tag, int& i) {
  // Checks, in this order, that the tag exists, that it takes keys by hand and that its file is
  // writable; i receives the tag's number within that file.
  TIndexFile* f = nullptr;
  if (!d.FindTag(tag, &f, &i)) throw TKvError(QStringLiteral("Тег %1 не найден у таблицы %2").arg(tag, d.Name()));
  if (!f->Tags()[size_t(i)]->hand)
    throw TKvError(QStringLiteral("В тег %1 нельзя добавлять ключи вручную").arg(tag));
  if (!f->Writable()) throw TKvError(QStringLiteral("Индексный файл %1 открыт только для чтения").arg(f->Path()));
  return f;
}

}  // namespace

void TDbfTable::AddKey(const QString& tag, const QString& key) { AddKeyRaw(tag, d_->Encode(key)); }
void TDbfTable::AddKeyRaw(const QString& tag, const QByteArray& key) {
  d_->RequireWritable();
  d_->BrowseMode();
  // A hand key is tied to the current record, so adding one needs a current record; DeleteKey, by
  // contrast, returns quietly without one.
  if (d_->recNo_ == 0) throw TKvError(QStringLiteral("Нет текущей записи в таблице %1").arg(d_->Name()));
  // The write guard is set up before the tag is looked up, and Finish, with the header's record
  // count, is reached only when every step succeeded.
  TDbfTableImpl::TWrite w(*d_);
  int i = -1;
  TIndexFile* f = HandTagToAddTo(*d_, tag, i);
  f->HandPut(i, d_->recNo_, key);
  w.Finish(d_->hdrCount_);
}
void TDbfTable::AddKeys(const QString& tag, const std::vector<std::pair<quint32, QString>>& keys) {
  d_->RequireWritable();
  d_->BrowseMode();
  TDbfTableImpl::TWrite w(*d_);
  int i = -1;
  TIndexFile* f = HandTagToAddTo(*d_, tag, i);
  // Every record number is checked against 1..hdrCount_ before any key is put, so one bad number
  // throws with the tag still unchanged.
  for (const auto& k : keys)
    if (k.first == 0 || k.first > d_->hdrCount_)
      throw TKvError(QStringLiteral("Нет записи %1 в таблице %2").arg(k.first).arg(d_->Name()));
  for (const auto& [rec, key] : keys) f->HandPut(i, rec, d_->Encode(key));
  w.Finish(d_->hdrCount_);
}
void TDbfTable::DeleteKey(const QString& tag) {
  d_->RequireWritable();
  d_->BrowseMode();
  // With no current record there is nothing to remove, and no error is raised.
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

void TDbfTable::SetScope(const QVariant& top, const QVariant& bottom) { d_->SetScope(top, &bottom); }
void TDbfTable::SetScope(const QVariant& both) { d_->SetScope(both, nullptr); }
// Clearing needs no open table and does not move the cursor.
void TDbfTable::ClearScope() {
  d_->scoped_ = false;
  d_->topV_ = d_->bottomV_ = QVariant();
}
bool TDbfTable::HasScope() const { return d_->scoped_; }
QVariant TDbfTable::ScopeTop() const { return d_->scoped_ ? d_->topV_ : QVariant(); }
QVariant TDbfTable::ScopeBottom() const { return d_->scoped_ ? d_->bottomV_ : QVariant(); }

// The text is parsed now, so a syntax error throws here and the previous expression filter stays;
// a blank text clears only the expression filter, not one set as a function.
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
// A function filter lives beside the expression filter; HasFilter is true for either, and only
// ClearFilter drops both.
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
// An inserted record has no number until it is posted, so 0 is reported while inserting.
quint32 TDbfTable::RecNo() const { return d_->state_ == TEditState::Insert ? 0 : d_->recNo_; }
bool TDbfTable::GoTo(quint32 recNo) { return d_->GoTo(recNo); }
void TDbfTable::Refresh() {
  d_->RequireOpen();
  // Refreshes only in Browse, so a record being edited or inserted keeps its buffer; if the
  // current record can no longer be loaded, the cursor is left on no record.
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
  // LowerBound finds the first key not below the probe; if a scope is set and that key lies before
  // its top, the search starts from the scope's beginning instead.
  const QByteArray probe = d.KeyFromValue(t, key);
  TKeyList::TPos p = t->keys.LowerBound(probe);
  if (d.scoped_ && !t->keys.IsEnd(p) && !d.InScopeTop(t, t->keys.At(p))) p = d.ScopeBegin(t);
  const bool any = d.ScanForward(t, p);
  // ComparePrefix lets a short probe match any key that starts with it. A soft seek that misses
  // still stands on the next visible record, with Found false.
  d.found_ = any && t->keys.ComparePrefix(t->keys.At(d.pos_), probe) == 0;
  if (d.found_ || (soft && any)) {
    d.bof_ = d.eof_ = false;
  } else {
    // A miss with no record to stand on leaves the cursor at Eof.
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
  // The scan starts from First and steps with Next, so it walks the table in the current order;
  // the position saved before the scan is put back only on a miss.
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
  // Fields and values pair up by position, so differing counts, or none at all, throw.
  if (fields.size() != values.size() || fields.isEmpty())
    throw TKvError(QStringLiteral("Неверные условия поиска в таблице %1").arg(d.Name()));
  std::vector<int> idx;
  // Names are resolved to indexes once, before the scan, so an unknown field fails before the
  // cursor moves.
  for (const QString& f : fields) idx.push_back(d.Field(f));
  auto match = [&]() {
    for (size_t k = 0; k < idx.size(); ++k) {
      const int i = idx[k];
      const QVariant& v = values[qsizetype(k)];
      switch (TDbfRecord::TypeOf(d.hdr_.fields[i].def.type)) {
        case Xb::TType::Num: {
          double want = 0;
          // A string value for a numeric field is parsed. A blank string matches only an empty
          // field, and one that does not parse matches nothing.
          if (v.typeId() == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty()) {
              if (!d.IsEmptyField(i)) return false;
              continue;
            }
            if (!ParseNumberString(v.toString(), &want)) return false;
          } else {
            want = v.toDouble();
          }
          // The tolerance is relative above 1: wanting 100 accepts 100 ± 1e-7, and wanting 0.5
          // accepts ± 1e-9.
          if (std::fabs(d.NumberOf(i) - want) > 1e-9 * qMax(1.0, std::fabs(want))) return false;
          break;
        }
        case Xb::TType::Date: {
          // A value that is not a QDate is parsed from its text.
          const QDate want = v.typeId() == QMetaType::QDate ? v.toDate() : ParseDateString(v.toString());
          if (d.DateOf(i) != want) return false;
          break;
        }
        case Xb::TType::Bool:
          if (d.BoolOf(i) != v.toBool()) return false;
          break;
        default: {
          // Text compares after trimming both sides; with partial the field only has to start with
          // the value, so an empty value matches every record.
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
  // The condition is parsed once and tested against the current record at each step.
  return LocateFirst(*this, d, [&]() { return e->Test(d.Cur()); });
}

// Const to callers, yet it walks the whole visible set with First and Next, then puts back the
// cursor, its flags and the edit state.
quint32 TDbfTable::VisibleCount() const {
  TDbfTableImpl& d = *d_;
  d.RequireOpen();
  QByteArray saved;
  const auto snap = d.Snap(saved);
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
    d.Back(snap, saved);
    throw;
  }
  d.state_ = state;
  d.Back(snap, saved);
  d.bof_ = bof;
  d.eof_ = eof;
  return n;
}

// Only the record number and the Bof and Eof flags are kept.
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
  // The position is kept in savedPos_ before the buffer becomes a blank record and pending memos
  // are dropped.
  d_->savedPos_ = SavePosition();
  d_->buf_ = d_->BlankRecord();
  d_->memoPending_.clear();
  d_->state_ = TEditState::Insert;
}
void TDbfTable::Edit() {
  d_->RequireWritable();
  // When already editing or inserting, a second Edit changes nothing.
  if (d_->state_ != TEditState::Browse) return;
  d_->CheckChanges();
  // The record is reloaded after CheckChanges, so the edit starts from the stored bytes, and
  // savedBuf_ keeps a copy of them.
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
// False without a current record; otherwise it reads the deleted mark in the record buffer.
bool TDbfTable::IsDeleted() const { return d_->recNo_ && d_->buf_[0] == '*'; }
void TDbfTable::Pack() {
  // The cursor goes to the first record after the pack.
  d_->Pack();
  d_->First();
}

QString TDbfTable::GetString(const QString& field) const { return d_->StringOf(d_->Field(field)); }
QString TDbfTable::GetString(const char* field) const { return d_->StringOf(d_->Field(field)); }
QString TDbfTable::GetString(int index) const {
  d_->CheckIndex(index);
  return d_->StringOf(index);
}
double TDbfTable::GetNumber(const QString& field) const { return d_->NumberOf(d_->Field(field)); }
double TDbfTable::GetNumber(const char* field) const { return d_->NumberOf(d_->Field(field)); }
double TDbfTable::GetNumber(int index) const {
  d_->CheckIndex(index);
  return d_->NumberOf(index);
}
// llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
qint64 TDbfTable::GetInt(const QString& field) const { return std::llround(GetNumber(field)); }
qint64 TDbfTable::GetInt(const char* field) const { return std::llround(GetNumber(field)); }
qint64 TDbfTable::GetInt(int index) const { return std::llround(GetNumber(index)); }
QDate TDbfTable::GetDate(const QString& field) const { return d_->DateOf(d_->Field(field)); }
QDate TDbfTable::GetDate(const char* field) const { return d_->DateOf(d_->Field(field)); }
QDate TDbfTable::GetDate(int index) const {
  d_->CheckIndex(index);
  return d_->DateOf(index);
}
bool TDbfTable::GetBool(const QString& field) const { return d_->BoolOf(d_->Field(field)); }
bool TDbfTable::GetBool(const char* field) const { return d_->BoolOf(d_->Field(field)); }
bool TDbfTable::GetBool(int index) const {
  d_->CheckIndex(index);
  return d_->BoolOf(index);
}
QString TDbfTable::GetMemo(const QString& field) const { return GetMemo(d_->Field(field)); }
QString TDbfTable::GetMemo(const char* field) const { return GetMemo(d_->Field(field)); }
QString TDbfTable::GetMemo(int index) const {
  d_->CheckIndex(index);
  // A non-memo field reads as its string, so GetMemo works on any field.
  if (d_->hdr_.fields[index].def.type != TFieldType::Memo) return d_->StringOf(index);
  return d_->Decode(d_->RawOf(index));
}
QByteArray TDbfTable::GetRaw(const QString& field) const { return d_->RawOf(d_->Field(field)); }
QByteArray TDbfTable::GetRaw(const char* field) const { return d_->RawOf(d_->Field(field)); }
QByteArray TDbfTable::GetRaw(int index) const {
  d_->CheckIndex(index);
  return d_->RawOf(index);
}
bool TDbfTable::IsEmpty(const QString& field) const { return d_->IsEmptyField(d_->Field(field)); }
bool TDbfTable::IsEmpty(const char* field) const { return d_->IsEmptyField(d_->Field(field)); }
bool TDbfTable::IsEmpty(int index) const {
  d_->CheckIndex(index);
  return d_->IsEmptyField(index);
}
QVariant TDbfTable::GetFieldValue(const QString& field) const { return d_->ValueOf(d_->Field(field)); }
QVariant TDbfTable::GetFieldValue(const char* field) const { return d_->ValueOf(d_->Field(field)); }
QVariant TDbfTable::GetFieldValue(int index) const {
  d_->CheckIndex(index);
  return d_->ValueOf(index);
}

void TDbfTable::SetString(const QString& field, const QString& value) { d_->SetString(d_->Field(field), value); }
void TDbfTable::SetString(const char* field, const QString& value) { d_->SetString(d_->Field(field), value); }
void TDbfTable::SetString(int index, const QString& value) {
  d_->CheckIndex(index);
  d_->SetString(index, value);
}
void TDbfTable::SetNumber(const QString& field, double value) { d_->SetNumber(d_->Field(field), value); }
void TDbfTable::SetNumber(const char* field, double value) { d_->SetNumber(d_->Field(field), value); }
void TDbfTable::SetNumber(int index, double value) {
  d_->CheckIndex(index);
  d_->SetNumber(index, value);
}
void TDbfTable::SetDate(const QString& field, const QDate& value) { d_->SetDate(d_->Field(field), value); }
void TDbfTable::SetDate(const char* field, const QDate& value) { d_->SetDate(d_->Field(field), value); }
void TDbfTable::SetDate(int index, const QDate& value) {
  d_->CheckIndex(index);
  d_->SetDate(index, value);
}
void TDbfTable::SetBool(const QString& field, bool value) { d_->SetBool(d_->Field(field), value); }
void TDbfTable::SetBool(const char* field, bool value) { d_->SetBool(d_->Field(field), value); }
void TDbfTable::SetBool(int index, bool value) {
  d_->CheckIndex(index);
  d_->SetBool(index, value);
}
void TDbfTable::SetMemo(const QString& field, const QString& value) { SetMemo(d_->Field(field), value); }
void TDbfTable::SetMemo(const char* field, const QString& value) { SetMemo(d_->Field(field), value); }
void TDbfTable::SetMemo(int index, const QString& value) {
  d_->CheckIndex(index);
  d_->RequireEditing();
  // Memo text is encoded and held in memoPending_ until the post, while other fields are written
  // to the buffer at once through SetString.
  if (d_->hdr_.fields[index].def.type == TFieldType::Memo)
    d_->memoPending_[index] = d_->Encode(value);
  else
    d_->SetString(index, value);
}
void TDbfTable::SetRaw(const QString& field, const QByteArray& value) { d_->SetRaw(d_->Field(field), value); }
void TDbfTable::SetRaw(const char* field, const QByteArray& value) { d_->SetRaw(d_->Field(field), value); }
void TDbfTable::SetRaw(int index, const QByteArray& value) {
  d_->CheckIndex(index);
  d_->SetRaw(index, value);
}
void TDbfTable::SetEmpty(const QString& field) { d_->SetEmpty(d_->Field(field)); }
void TDbfTable::SetEmpty(const char* field) { d_->SetEmpty(d_->Field(field)); }
void TDbfTable::SetEmpty(int index) {
  d_->CheckIndex(index);
  d_->SetEmpty(index);
}
void TDbfTable::SetFieldValue(const QString& field, const QVariant& value) { d_->SetValue(d_->Field(field), value); }
void TDbfTable::SetFieldValue(const char* field, const QVariant& value) { d_->SetValue(d_->Field(field), value); }
void TDbfTable::SetFieldValue(int index, const QVariant& value) {
  d_->CheckIndex(index);
  d_->SetValue(index, value);
}

void TDbfTable::BeginBatch() {
  d_->RequireWritable();
  // InBatch also reports batchHeld_, so it can stay true while batch_ is off.
  d_->batch_ = true;
}
void TDbfTable::EndBatch() { d_->EndBatch(); }
bool TDbfTable::InBatch() const { return d_->batch_ || d_->batchHeld_; }

bool TDbfTable::LockFile(int waitMs) { return d_->LockFile(waitMs); }
void TDbfTable::UnlockFile() {
  // The one-byte lock at kLockFile is released only when it is held here, and the flag is cleared
  // in both cases.
  if (d_->fileLocked_) d_->dbf_.Unlock(kLockFile, 1);
  d_->fileLocked_ = false;
}
bool TDbfTable::IsFileLocked() const { return d_->fileLocked_; }

Xb::TExprPtr TDbfTable::ParseExpr(const QString& text) const {
  d_->RequireOpen();
  return d_->Parse(text, d_->oem_);
}

// The field source interface reads the current record, so a parsed expression can be tested
// against the table itself.
Xb::TType TDbfTable::FieldType(int index) const { return d_->Cur().FieldType(index); }
Xb::TValue TDbfTable::FieldValue(int index) const { return d_->Cur().FieldValue(index); }
bool TDbfTable::FieldBytes(int index, QByteArrayView& bytes) const { return d_->Cur().FieldBytes(index, bytes); }

}  // namespace Dbf

// The table engine's cursor: index files and tags.
#include "platform/dbf/dbf_table_impl.h"
#include "platform/dbf/index_registry.h"

#include <cstring>
#include <sys/mman.h>

namespace Dbf {

// ------------------------------------------------------------ index files

QString TDbfTableImpl::CanonicalPath(const QString& p) const {
  // canonicalFilePath() is empty for a file that does not exist yet, so such a path falls back to
  // its absolute form and can still be compared.
  const QString c = QFileInfo(p).canonicalFilePath();
  return c.isEmpty() ? QFileInfo(p).absoluteFilePath() : c;
}

// The path is first spelled as it is on disk, and then every open index is compared by canonical
// path, so "A.NSX" and "./a.nsx" find the same entry. The result is -1 when no open index is that
// file.
int TDbfTableImpl::IndexFileAt(const QString& path) const {
  const QString want = CanonicalPath(FindFileNoCase(path));
  for (size_t i = 0; i < indexes_.size(); ++i)
    if (CanonicalPath(indexes_[i]->Path()) == want) return int(i);
  return -1;
}

// The order is cleared only when it lives in f. posTag_ is always reset, because the cached
// key-list position may point into tags that are about to change or go away.
void TDbfTableImpl::DropOrderIfIn(TIndexFile* f) {
  if (orderFile_ == f) {
    orderFile_ = nullptr;
    orderTag_ = nullptr;
    orderName_.clear();
    scoped_ = false;
  }
  posTag_ = nullptr;
}

void TDbfTableImpl::CreateTags(const TTagList& tags) {
  RequireWritable();
  BrowseMode();
  TWrite w(*this);
  // production_ means indexes_[0] is the production index. If there is one, the tags are added to
  // it. Otherwise a new .nsx named after the table is made beside it and put at the front.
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
  // When the cursor is exclusive, the table file is left untouched. Otherwise the header is
  // rewritten with the same count and counter + 1, so other cursors see that something changed.
  if (exclusive_) w.FinishIndexesOnly();
  else w.Finish(hdrCount_);
  ResolveOrder();
}

void TDbfTableImpl::CreateIndex(const QString& path, const TTagList& tags) {
  RequireOpen();
  BrowseMode();
  EndBatch();  // the shared lock below would give up the batch's own
  const int at = IndexFileAt(path);
  // An index already open at this path is taken out of the list and built anew. The production
  // index cannot be replaced here.
  if (at >= 0) {
    if (at == 0 && production_) throw TKvError(QStringLiteral("Нельзя пересоздать индекс таблицы этим способом"));
    DropOrderIfIn(indexes_[size_t(at)].get());
    indexes_.erase(indexes_.begin() + at);
  }
  auto ix = std::make_shared<TIndexFile>();
  {
    // Writers hold kLockWrite exclusively, so this shared hold keeps the table still while the
    // index is built from it and stamped.
    TRangeLock lock(dbf_, kLockWrite, false);
    SyncLocked();
    ix->Create(path, tags, *this, Stamp(), oem_);
  }
  TIndexRegistry::Instance().Add(ix, true);
  indexes_.push_back(std::move(ix));
}

void TDbfTableImpl::OpenIndex(const QString& path) {
  RequireOpen();
  BrowseMode();
  EndBatch();  // the shared lock below would give up the batch's own
  const QString found = FindFileNoCase(path);
  if (IndexFileAt(found) >= 0) return;
  if (!QFileInfo::exists(found)) throw TKvError(QStringLiteral("Индексный файл %1 не найден").arg(path));
  // The registry may hand back an instance that is already open elsewhere. That one is only
  // brought up to date with Sync, so r stays Ok and only a fresh Open can report NotOurs or
  // damage.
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

void TDbfTableImpl::CloseIndex(const QString& path) {
  RequireOpen();
  const int at = IndexFileAt(path);
  if (at < 0) return;
  DropOrderIfIn(indexes_[size_t(at)].get());
  // production_ is cleared so that whatever slides into indexes_[0] after the erase is not taken
  // for the production index.
  if (at == 0 && production_) production_ = false;
  indexes_.erase(indexes_.begin() + at);
}

void TDbfTableImpl::DropTag(const QString& name) {
  RequireWritable();
  BrowseMode();
  TIndexFile* f = nullptr;
  int i = -1;
  // This first look skips taking the locks when there is no such tag.
  if (!FindTag(name, &f, &i)) return;
  TWrite w(*this);
  // The index may have been reloaded while catching up.
  if (!FindTag(name, &f, &i)) return;
  if (orderFile_ == f && f->Tags()[size_t(i)].get() == orderTag_) DropOrderIfIn(f);
  f->DropTag(i);
  // The count is unchanged; Finish still raises the change counter so other cursors reload the
  // index.
  w.Finish(hdrCount_);
  ResolveOrder();
}

void TDbfTableImpl::Reindex() {
  RequireExclusive(QStringLiteral("Переиндексация"));
  BrowseMode();
  TWrite w(*this);
  // RequireExclusive above ensures no other cursor reads while every tag is rebuilt. posTag_ is
  // then dropped because all key lists are new.
  for (auto& ix : indexes_) ix->RebuildAll(*this);
  w.Finish(hdrCount_);
  posTag_ = nullptr;
}

}  // namespace Dbf

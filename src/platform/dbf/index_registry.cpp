/*
 * Maps an index file, known by device, inode and a writable flag, to the TIndexFile loaded for it.
 * Only weak references are held, so an entry lapses once no cursor holds that file.
 */
#include "platform/dbf/index_registry.h"

#include <QFile>
#include <sys/stat.h>

namespace Dbf {

TIndexRegistry& TIndexRegistry::Instance() {
  static TIndexRegistry r;
  return r;
}

std::shared_ptr<TIndexFile> TIndexRegistry::Find(const QString& path, bool writable) {
  // The writable entry is tried first, then the read-only one; a writable request stops after the
  // first pass. Expired entries met on the way are erased.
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

void TIndexRegistry::Add(const std::shared_ptr<TIndexFile>& ix, bool writable) {
  TKey k;
  if (!KeyOf(ix->Path(), writable, k)) return;
  std::lock_guard<std::mutex> g(m_);
  for (auto it = map_.begin(); it != map_.end();) it = it->second.expired() ? map_.erase(it) : std::next(it);
  map_[k] = ix;
}

bool TIndexRegistry::KeyOf(const QString& path, bool writable, TKey& k) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  k = TKey(quint64(st.st_dev), quint64(st.st_ino), writable);
  return true;
}

}  // namespace Dbf

#pragma once
// The one in-process registry of loaded index keys. Cursors of one process
// on the same index file share its keys in memory: a second view of a
// table costs neither the memory nor the time of loading them again.
// Everything is kept in step through the file, so sharing changes nothing
// but the cost.
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/dbf/index_file.h"

namespace Dbf {

class TIndexRegistry {
public:
  static TIndexRegistry& Instance();
  // A cursor that only reads may share keys loaded for writing, not the
  // other way round.
  std::shared_ptr<TIndexFile> Find(const QString& path, bool writable);
  void Add(const std::shared_ptr<TIndexFile>& ix, bool writable);

private:
  TIndexRegistry() = default;
  // A file is known by its device and inode, whatever path reaches it.
  using TKey = std::tuple<quint64, quint64, bool>;
  static bool KeyOf(const QString& path, bool writable, TKey& k);
  std::mutex m_;
  std::map<TKey, std::weak_ptr<TIndexFile>> map_;
};

}  // namespace Dbf

/*
 * A process-wide map, guarded by a mutex, keeps one open lock-file handle per canonical
 * organisation folder, with a count of the TRunLock objects sharing it. The first taker opens or
 * creates RUN.LCK and takes a lock on its first byte without waiting. Later takers in the same
 * process only raise the count. The destructor that brings the count to 0 erases the entry,
 * closing the handle and releasing the lock. TryTake and the throwing constructor both go through
 * the non-throwing constructor.
 */
#include "storage/run_lock.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <mutex>

#include "platform/dbf/file_handle.h"
#include "platform/error.h"
#include "storage/folder_rules.h"

namespace {

struct THeld {
  Dbf::TFileHandle file;
  int count = 0;
};

std::mutex& HeldMutex() {
  static std::mutex m;
  return m;
}

std::map<QString, THeld>& Held() {
  static std::map<QString, THeld> held;
  return held;
}

// A canonical path makes two spellings of one folder share a count. A folder that does not exist
// has an empty canonical path, so its cleaned absolute path is used instead.
QString KeyOf(const QString& folder) {
  const QFileInfo f(folder);
  const QString canonical = f.canonicalFilePath();
  return QDir::cleanPath(canonical.isEmpty() ? f.absoluteFilePath() : canonical);
}

}  // namespace

QString TRunLock::BusyText() {
  return QStringLiteral(
      "С базой данных этой организации уже работает другая копия программы (формирование, загрузка или "
      "расформирование пачек, автокорректировка или обслуживание базы данных).\r\n"
      "Дождитесь окончания ее работы и повторите операцию.");
}

TRunLock::TRunLock(const QString& orgFolder, TNoThrow) : key_(KeyOf(orgFolder)) {
  std::lock_guard<std::mutex> g(HeldMutex());
  auto it = Held().find(key_);
  if (it != Held().end()) {
    ++it->second.count;
    taken_ = true;
    return;
  }
  const QString path = TFolderRules::FilePath(orgFolder, QString::fromLatin1(kFileName));
  THeld h;
  // The second ReadWrite attempt covers another copy creating the file between the first two
  // attempts.
  if (!h.file.Open(path, Dbf::TFileHandle::TMode::ReadWrite) &&
      !h.file.Open(path, Dbf::TFileHandle::TMode::CreateNew) &&
      !h.file.Open(path, Dbf::TFileHandle::TMode::ReadWrite)) {
    why_ = QStringLiteral("Невозможно создать файл блокировки ") + TFolderRules::ToStored(path);
    return;
  }
  // On refusal h goes out of scope with its handle and no entry is stored.
  if (!h.file.TryLock(0, 1, true)) {
    why_ = BusyText();
    return;
  }
  h.count = 1;
  Held().emplace(key_, std::move(h));
  taken_ = true;
}

TRunLock::TRunLock(const QString& orgFolder) : TRunLock(orgFolder, TNoThrow{}) {
  if (!taken_) throw TKvError(why_);
}

std::unique_ptr<TRunLock> TRunLock::TryTake(const QString& orgFolder, QString* why) {
  std::unique_ptr<TRunLock> lock(new TRunLock(orgFolder, TNoThrow{}));
  if (lock->taken_) return lock;
  if (why) *why = lock->why_;
  return nullptr;
}

TRunLock::~TRunLock() {
  if (!taken_) return;
  std::lock_guard<std::mutex> g(HeldMutex());
  auto it = Held().find(key_);
  if (it == Held().end()) return;
  if (--it->second.count == 0) Held().erase(it);  // closing the handle lets the lock go
}

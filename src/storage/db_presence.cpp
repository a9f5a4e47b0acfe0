#include "storage/db_presence.h"

#include <QDir>

#include "storage/folder_rules.h"

bool TDbPresence::Join(const QString& baseFolder) {
  const QString folder = TFolderRules::WithSlash(baseFolder);
  if (file_.IsOpen() && TFolderRules::SameFolder(folder, folder_)) return true;
  Leave();
  folder_ = folder;
  const QString path = TFolderRules::FilePath(folder, QString::fromLatin1(kFileName));
  if (!file_.Open(path, Dbf::TFileHandle::TMode::ReadWrite) &&
      !file_.Open(path, Dbf::TFileHandle::TMode::CreateNew) &&
      !file_.Open(path, Dbf::TFileHandle::TMode::ReadWrite))
    return false;
  // Only a copy in the middle of its start-up holds the lock exclusively,
  // and never for long.
  if (!file_.Lock(0, 1, false)) {
    file_.Close();
    return false;
  }
  exclusive_ = false;
  return true;
}

bool TDbPresence::Alone() {
  if (!file_.IsOpen()) return false;
  if (exclusive_) return true;
  // A lock that cannot be had leaves the shared one in place.
  exclusive_ = file_.TryLock(0, 1, true);
  return exclusive_;
}

void TDbPresence::Settle() {
  if (!file_.IsOpen() || !exclusive_) return;
  // Replacing the lock by a shared one never waits and never lets go.
  file_.Lock(0, 1, false);
  exclusive_ = false;
}

void TDbPresence::Leave() {
  file_.Close();
  exclusive_ = false;
}

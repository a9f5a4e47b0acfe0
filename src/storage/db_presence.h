#pragma once
// The copies of the program that have one database open know of each
// other through a lock file in the base folder: each copy holds a shared
// lock on it while its tables are open. A copy that can take the lock
// exclusively is alone, and only then may it do what would pull files
// away from under another copy (dropping index files, converting tables).
#include <QString>

#include "platform/dbf/file_handle.h"

class TDbPresence {
public:
  static constexpr const char* kFileName = "KVARIS.LCK";

  TDbPresence() = default;
  ~TDbPresence() { Leave(); }
  TDbPresence(const TDbPresence&) = delete;
  TDbPresence& operator=(const TDbPresence&) = delete;

  // Joins the copies of the database in baseFolder (leaving another one
  // first). Waits only while a starting copy holds the lock alone. False
  // when the lock file cannot be opened: then this copy never counts as
  // alone.
  bool Join(const QString& baseFolder);
  // Holds the lock exclusively when no other copy holds it; true then.
  // Stays exclusive until Settle().
  bool Alone();
  // Back to the shared lock that every running copy holds.
  void Settle();
  void Leave();

  bool Joined() const { return file_.IsOpen(); }
  const QString& Folder() const { return folder_; }

private:
  Dbf::TFileHandle file_;
  QString folder_;
  bool exclusive_ = false;
};

#pragma once
// One writing run per organisation at a time, across copies of the
// program: forming, re-forming, loading and disbanding packs, imports,
// mass corrections, the statement recalculation, the actualisation, the
// auto-correction and the maintenance that rewrites tables each hold a
// lock file in the organisation folder for their whole duration. A second
// copy that tries is refused with a message, never interleaved.
//
// Within one process a run may start another run of the same folder
// (re-forming forms, forming disbands an abandoned pack): the lock is
// counted, and released when the outermost run ends.
#include <QString>
#include <memory>

class TRunLock {
public:
  static constexpr const char* kFileName = "RUN.LCK";

  // Takes the lock of the organisation folder. Throws TKvError with the
  // message for the user when another copy holds it or the lock file
  // cannot be made.
  explicit TRunLock(const QString& orgFolder);
  ~TRunLock();
  TRunLock(const TRunLock&) = delete;
  TRunLock& operator=(const TRunLock&) = delete;

  // The lock when it is free now; nullptr when another copy holds it (or
  // the folder cannot hold a lock file), with the message for the user in
  // *why when given.
  static std::unique_ptr<TRunLock> TryTake(const QString& orgFolder, QString* why = nullptr);

  // The text a refused run shows.
  static QString BusyText();

private:
  struct TNoThrow {};
  TRunLock(const QString& orgFolder, TNoThrow);
  bool taken_ = false;
  QString key_;
  QString why_;
};

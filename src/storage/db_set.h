#pragma once
// TDBSet: the key counter of one organisation folder, over the one-record
// table DBSet.dbf. Several copies of the program may share the folder: a
// key is handed out only while the whole file is locked, and a write by
// another copy (seen through LastAccess) makes the counters be refreshed
// from the tables before the next key.
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class TUserIo;
namespace Dbf { class TDbfTable; }

class TDBSet {
public:
  TDBSet();
  ~TDBSet();
  TDBSet(const TDBSet&) = delete;
  TDBSet& operator=(const TDBSet&) = delete;

  // Counter kinds, in the order of the counter fields.
  enum TKind : int {
    kPersInfo = 0,  // UPersInfo  PersInf.dbf
    kStage = 1,     // UStage     Stage.dbf
    kConvOrg = 2,   // UConvOrg   ConvOrg.dbf
    kConvStage = 3, // UConvStage convstg.dbf
    kOrgDue = 4,    // UOrgDue    OrgDue.dbf
    kPacks = 5,     // UPacks     Packs.DBF
    kPayChg = 6,    // UPayChg    PayCharges.dbf
  };
  static constexpr int kKindCount = 7;
  static QString CounterField(int kind);
  static QString CountedFile(int kind);

  // The organisation folder whose DBSet.dbf is used, trailing "/".
  void SetFolder(const QString& orgFolder);
  const QString& Folder() const { return folder_; }
  QString FilePath() const;

  // How long to wait for the lock of DBSet.dbf.
  void SetLockWait(int ms) { lockWaitMs_ = ms; }
  // Where a failed structure conversion of DBSet.dbf is reported; may be null.
  void SetUserIo(TUserIo* io) { io_ = io; }

  // The next key of a kind. False when no key could be had (the file is
  // locked by someone else, or a table could not be read).
  bool GenerateKey(int kind, qint64& key);
  // Raises every counter to one more than the largest key of its table;
  // a counter is never lowered. False, with nothing written, when a table
  // could not be read or the file could not be locked.
  bool RefreshCounters();

  // The Version text of DBSet.dbf; empty when the file is missing or
  // cannot be read.
  QString ReadVersion();
  // Creates DBSet.dbf when missing; writes the version (and LastAccess)
  // when the stored one differs, case aside.
  bool StampVersion(const QString& version);

  // The year and number of the last pack handed out.
  bool ReadPackPair(int& year, int& number);
  // Writes them, with LastAccess, when they differ from the stored pair.
  bool WritePackPair(int year, int number);

  // The counter as stored; -1 when the file cannot be read. For tests and
  // the maintenance report.
  qint64 StoredCounter(int kind);

  // Keeps DBSet.dbf open (never locked) between keys while on: a load or
  // an import takes a key for every row, and opening the table for each
  // was a good part of its time. Each key still locks the file and reads
  // the record afresh, so other copies stay safe; a file that another
  // copy replaced is opened again. Off closes it.
  void KeepOpen(bool on);
  bool KeptOpen() const { return held_ != nullptr; }
  // Closes the kept table (when the database is closed); the next key
  // opens it again.
  void CloseKept();

  // The last error, for the report of the command-line tool.
  const QString& LastError() const { return lastError_; }

  // "Now" as stored in LastAccess: days since 30.12.1899, time as fraction.
  static double ToDayCount(const QDateTime& t);

private:
  class TSession;
  friend class TSession;
  bool EnsureFile();
  bool Convert(const QString& path);
  bool LargestKey(int kind, qint64& largest);
  bool RaiseCounters(Dbf::TDbfTable& t);
  void Touch(Dbf::TDbfTable& t);
  void Fail(const QString& text);
  bool WriteLocked(const std::function<bool(Dbf::TDbfTable&)>& change);

  std::unique_ptr<Dbf::TDbfTable> held_;  // while KeepOpen is on
  QString folder_;
  double lastWrite_ = -1;  // LastAccess as this copy last wrote it
  int lockWaitMs_ = 3000;
  TUserIo* io_ = nullptr;
  QString lastError_;
};

#pragma once
// The database menu's maintenance of the current organisation: rebuilding
// the indexes, removing deleted records, and archiving the organisation
// folder to zip and restoring it. The auto-correction lives beside it.
// Messages go through the data module's TUserIo; the windows and the
// command line only ask their questions and call these.
#include <QDateTime>
#include <QString>
#include <functional>

class TDataBox;

// The steps of a restore, for tests that make one of them fail.
enum class TRestoreStep { Read, Unpack, Verify, SaveReplaced, Close, MoveOld, MoveNew, Reopen, Count };

class TDbMaintenance {
public:
  explicit TDbMaintenance(TDataBox& box) : box_(box) {}

  // "Переиндексация": every open table reopened exclusively and its
  // indexes rebuilt. Stops at the first table another program holds
  // (message naming it) and leaves the others as they were. True when all
  // were rebuilt.
  bool Reindex();
  // "Очистка удаленных записей": the same with a physical pack.
  bool PackTables();

  // The folder archives of the current organisation go to: the setting
  // BackupPath + the organisation's WDIR. Empty when WDIR is unusable.
  QString ArchiveFolder() const;
  // The archive's name for a moment: ddMMhhmm.zip.
  static QString ArchiveName(const QDateTime& when);
  // The same name when no file of the folder has it yet; otherwise the
  // first free of ddMMhhmm_2.zip, ddMMhhmm_3.zip …: an archive is never
  // overwritten, not even by a second one within the same minute.
  static QString FreeArchiveName(const QString& folder, const QDateTime& when);
  // The question asked before archiving into folder/name.
  QString ArchiveQuestion(const QString& folder, const QString& name) const;
  // "Архивация базы данных" without the question: zips every .dbf and .dbt
  // file of the organisation folder, stored relative to the base folder.
  // Empty on failure (after the message), else the archive's path. When a
  // file of that name exists, the next free name is taken instead.
  QString Archive(const QString& folder, const QString& name);

  // "Восстановление из архива" without the questions. Only the tables of
  // the organisation folder (and their memo files) are taken from the
  // archive; every one of them must be there and whole (its records and
  // memo blocks all in the file), and each must open, before anything is
  // replaced. The tables being replaced are archived first. Then they are
  // swapped file by file: the folder itself, its permissions, its "OLD"
  // folder and every file restore does not replace stay as they were. Any
  // failure leaves the database exactly as it was; a run killed half-way
  // is put back by the next opening (TRunLeftovers).
  bool Restore(const QString& archive);

  // Is the file (a bare name) one restore takes: a table of the
  // organisation folder, the key counter, or the memo file of either?
  static bool RestoreTakes(const QString& fileName);

  // Test seam: called before each restore step; returning true makes the
  // step fail.
  std::function<bool(TRestoreStep)> failAt;

private:
  bool RunOverTables(bool pack);
  QString WriteArchive(const QString& folder, const QString& name);
  bool Fails(TRestoreStep step) const { return failAt && failAt(step); }
  TDataBox& box_;
};

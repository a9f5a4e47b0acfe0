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
enum class TRestoreStep { Read, Unpack, Verify, Close, MoveOld, MoveNew, Reopen, Count };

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
  // The question asked before archiving into folder/name.
  QString ArchiveQuestion(const QString& folder, const QString& name) const;
  // "Архивация базы данных" without the question: zips every .dbf and .dbt
  // file of the organisation folder, stored relative to the base folder.
  // Empty on failure (after the message), else the archive's path.
  QString Archive(const QString& folder, const QString& name);

  // "Восстановление из архива" without the questions. The archive is
  // checked, unpacked beside the database, every table opened and the key
  // counter read; only then is the organisation folder swapped for it. The
  // replaced folder is removed only once the database has reopened on the
  // restored one; any failure leaves the database exactly as it was.
  bool Restore(const QString& archive);

  // Test seam: called before each restore step; returning true makes the
  // step fail.
  std::function<bool(TRestoreStep)> failAt;

private:
  bool RunOverTables(bool pack);
  bool Fails(TRestoreStep step) const { return failAt && failAt(step); }
  TDataBox& box_;
};

#pragma once
// What a killed run leaves behind, finished or removed at the next
// opening of the database:
//  - a restore's folder of replaced tables (".kvaris-replaced-…" beside
//    the organisation folders): when the swap had finished it goes; when
//    not, its tables go back where they came from and what the restore had
//    put in their place is removed, so the organisation is as it was;
//  - a restore's unpacked archive (".kvaris-restore-…"): a copy, removed;
//  - an archive that was being written ("ddMMhhmm.zip.XXXXXX" in the
//    archive folder): removed.
#include <QString>
#include <QStringList>

class TRunLeftovers {
public:
  static constexpr const char* kReplacedPrefix = ".kvaris-replaced-";
  static constexpr const char* kUnpackedPrefix = ".kvaris-restore-";

  // The notes a restore keeps in its folder of replaced tables: where the
  // tables came from and which files the restore puts there (first line:
  // the folder, then one name a line); that every old table has left; and
  // that the new ones are all in place.
  static constexpr const char* kPlanFile = "RESTORE.PLAN";
  static constexpr const char* kMovedFile = "RESTORE.MOVED";
  static constexpr const char* kDoneFile = "RESTORE.DONE";

  // Cleans the base folder and the archive folder (may be empty). Returns
  // one line per thing finished or removed (full paths).
  static QStringList Clean(const QString& baseFolder, const QString& archiveFolder);

  // Undoes a restore's swap from its folder of replaced tables: removes the
  // files the plan put into the organisation folder (once the old ones had
  // all left) and moves the old ones back. True when everything went back.
  static bool PutBack(const QString& replacedFolder);

  // A folder of a run of this process that is still going: Clean passes
  // it over (a restore reopens the database before it ends).
  static void SetInUse(const QString& folder, bool inUse);

  // Writes one of the notes above into folder (with the text); false on failure.
  static bool WriteNote(const QString& folder, const char* name, const QString& text = QString());
};

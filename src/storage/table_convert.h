#pragma once
// Bringing a table file to its definition without losing rows: the old file
// is moved aside under "$" + its name, a new one is created from the
// definition and the rows are copied by field name.
#include <QString>

#include "storage/schema.h"

class TUserIo;

class TTableConvert {
public:
  // True when the file's fields match the definition: names (case aside),
  // types, widths and decimals, in order.
  static bool SameStructure(const QString& path, const TTableDef& def);

  // Copies every row of source (physical order) into target by field name.
  // A UNIQNUM / UNIQLEV1 shift of -1 means none; a target row whose
  // InfoYear is empty gets year. False when a row could not be copied
  // (that row is cancelled).
  static bool CopyRows(const QString& source, const QString& target, int year, qint64 levShift = -1,
                       qint64 numShift = -1);

  // Moves folder/file aside as "$" + file, creates it anew and copies the
  // rows. On failure shows the message and puts the old file back. The
  // moved file is left in the folder.
  static bool ConvertTable(const QString& folder, const TTableDef& def, TUserIo* io);

  // Brings every organisation table of the folder to its definition:
  // drops its index file, creates a missing table, converts one of another
  // structure. False when a table could not be created.
  static bool ConvertFolder(const QString& orgFolder, TUserIo* io);
};

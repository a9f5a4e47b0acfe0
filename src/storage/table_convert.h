#pragma once
// Bringing a table file to its definition without losing rows: the old file
// is moved aside under "$" + its name, a new one is created and the rows are
// copied by field name.
//
// A conversion never loses a value: a field of the file that is wider than
// the definition keeps its width, a field the definition does not know is
// kept while any row holds a value in it, and every copied value is read
// back; a value that did not survive fails the conversion, which then puts
// the old file back. A backup never replaces an earlier one.
#include <QString>
#include <QStringList>

#include "storage/schema.h"

class TUserIo;

class TTableConvert {
public:
  // True when the file's fields match the definition exactly: names (case
  // aside), types, widths and decimals, in order.
  static bool SameStructure(const QString& path, const TTableDef& def);
  // True when the file lacks a field of the definition, or has one of
  // another type or too narrow for it. Wider fields, fields in another
  // order and fields of a newer program need no conversion. False when the
  // file cannot be read (opening it reports that).
  static bool NeedsConversion(const QString& path, const TTableDef& def);
  // The fields a conversion of the file creates: the definition's, each as
  // wide as the file has it when wider, then the file's own other fields
  // that hold a value in any row.
  static Dbf::TFieldList TargetFields(const QString& path, const TTableDef& def);

  // Copies every row of source (physical order) into target by field name.
  // A UNIQNUM / UNIQLEV1 shift of -1 means none; a target row whose
  // InfoYear is empty gets year. False when a row could not be copied or a
  // value does not read back as it was (that row is cancelled); why then
  // names the source table, its record and field, and the value.
  static bool CopyRows(const QString& source, const QString& target, int year, qint64 levShift = -1,
                       qint64 numShift = -1, QString* why = nullptr);

  // The name the old file is moved to: "$" + file, or, when a backup of
  // that name (or its memo) is there already, "$2_" + file, "$3_" + file …
  static QString BackupName(const QString& folder, const QString& fileName);

  // Moves folder/file aside, creates it anew with TargetFields and copies
  // the rows. On failure shows the message and puts the old file (and its
  // memo) back. The moved files are left in the folder.
  static bool ConvertTable(const QString& folder, const TTableDef& def, TUserIo* io);

  // Brings every organisation table of the folder to its definition:
  // drops its index file, creates a missing table, converts one that needs
  // it; then takes in the year sub-folders of an early layout and rebuilds
  // the pack register. False when a table could not be created, a year
  // could not be taken in or the register not rebuilt (after the message).
  // converted gets the path of every table converted, yearsMoved that of
  // every year folder taken in (as it was before it moved).
  static bool ConvertFolder(const QString& orgFolder, TUserIo* io, QStringList* converted = nullptr,
                            QStringList* yearsMoved = nullptr);

  // Copies every table of the year sub-folder (orgFolder + year) into the
  // organisation's tables, each row with its year, then moves the
  // sub-folder to orgFolder + "OLD/" + year.
  static bool ConsolidateYear(const QString& orgFolder, int year, TUserIo* io);
};

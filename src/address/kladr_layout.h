#pragma once
// The files of the address classifier as they are published: their field
// lists, the fields we need from each, the index tags the reader relies
// on, and how a classifier code breaks into the parts of the levels.
#include <QString>
#include <QStringList>

#include "platform/dbf/dbf_defs.h"

// Levels as the address fields number them: region 0 .. street 4.
// socrbase.dbf numbers the same levels 1 .. 5.
enum class TKladrLevel { Region = 0, District = 1, City = 2, Settlement = 3, Street = 4 };

inline constexpr int kKladrLevels = 5;

struct TKladrFile {
  const char* fileName;          // as published
  Dbf::TFieldList fields;        // the published layout (for writing fixtures)
  QStringList required;          // what the reader needs
  Dbf::TTagList tags;            // created when missing
};

class TKladrLayout {
public:
  static const TKladrFile& Kladr();
  static const TKladrFile& Street();
  static const TKladrFile& Doma();
  static const TKladrFile& Socr();

  // Width of the code part of a level (2, 3, 3, 3, 4) and where it starts
  // in a code (0-based: 0, 2, 5, 8, 11).
  static int PartWidth(TKladrLevel level);
  static int PartStart(TKladrLevel level);
  // Length of the code prefix that names an object of the level up to
  // and including its own part: 2, 5, 8, 11, 15.
  static int PrefixLength(TKladrLevel level);
  // The level a Kladr.dbf code (first 11 characters) names, from the
  // zeros in its later parts; a code of 15 or more characters with a
  // street part is a street. False for a code that names nothing
  // (all zeros, too short, not digits).
  static bool LevelOfCode(const QString& code, TKladrLevel* level);
  // The code of an object given by the digits of its code up to its own
  // level ("57" a region, "57001" a district, "57001001" a city): padded
  // with zeros to the 11 characters of Kladr.dbf. Other texts unchanged.
  static QString CodeOfPrefix(const QString& prefix);
  // The code of the object of `level` above (or at) `code`, padded with
  // zeros to 11 characters (15 for a street).
  static QString AncestorCode(const QString& code, TKladrLevel level);
  // The name of the level for messages and the command line.
  static QString LevelName(TKladrLevel level);
  // "1".."5", "region", "регион" … -> level.
  static bool ParseLevel(const QString& text, TKladrLevel* level);
};

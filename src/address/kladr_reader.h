#pragma once
// TKLADR: a reader of the address classifier files in one folder
// (Kladr.dbf, street.dbf, socrbase.dbf and, when usable, doma.dbf).
//
// Opening checks the files, decides each file's code page from a sample
// of its names, creates the missing index tags (the file opened
// exclusively, the only change the reader ever makes to the folder) and
// opens every file shared and read-only.
//
// Every look-up goes through the name and code tags with the typed text
// as a key, or through a callback filter: typed text is never put into an
// xBase expression, so quotes, ".OR." and brackets in a name are data.
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "address/kladr_layout.h"

namespace Dbf {
class TDbfTable;
}

// One object of the classifier: a region … settlement of Kladr.dbf or a
// street of street.dbf.
struct TKladrObject {
  TKladrLevel level = TKladrLevel::Region;
  QString code;    // as stored, trimmed (13 or 17 characters in the published files)
  QString name;    // trimmed
  QString socr;    // type abbreviation, trimmed
  QString index;   // postal index, trimmed; may be empty
  int status = 0;  // Kladr.dbf STATUS (0 for streets)

  QString Part(TKladrLevel l) const { return code.mid(TKladrLayout::PartStart(l), TKladrLayout::PartWidth(l)); }
  bool operator==(const TKladrObject&) const = default;
};

// A house record of doma.dbf: the house ranges of part of a street.
struct TKladrHouse {
  QString code, name, korp, index;
};

// The known code parts of an address, region .. street. An empty part is
// not known; a part of zeros is known to be absent (a city directly
// under its region has district "000").
struct TKladrParts {
  std::array<QString, kKladrLevels> part;

  QString& operator[](TKladrLevel l) { return part[int(l)]; }
  const QString& operator[](TKladrLevel l) const { return part[int(l)]; }
  // Known and not zeros: the level names an object.
  bool Resolved(TKladrLevel l) const;
  // The parts of an object's code up to and including its level.
  static TKladrParts Of(const TKladrObject& o);
  // The parts of a code up to and including the level the code names.
  static TKladrParts OfCode(const QString& code);
};

// One entry of the postal-index list.
struct TKladrIndexEntry {
  QString index;  // 6 characters
  QString name;   // at most 60 characters
  bool operator==(const TKladrIndexEntry&) const = default;
};

class TKLADR {
public:
  TKLADR();
  ~TKLADR();
  TKLADR(const TKLADR&) = delete;
  TKLADR& operator=(const TKLADR&) = delete;

  // Opens the classifier in folder. socrbase.dbf that is not in folder is
  // taken from fallbackFolder when given (the codes folder). False when a
  // required file is missing, empty, damaged or lacks a field, or when its
  // tags cannot be created; LastError() then says which.
  bool Open(const QString& folder, const QString& fallbackFolder = QString());
  void Close();
  bool IsOpen() const;
  bool HasHouses() const;  // doma.dbf usable
  const QString& LastError() const;
  // "Kladr.dbf: Code, Index, …" per file whose tags this opening created.
  const QStringList& TagsCreated() const;
  // Was the file read as DOS text (cp866)? index: 0 Kladr, 1 street, 2 doma, 3 socrbase.
  bool DosText(int file) const;
  // Width of CODE in Kladr.dbf, street.dbf and the house code (doma.dbf, or
  // the street width without houses).
  int CodeWidth(int file) const;

  // ------------------------------------------------------------ look-ups

  // Objects of a level whose name starts with prefix (case, and Е against
  // Ё, aside; an
  // empty prefix lists all), within the known parts above the level
  // (unknown parts are not restricted), in name order; at most limit.
  std::vector<TKladrObject> Find(TKladrLevel level, const QString& prefix, const TKladrParts& within = {},
                                 int limit = 100) const;
  // Objects of a level whose name equals name (case, and Е against Ё,
  // aside; the spelling typed first), within the
  // known parts, in the order of the level's name tag.
  std::vector<TKladrObject> FindExact(TKladrLevel level, const QString& name, const TKladrParts& within = {}) const;
  // The object of a code (11 or more characters of Kladr.dbf, 15 or more
  // of street.dbf).
  std::optional<TKladrObject> ByCode(const QString& code) const;
  // Objects and streets with this postal index (and the streets of the
  // houses that have it), at most limit.
  std::vector<TKladrObject> ByIndex(const QString& index, int limit = 1000) const;
  // The objects above a code and the code's own, region first.
  std::vector<TKladrObject> ParentChain(const QString& code) const;
  // The houses of a street (15-character street code).
  std::vector<TKladrHouse> Houses(const QString& streetCode) const;
  // Abbreviations of a level: SCNAME and SOCRNAME in SCNAME order.
  std::vector<std::pair<QString, QString>> Abbreviations(TKladrLevel level) const;

  // The postal-index list of an address: from the street and its houses
  // when the street is resolved, else from every object below the city or
  // settlement and their streets and houses. Sorted by index, then name;
  // one entry per index, or per index and name with displayNames.
  std::vector<TKladrIndexEntry> IndexList(const TKladrParts& address, bool displayNames) const;

private:
  // Find and FindExact for one spelling of the name; the public ones try
  // every spelling with Е and Ё exchanged.
  std::vector<TKladrObject> FindSpelling(TKladrLevel level, const QString& prefix, const TKladrParts& within,
                                         int limit) const;
  std::vector<TKladrObject> FindExactSpelling(TKladrLevel level, const QString& name, const TKladrParts& within) const;

  struct TImpl;
  std::unique_ptr<TImpl> d_;
};

#pragma once
// Folder and file-name rules of the database: how stored folder values
// become real paths, where an organisation's folder may lie, the name of a
// new organisation's folder, and files found without regard to case
// (databases are copied between systems that spell names differently).
//
// In memory every folder is a path with "/" separators and a trailing "/".
// In KVARIS.INI and in WDIR a folder is written with "\" separators and a
// trailing "\", as every installation of the program reads them.
#include <QString>
#include <QStringList>
#include <optional>

class TFolderRules {
public:
  // A folder value as read from the settings: trimmed, "\" taken for "/",
  // given a trailing "/". An empty value stays empty.
  static QString WithSlash(const QString& folder);
  // A folder as written to the settings: "/" written as "\".
  static QString ToStored(const QString& folder);
  // Case-insensitive comparison of two folders, trailing separator ignored.
  static bool SameFolder(const QString& a, const QString& b);

  // The path of an existing file in folder whose name equals name without
  // regard to case (the exact spelling wins); empty when there is none.
  static QString FindFile(const QString& folder, const QString& name);
  static bool FileExists(const QString& folder, const QString& name) { return !FindFile(folder, name).isEmpty(); }
  // The path a file of that name has in folder: the existing spelling when
  // there is one, else the name as given.
  static QString FilePath(const QString& folder, const QString& name);

  // The organisation folder named by a WDIR value: base folder + WDIR.
  // A value that is empty, absolute (a leading "\" or "/", a drive letter),
  // or that leads out of the base folder or onto the base folder itself is
  // refused: the result is empty, and such a value is never used as a path.
  static std::optional<QString> ResolveWDir(const QString& baseFolder, const QString& wdir);

  // The start-up's rule for which organisation a remembered folder names:
  // WDIR (given a trailing "\") equals, case aside, as many characters at
  // the end of the folder path (written with "\" and a trailing "\"). So
  // a database moved to another base folder still finds its organisation.
  static bool WDirEndsFolder(const QString& folder, const QString& wdir);

  // Does path lie strictly below baseFolder? Both are taken as they are on
  // disk (symbolic links followed) where they exist, so a link out of the
  // base folder is outside it.
  static bool Inside(const QString& baseFolder, const QString& path);

  // The number of a WDIR value: what follows its first three characters,
  // backslashes removed and blanks trimmed; nullopt when that is not a
  // whole number.
  static std::optional<qint64> WDirNumber(const QString& wdir);
  // "Org" + one more than the largest number among the WDIR values (never
  // below 1) + "\"; "Org1\" when none is numbered.
  static QString NewOrgFolderName(const QStringList& wdirs);

  // The address classifier is usable when Kladr.dbf and street.dbf are in
  // its folder and socrbase.dbf is there or in the codes folder.
  static bool KladrFilesPresent(const QString& kladrFolder, const QString& codesFolder);

  // Can files be created in folder? A folder that does not exist counts as
  // writable when its nearest existing parent is.
  static bool Writable(const QString& folder);
  // The user's own data folder for this program, with trailing "/".
  static QString UserDataFolder();
};

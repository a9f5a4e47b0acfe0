/*
 * Turns stored folder values into usable paths and back, and answers questions about folders on
 * disk. WithSlash is the normaliser the other functions build on, and comparisons go through
 * upper-cased text. ResolveWDir keeps a WDIR below its base by cleaning the joined text, while
 * Inside does the same on disk with links resolved. The remaining functions look up files without
 * regard to case, test writability and the classifier's files, and name a new organisation folder
 * from the numbers of the existing WDIR values.
 */
#include "storage/folder_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "platform/text.h"

QString TFolderRules::WithSlash(const QString& folder) {
  QString f = folder.trimmed();
  if (f.isEmpty()) return f;
  f.replace('\\', '/');
  if (!f.endsWith('/')) f += '/';
  return f;
}

QString TFolderRules::ToStored(const QString& folder) {
  QString f = folder;
  f.replace('/', '\\');
  return f;
}

bool TFolderRules::SameFolder(const QString& a, const QString& b) {
  return Text::Upper(WithSlash(a)) == Text::Upper(WithSlash(b));
}

QString TFolderRules::FindFile(const QString& folder, const QString& name) {
  const QString dir = WithSlash(folder);
  // The exact spelling is tried first, so the directory listing is read only when that spelling is
  // missing.
  if (QFileInfo(dir + name).isFile()) return dir + name;
  const QString upper = Text::Upper(name);
  const QStringList all = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& f : all)
    if (Text::Upper(f) == upper) return dir + f;
  return {};
}

QString TFolderRules::FilePath(const QString& folder, const QString& name) {
  const QString found = FindFile(folder, name);
  return found.isEmpty() ? WithSlash(folder) + name : found;
}

std::optional<QString> TFolderRules::ResolveWDir(const QString& baseFolder, const QString& wdir) {
  QString w = wdir.trimmed();
  if (w.isEmpty()) return std::nullopt;
  w.replace('\\', '/');
  if (w.startsWith('/')) return std::nullopt;
  if (w.size() >= 2 && w[1] == ':') return std::nullopt;  // a drive letter
  const QString base = QDir::cleanPath(QDir(WithSlash(baseFolder)).absolutePath());
  const QString full = QDir::cleanPath(base + '/' + w);
  // Worked example: with base "/data", the WDIR "../x" cleans to "/x" and fails the prefix test.
  // The WDIR "." cleans to "/data" itself and fails the size test.
  if (!full.startsWith(base + '/') || full.size() <= base.size() + 1) return std::nullopt;
  return full + '/';
}

bool TFolderRules::WDirEndsFolder(const QString& folder, const QString& wdir) {
  const QString w = Text::Upper(ToStored(WithSlash(wdir)));
  const QString f = Text::Upper(ToStored(WithSlash(folder)));
  // Worked example: folder "D:/Base/Org3/" and WDIR "org3" become "D:\BASE\ORG3\" and "ORG3\", so
  // the test holds. An empty WDIR stays empty after WithSlash and is refused.
  return !w.isEmpty() && w.size() <= f.size() && f.endsWith(w);
}

namespace {
// The path as on disk: links resolved for the part that exists, the rest
// cleaned and appended.
QString RealPath(const QString& path) {
  QString p = QDir::cleanPath(QDir(path).absolutePath());
  QString rest;
  // Climbs to the nearest existing ancestor and collects the missing tail in rest.
  // canonicalFilePath gives an empty result for a path that does not exist, so only the existing
  // part can be resolved.
  while (!p.isEmpty() && !QFileInfo::exists(p)) {
    const int slash = p.lastIndexOf('/');
    if (slash < 0) break;
    rest.prepend(p.mid(slash));
    p.truncate(slash);
  }
  const QString real = p.isEmpty() ? QStringLiteral("/") : QFileInfo(p).canonicalFilePath();
  // If resolving still yields nothing, the cleaned path is used unchanged.
  return QDir::cleanPath((real.isEmpty() ? p : real) + rest);
}
}  // namespace

bool TFolderRules::Inside(const QString& baseFolder, const QString& path) {
  if (baseFolder.trimmed().isEmpty() || path.trimmed().isEmpty()) return false;
  const QString base = RealPath(WithSlash(baseFolder));
  const QString p = RealPath(WithSlash(path));
  // A root base is compared as "/" so that the prefix does not become "//". The size test refuses
  // a path that equals the base.
  return p.startsWith(base == "/" ? base : base + '/') && p.size() > base.size() + 1;
}

std::optional<qint64> TFolderRules::WDirNumber(const QString& wdir) {
  // Worked example: "Org12\" gives "12\" after the first three characters, then "12", then 12.
  // "Org" alone leaves an empty text, which does not parse, so the result is nullopt.
  QString rest = wdir.mid(3);
  rest.remove('\\');
  rest = rest.trimmed();
  bool ok = false;
  const qint64 n = rest.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

QString TFolderRules::NewOrgFolderName(const QStringList& wdirs) {
  // Starting at 0 means zero or negative numbers never give a name below "Org1\".
  qint64 largest = 0;
  for (const QString& w : wdirs)
    if (const auto n = WDirNumber(w); n && *n > largest) largest = *n;
  return QStringLiteral("Org%1\\").arg(largest + 1);
}

bool TFolderRules::KladrFilesPresent(const QString& kladrFolder, const QString& codesFolder) {
  if (kladrFolder.trimmed().isEmpty()) return false;
  return FileExists(kladrFolder, "Kladr.dbf") && FileExists(kladrFolder, "street.dbf") &&
         (FileExists(kladrFolder, "socrbase.dbf") ||
          (!codesFolder.trimmed().isEmpty() && FileExists(codesFolder, "socrbase.dbf")));
}

bool TFolderRules::Writable(const QString& folder) {
  if (folder.trimmed().isEmpty()) return false;
  QString p = QDir::cleanPath(QDir(WithSlash(folder)).absolutePath());
  // Walks up to the nearest existing directory. When no separator is left past the first
  // character, the root "/" is probed instead.
  while (!QFileInfo(p).isDir()) {
    const int slash = p.lastIndexOf('/');
    if (slash <= 0) {
      p = QStringLiteral("/");
      break;
    }
    p.truncate(slash);
  }
  // Permission bits do not tell the whole story (read-only mounts, ACLs):
  // try to create a file.
  QTemporaryFile probe(p + "/.kvaris_probe_XXXXXX");
  // The probe is a real file that the QTemporaryFile removes again when it goes out of scope.
  return probe.open();
}

QString TFolderRules::UserDataFolder() {
  QString d = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // Used when Qt reports no application data location.
  if (d.isEmpty()) d = QDir::homePath() + "/.kvaris";
  return WithSlash(d);
}

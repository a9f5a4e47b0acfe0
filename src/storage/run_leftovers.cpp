/*
 * Clean handles the base folder's hidden run folders by prefix. Unpacked restore copies are
 * deleted. Folders of replaced tables are finished through their notes: DONE means removable, PLAN
 * means PutBack first, and neither means the older whole-folder layout. They are removed only once
 * finished. Temporary archive files are deleted as well. Folders registered through SetInUse in
 * this process are skipped by both folder loops. WriteNote syncs each note to disk so that a later
 * Clean can rely on it after a kill.
 */
#include "storage/run_leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <unistd.h>

#include "storage/folder_rules.h"

namespace {

bool HasNote(const QString& folder, const char* name) {
  return QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(name)));
}

bool IsNote(const QString& name) {
  for (const char* n : {TRunLeftovers::kPlanFile, TRunLeftovers::kMovedFile, TRunLeftovers::kDoneFile})
    if (name == QLatin1String(n)) return true;
  return false;
}

// One set for the process. Paths pass through QDir::cleanPath on insert, remove and lookup, so
// "a/b/" and "a/b" are the same entry.
QSet<QString>& InUse() {
  static QSet<QString> inUse;
  return inUse;
}

}  // namespace

void TRunLeftovers::SetInUse(const QString& folder, bool inUse) {
  if (inUse) InUse().insert(QDir::cleanPath(folder));
  else InUse().remove(QDir::cleanPath(folder));
}

bool TRunLeftovers::WriteNote(const QString& folder, const char* name, const QString& text) {
  QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
  // Truncate makes a rewritten note hold only the new text.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = text.toUtf8();
  if (f.write(bytes) != bytes.size()) return false;
  // True only once all bytes are written, flushed and fsync'd. A note still in buffers could be
  // lost on a kill and leave a state the next Clean misreads.
  return f.flush() && f.handle() >= 0 && ::fsync(f.handle()) == 0;
}

bool TRunLeftovers::PutBack(const QString& replacedFolder) {
  QFile plan(QDir(replacedFolder).filePath(QString::fromLatin1(kPlanFile)));
  if (!plan.open(QIODevice::ReadOnly)) return false;
  // The first line is the origin folder and the rest are file names. SkipEmptyParts drops blank
  // lines and the trailing newline, so "Org2\nA.dbf\nB.dbf\n" gives origin Org2 and names A.dbf
  // and B.dbf.
  QStringList lines = QString::fromUtf8(plan.readAll()).split('\n', Qt::SkipEmptyParts);
  plan.close();
  if (lines.isEmpty()) return false;
  // With the slash, origin + fileName below forms the target path.
  const QString origin = TFolderRules::WithSlash(lines.takeFirst());
  if (!QFileInfo(origin).isDir()) return false;
  bool ok = true;
  // Before every old table had left, nothing new was put in yet: a file
  // of a planned name in the folder is then still an old one.
  if (HasNote(replacedFolder, kMovedFile)) {
    // A failed removal is recorded but the loop goes on, so as much as possible is put back.
    for (const QString& name : lines) {
      const QString there = TFolderRules::FindFile(origin, name);
      if (!there.isEmpty() && !QFile::remove(there)) ok = false;
    }
  }
  // Every file except the three notes moves back to the origin, replacing any file of that name
  // there. A failed remove or rename makes the result false, and Clean then keeps the folder for a
  // later opening.
  for (const QFileInfo& f : QDir(replacedFolder).entryInfoList(QDir::Files | QDir::Hidden)) {
    if (IsNote(f.fileName())) continue;
    const QString there = TFolderRules::FindFile(origin, f.fileName());
    if (!there.isEmpty() && !QFile::remove(there)) ok = false;
    if (!QFile::rename(f.absoluteFilePath(), origin + f.fileName())) ok = false;
  }
  return ok;
}

QStringList TRunLeftovers::Clean(const QString& baseFolder, const QString& archiveFolder) {
  QStringList done;
  const QDir base(baseFolder);
  // NoSymLinks keeps a link with this prefix from being followed and removed through. Only folders
  // actually removed are reported.
  for (const QFileInfo& f : base.entryInfoList({QString::fromLatin1(kUnpackedPrefix) + "*"},
                                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
    if (InUse().contains(QDir::cleanPath(f.absoluteFilePath()))) continue;
    if (QDir(f.absoluteFilePath()).removeRecursively()) done << f.absoluteFilePath();
  }
  for (const QFileInfo& f : base.entryInfoList({QString::fromLatin1(kReplacedPrefix) + "*"},
                                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
    const QString dir = f.absoluteFilePath();
    if (InUse().contains(QDir::cleanPath(dir))) continue;
    // A DONE note wins: the folder is removed without putting anything back.
    bool finished = HasNote(dir, kDoneFile);
    if (!finished && HasNote(dir, kPlanFile)) {
      finished = PutBack(dir);
    } else if (!finished) {
      // An older restore kept the whole organisation folder here: when
      // the folder is missing from its place it goes back, otherwise the
      // restore had finished.
      finished = true;
      for (const QFileInfo& sub : QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString place = base.filePath(sub.fileName());
        // A failed rename leaves finished false, so the folder survives for the next opening.
        if (!QFileInfo::exists(place) && !QDir().rename(sub.absoluteFilePath(), place)) finished = false;
      }
    }
    // Never removed unless what it held is back in place or no longer needed.
    if (finished && QDir(dir).removeRecursively()) done << dir;
  }
  if (!archiveFolder.isEmpty()) {
    // The pattern matches a name ending in ".zip." plus six letters or digits, such as
    // "01021530.zip.a1B2c3". A finished ".zip" does not match.
    static const QRegularExpression temp(QStringLiteral("\\.zip\\.[A-Za-z0-9]{6}$"), QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo& f : QDir(archiveFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
      if (temp.match(f.fileName()).hasMatch() && QFile::remove(f.absoluteFilePath())) done << f.absoluteFilePath();
  }
  return done;
}

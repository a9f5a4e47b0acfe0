// libFuzzer target: reading a database archive. Whatever the bytes, the
// reader either refuses them or lists entries that are safe to unpack, and
// unpacking stops at the declared sizes.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdlib>
#include <unistd.h>

#include "platform/error.h"
#include "platform/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString dir = QStringLiteral("/tmp/kvaris-fuzz-zip-%1/").arg(getpid());
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  TZipReader zip;
  try {
    zip.OpenBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  } catch (const TKvError&) {
    return 0;
  }
  for (int i = 0; i < int(zip.Entries().size()); ++i) {
    const TZipReader::TEntry& e = zip.Entries()[size_t(i)];
    // What the reader lets through must be a safe relative name.
    if (!TZipReader::NameProblem(e.name).isEmpty() || e.name.contains('\\') || e.size < 0 ||
        e.size > TZipReader::kMaxEntryBytes)
      std::abort();
    if (e.folder || e.size > (1 << 20)) continue;
    try {
      zip.Extract(i, dir + QString::number(i));
      if (QFileInfo(dir + QString::number(i)).size() != e.size) std::abort();
    } catch (const TKvError&) {
      if (QFileInfo::exists(dir + QString::number(i))) std::abort();  // a failed entry leaves nothing
    }
  }
  return 0;
}

// libFuzzer target: a foreign table as an import meets it. The bytes are
// the whole .dbf file; it is checked whole (header against file size) and,
// when the check passes, opened read only and walked as the import does.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <unistd.h>

#include "import/foreign_table_check.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString dir = QStringLiteral("/tmp/kvaris-fuzz-foreign-%1").arg(getpid());
  static const bool made = QDir().mkpath(dir);
  (void)made;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString path = dir + QStringLiteral("/Spisok.dbf");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(bytes);
  }
  try {
    ForeignTable::CheckWhole(bytes.left(65536), qint64(size), QStringLiteral("Spisok.dbf"));
  } catch (const TKvError&) {
  }
  try {
    ForeignTable::CheckWhole(path);
    Dbf::TDbfTable t;
    t.Open(path, Dbf::TOpenMode::Shared, true);
    t.SetOemTranslation(true);
    int steps = 0;
    for (t.First(); !t.Eof() && steps < 2000; t.Next(), ++steps)
      for (int i = 0; i < t.FieldCount(); ++i) {
        (void)t.GetString(i);
        (void)t.GetFieldValue(i);
      }
  } catch (const TKvError&) {
    // A clear refusal is a correct answer to a bad file.
  }
  return 0;
}

// libFuzzer target: opening tables, reading records, memos and index files.
#include <QString>
#include <unistd.h>

#include "fuzz_dbf_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString dir = QStringLiteral("/tmp/kvaris-fuzz-dbf-%1").arg(getpid());
  DbfFuzz::RunOne(dir, data, size);
  return 0;
}

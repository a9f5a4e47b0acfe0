// libFuzzer target: opening address classifier files and looking them up.
#include <QString>
#include <unistd.h>

#include "fuzz_kladr_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString dir = QStringLiteral("/tmp/kvaris-fuzz-kladr-%1").arg(getpid());
  KladrFuzz::RunOne(dir, data, size);
  return 0;
}

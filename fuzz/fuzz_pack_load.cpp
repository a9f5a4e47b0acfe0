// Loading a pack writes what a foreign file says into the database: any
// bytes, text or XML, must end in a load or a refusal with its message,
// never a crash, and a write failing part-way must undo its document. The
// last byte chooses which table write fails (0: none).
#include <QByteArray>
#include <QCoreApplication>
#include <cstdint>

#include "../tests/support/pack_load_through.h"

namespace {
// Never destroyed at exit: the data module's settings tables are statics
// of their own that may already be gone then.
TPackLoadThrough* base = nullptr;
int runs = 0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int argc = 1;
  static char name[] = "fuzz_pack_load";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  // A fresh database now and then keeps it small.
  if (!base || ++runs % 500 == 0) {
    delete base;
    base = new TPackLoadThrough();
  }
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const int failAt = size > 0 ? data[size - 1] % 24 : 0;
  (void)base->Load(bytes, failAt);
  return 0;
}

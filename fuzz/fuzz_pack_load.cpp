// Loading a pack writes what a foreign file says into the database: any
// bytes, text or XML, must end in a load or a refusal with its message,
// never a crash, and a load that does not succeed leaves every database
// file byte for byte as it was. The last three bytes choose the failure:
// the last one's low bit a full disk (else a failing table write, chosen
// by its other bits, 0: none), the two before it the bytes written before
// the disk is full.
#include <QByteArray>
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
  const int choice = size > 0 ? data[size - 1] : 0;
  const bool fullDisk = choice & 1;
  const qint64 fullAfter = size >= 3 ? (qint64(data[size - 3]) << 8 | data[size - 2]) * 16 : 0;
  const TPackLoadThrough::TFiles before = base->Files();
  const TLoadResult r = base->Load(bytes, fullDisk ? 0 : (choice >> 1) % 24, fullDisk ? fullAfter : -1);
  if (!r.ok) {
    const QString fault = TPackLoadThrough::UndoFault(before, base->Files());
    if (!fault.isEmpty()) {
      std::fprintf(stderr, "not undone: %s\n", qPrintable(fault));
      std::abort();
    }
  }
  return 0;
}

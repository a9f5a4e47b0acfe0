// Pack files come from other programs and from the fund: any bytes must be
// read to an end, with an error code where they make no sense, never a
// crash or a hang. The first byte chooses the reader's options, the rest is
// the file.
#include <QByteArray>
#include <climits>
#include <cstdint>

#include "../tests/support/pack_read_through.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  (void)ReadPackThrough(bytes, data[0], INT_MAX);
  return 0;
}

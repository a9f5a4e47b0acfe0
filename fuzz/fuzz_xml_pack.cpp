// XML packs come from other programs and from the fund: any bytes must be
// read to an end, with an error where they make no sense, never a crash, a
// hang or memory far beyond the input.
#include <QByteArray>
#include <cstdint>

#include "../tests/support/xml_read_through.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  (void)ReadXmlThrough(bytes, 100000);
  return 0;
}

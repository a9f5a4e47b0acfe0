// A template of the user's own is outside input to the XML writer: any
// bytes must either be refused with the template message or give a pack
// file that reads back, never a crash, a hang or memory far beyond the
// input.
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdint>

#include "../tests/support/xml_template_through.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  static QTemporaryDir dir;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  (void)WriteThroughTemplate(bytes, dir.path());
  return 0;
}

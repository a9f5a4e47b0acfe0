// Filter.dat from disk: any bytes either decode to conditions that write
// back to the same record or are refused with TKvError; nothing else.
// The same bytes as text go through the written-conditions parser of the
// command line, whose values must come back unchanged.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/error.h"
#include "workspace/filter_dat.h"
#include "workspace/filter_spec.h"

using namespace Workspace;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  try {
    const TFilterConditions c = TFilterDat::Decode(bytes);
    const TFilterConditions again = TFilterDat::Decode(TFilterDat::Encode(c));
    if (!(again == c)) abort();
  } catch (const TKvError&) {
  }
  try {
    const TFilterConditions c = ParseFilterSpec(QString::fromUtf8(bytes));
    if (!(ParseFilterSpec(FilterSpecText(c)) == c)) abort();
  } catch (const TKvError&) {
  }
  return 0;
}

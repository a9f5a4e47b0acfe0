// The bindings file reader over outside bytes: every line is read, the
// bindings it names are written back and read again.
#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "import/fields_paar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  QList<TBindingLine> lines;
  int error = 0, line = 0;
  BindingsFile::Read(&in, lines, error, line);
  QList<TFieldsPaar> bindings;
  for (const TBindingLine& l : lines) {
    TFieldsPaar p;
    p.source = l.source;
    p.dest = l.dest;
    p.calcName = l.calcName;
    p.count = l.count;
    p.separator = l.separator;
    p.destNames = l.dests;
    bindings << p;
  }
  QByteArray written;
  QBuffer out(&written);
  out.open(QIODevice::WriteOnly);
  BindingsFile::Write(&out, bindings, error);
  out.close();
  QBuffer again(&written);
  again.open(QIODevice::ReadOnly);
  QList<TBindingLine> back;
  BindingsFile::Read(&again, back, error, line);
  return 0;
}

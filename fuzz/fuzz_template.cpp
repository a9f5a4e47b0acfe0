// The import template reader over outside bytes: the template is read,
// written back and read again, and the same bytes are then read as data
// lines of the layout it describes and written out again.
#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "import/template_text_file.h"

namespace {
class TSink : public TTemplateTextFile {
protected:
  bool StoreValue(const QString& name, int type, const TTemplateValue& v, int width) override {
    last_ = v;
    (void)name, (void)type, (void)width;
    return true;
  }
  bool FetchValue(const QString&, int, TTemplateValue& v, int) override {
    v = last_;
    return true;
  }

private:
  TTemplateValue last_;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  TSink t;
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  if (!t.ReadTemplate(&in)) return 0;
  QByteArray written;
  {
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    t.WriteTemplate(&out);
  }
  TSink again;
  QBuffer in2(&written);
  in2.open(QIODevice::ReadOnly);
  again.ReadTemplate(&in2);

  QBuffer lines(&bytes);
  lines.open(QIODevice::ReadOnly);
  QByteArray copy;
  QBuffer out(&copy);
  out.open(QIODevice::WriteOnly);
  if (!t.OpenDevice(&lines, false)) return 0;
  again.OpenDevice(&out, true);
  for (int i = 0; i < 64 && t.ReadLine(); ++i) {
    t.StoreLine();
    again.WriteDataLine();
  }
  t.Close();
  again.Close();
  return 0;
}

// Report templates are files a user may edit: any bytes must load as a
// template or be refused with a message, and a loaded one must prepare
// without a crash or a hang.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/error.h"
#include "platform/report/report_preparer.h"
#include "platform/report/report_template.h"

namespace {
// Values echo the asked name; every data set has a few rows.
class TEchoSource : public TReportSource {
public:
  class TRows : public TReportDataSet {
  public:
    int at = 0;
    int Count() override { return 3; }
    bool First() override { return (at = 0), true; }
    bool Next() override { return ++at < 3; }
  };
  QString Value(const QString& name) override { return name + QString::number(rows.at); }
  TReportDataSet* DataSet(const QString&) override { return &rows; }
  TRows rows;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  try {
    const TReportTemplatePtr t = TReportTemplate::Parse(bytes, QStringLiteral("fuzz.frf"));
    TEchoSource source;
    const TPreparedReport r = ReportPreparer::Prepare(t, source);
    (void)r.Dump();
  } catch (const TKvError&) {
  }
  return 0;
}

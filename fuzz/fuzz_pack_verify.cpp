// The built-in check reads pack files of any origin: any bytes, as a text
// pack or as an XML pack, must be judged to an end with findings, never a
// crash or a hang. Look-ups that refuse some codes and know some payment
// orders walk the code and register checks as a database would.
#include <QByteArray>
#include <cstdint>

#include "packs/verify/pack_verify.h"
#include "packs/verify/verify_pack.h"

namespace {

class TFuzzLookups : public TVerifyLookups {
public:
  QString CategoryFault(const QString& code, int) override { return code.size() % 2 ? QString() : code; }
  QString PeriodFault(const QString& field, const QString& code, qint32 begin, qint32 end) override {
    return (begin ^ end) % 3 == 0 ? QString() : field + code;
  }
  bool DocumentKindKnown(const QString& code) override { return code.size() % 2 == 0; }
  bool CountryKnown(const QString& name) override { return name.size() % 3 != 0; }
  bool CountryCodeKnown(int code) override { return code % 5 != 0; }
  std::optional<qint64> PaymentOrderSum(const QString& number, qint32 date) override {
    if (number.size() % 2) return std::nullopt;
    return qint64(date) * 7;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  TFuzzLookups lookups;
  // The name says which reader takes the bytes; both get every input that
  // could be theirs.
  const bool xml = bytes.left(100).toLower().contains("<?xml");
  const QString name = xml ? QStringLiteral("PFR-700-Y-2005-ORG-087-001-012345-DCK-00001-DPT-000000-DCK-00000.XML")
                           : QStringLiteral("01234500.001");
  const TVerifyReport report = PackVerify::Bytes(bytes, name, &lookups);
  (void)report.ReportLines();
  (void)report.ProtocolLines();
  return 0;
}

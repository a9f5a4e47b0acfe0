#include "exchange/text/pack_file.h"
#include "exchange/xml/format_xml.h"
#include "packs/verify/verify_checks.h"

namespace VerifyChecks {

void FileName(const TVerifyPack& pack, TVerifyNotes& notes) {
  if (pack.fileName.isEmpty() || !pack.rbtd || !pack.pachk) return;
  const QString reg = TVerifyPack::Str(*pack.rbtd, "RegNum").trimmed();
  const qint64 number = TVerifyPack::Int(*pack.pachk, "Number");
  QStringList expected;
  if (!pack.xml) {
    expected << TPackFile::PackFileName(reg, number);
  } else {
    // The year in the name is the year of forming or the reporting year,
    // as the option of forming chose.
    const int formed = int(TVerifyPack::Int(*pack.pachk, "Date") / 10000);
    for (int year : {formed, pack.year})
      if (year > 0 && !expected.contains(TFormatXML::PackFileName(year, reg, number), Qt::CaseInsensitive))
        expected << TFormatXML::PackFileName(year, reg, number);
  }
  if (expected.contains(pack.fileName, Qt::CaseInsensitive)) return;
  notes.Error(nullptr, QStringLiteral("Имя файла %1 не соответствует пачке: ожидается %2")
                           .arg(pack.fileName, expected.join(QStringLiteral(" или "))));
}

}  // namespace VerifyChecks

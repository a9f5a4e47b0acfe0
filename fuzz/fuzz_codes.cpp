// Outside data reaches these functions from imports, loaded packs and
// auto-correction: any bytes must give an answer, never a crash or a hang.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

#include "codes/display_forms.h"
#include "codes/doc_kinds.h"
#include "codes/name_normalizer.h"
#include "codes/number_text.h"
#include "codes/type_codes.h"
#include "platform/text.h"
#include "stage/date_str.h"
#include "stage/stage_calc_periods.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Inputs shorter than 8 bytes skip the date, period and number calls and reach only the text
  // functions below.
  if (size >= 8) {
    std::int32_t a, b;
    // The first 8 bytes become two 32-bit values in host byte order; memcpy avoids reading
    // misaligned ints.
    std::memcpy(&a, data, 4);
    std::memcpy(&b, data + 4, 4);
    (void)DateStr::PackedToDate(a);
    (void)DateStr::PackedToText(a);
    (void)DateStr::MonthLength(a);
    (void)DateStr::AddToDate(a, b);
    (void)DateStr::DaysBetween(a, b);
    (void)DateStr::PeriodText(a, b);
    (void)StageCalc::AddPeriods(a, b);
    (void)StageCalc::SubtractPeriods(a, b);
    (void)StageCalc::PeriodLength(a, b);
    // The byte is read as signed, so widths run from -128 to 127, and decimals from 0 to 19; a
    // zero divisor b is replaced by 1 before the division.
    const int width = static_cast<std::int8_t>(data[0]);
    const int decimals = data[1] % 20;
    (void)Codes::NumberToText(static_cast<double>(a) / (b ? b : 1), QLatin1Char(','),
                              width, decimals, data[2] & 1);
  }
  // The whole input, first 8 bytes included, is also passed as OEM text and as raw bytes.
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const QString text = Text::FromOem(bytes);
  // The parsers write their results into these variables, so both start at zero before each call.
  DateStr::TPackedDate packed = 0;
  (void)DateStr::TextToPacked(text, packed);
  double number = 0;
  (void)Codes::TextToNumber(text, QLatin1Char(','), number);
  (void)Codes::NormalizeName(text);
  (void)Codes::NormalizeName(QString::fromUtf8(bytes));
  (void)Codes::RegNumDisplay(text);
  (void)Codes::GroupKey(text);
  (void)Codes::FormTypeNumber(text);
  (void)Codes::KindOfRecordNameOem(bytes);
  return 0;
}

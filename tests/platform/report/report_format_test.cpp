/*
 * Table-driven check of ReportFormat::Apply. Each row is a format, a raw value and the text
 * expected on the form. For example, Money turns "1234.5" into space-grouped thousands with a
 * decimal comma and two places, "1 234,50". Input that does not parse, such as "АВИА" or a
 * 20-digit number, comes back unchanged.
 */
#include "platform/report/report_format.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

TEST(ReportFormat, ValuesShownAsTheFormSays) {
  struct TCase {
    TReportFormat format;
    const char* in;
    const char* out;
  } cases[] = {
      {TReportFormat::Money, "1234.5", "1 234,50"},
      {TReportFormat::Money, "1234,56", "1 234,56"},
      {TReportFormat::Money, "-0.07", "-0,07"},
      {TReportFormat::Money, "1000000", "1 000 000,00"},
      {TReportFormat::Money, "10.125", "10,13"},  // a third decimal rounds half up
      {TReportFormat::Money, "0.1", "0,10"},      // exact in kopecks, no binary fractions
      {TReportFormat::Money, "", ""},
      {TReportFormat::Money, "АВИА", "АВИА"},     // not a number: shown as given
      {TReportFormat::Money, "99999999999999999999", "99999999999999999999"},
      {TReportFormat::Roubles, "10.5", "11"},
      {TReportFormat::Roubles, "10.49", "10"},
      {TReportFormat::Roubles, "-1234.5", "-1 235"},
      {TReportFormat::Date, "2005-01-05", "05.01.2005"},
      {TReportFormat::Date, "20050105", "05.01.2005"},
      {TReportFormat::Date, "05/01/2005", "05.01.2005"},
      {TReportFormat::Date, "05.01.2005", "05.01.2005"},
      {TReportFormat::Date, "18991230", ""},
      {TReportFormat::Date, "0", ""},
      {TReportFormat::Date, "20051341", "20051341"},
      {TReportFormat::InsuranceNumber, "12345678901", "123-456-789 01"},
      {TReportFormat::InsuranceNumber, "1234567890", "1234567890"},
      {TReportFormat::InsuranceNumber, "123-456-789 01", "123-456-789 01"},
      {TReportFormat::Upper, "ёлкин", "ЁЛКИН"},
      {TReportFormat::NonZero, "0", ""},
      {TReportFormat::NonZero, " 0.00 ", ""},
      {TReportFormat::NonZero, "-0", ""},
      {TReportFormat::NonZero, "12", "12"},
      {TReportFormat::NonZero, "0.01", "0.01"},
      {TReportFormat::NonZero, "2004", "2004"},
      {TReportFormat::NonZero, "", ""},
      {TReportFormat::NonZero, "НЕТ", "НЕТ"},
  };
  // Roubles rounds to whole roubles with halves away from zero, so -1234.5 gives "-1 235". Date
  // accepts four spellings, blanks "18991230" and "0", and returns an impossible date unchanged.
  // InsuranceNumber regroups only 11 bare digits.
  for (const TCase& c : cases)
    EXPECT_EQ(ReportFormat::Apply(c.format, QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

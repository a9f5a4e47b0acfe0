/*
 * Tests the display forms of codes: insurance numbers grouped 3-3-3 plus 2, registration numbers
 * normalised to padded groups joined by dashes, and dates written in words.
 */
#include "codes/display_forms.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

using namespace Codes;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(DisplayForms, InsuranceNumber) {
  EXPECT_EQ(InsNumDisplay(U("12345678901")), U("123-456-789 01"));
  EXPECT_EQ(InsNumDisplay(U("00100200300")), U("001-002-003 00"));
  // A short value is not padded with invented digits.
  EXPECT_EQ(InsNumDisplay(U("12345")), U("123-45- "));
  EXPECT_EQ(InsNumDisplay(U("")), "");
  EXPECT_EQ(InsNumDisplay(U("   ")), "");
}

TEST(DisplayForms, RegistrationNumber) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"87-5-123", "087-005-000123"},
      {" 087 - 005 - 000123 ", "087-005-000123"},
      {"076-012-000123", "076-012-000123"},
      {"1234-5-1234567", "1234-005-1234567"},
      {"--", "000-000-000000"},
      {"1-2-3-4", "001-002-0003-4"},
      {"abc", "abc"},
      {" 87-5 ", "87-5"},
  };
  // With at least two dashes, the first two groups are padded to 3 digits and the rest to 6, and
  // longer groups are kept: "1-2-3-4" splits into 1, 2 and "3-4", giving 001-002-0003-4. Text with
  // fewer dashes is only trimmed.
  for (const auto& c : cases) EXPECT_EQ(RegNumDisplay(U(c.in)), U(c.out)) << c.in;
  EXPECT_EQ(RegNumFromDigits(U("087005000123")), U("087-005-000123"));
  EXPECT_EQ(RegNumFromDigits(U("08700500012345678")), U("087-005-0001234567"));
}

TEST(DisplayForms, DateInWords) {
  EXPECT_EQ(DateInWords(QDate(2004, 3, 5)), U("\"5\" марта 2004"));
  EXPECT_EQ(DateInWords(QDate(1999, 12, 31)), U("\"31\" декабря 1999"));
  // An invalid date gives an empty string, as does a month outside 1..12.
  EXPECT_EQ(DateInWords(QDate()), "");
  const char* months[] = {"января", "февраля", "марта",    "апреля",
                          "мая",    "июня",    "июля",     "августа",
                          "сентября", "октября", "ноября", "декабря"};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(MonthGenitive(m), U(months[m - 1]));
    EXPECT_EQ(DateInWords(QDate(2010, m, 1)),
              U("\"1\" ") + U(months[m - 1]) + U(" 2010"));
  }
  EXPECT_EQ(MonthGenitive(0), "");
  EXPECT_EQ(MonthGenitive(13), "");
}

}  // namespace

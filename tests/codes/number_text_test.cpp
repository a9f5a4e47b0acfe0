/*
 * Pins down how the number-text helpers pad, parse and format. Parsing must use exactly the given
 * decimal separator and, on failure, leave the target untouched, while the OrZero form returns 0.
 * Formatting rounds half away from zero to the given decimals, as 2.5 to 3 and -2.5 to -3, and
 * pads the integer part with zeros to the width. The last test formats with a separator and parses
 * the text back, tying both directions together.
 */
#include "codes/number_text.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

using namespace Codes;

namespace {

TEST(NumberText, Fill) {
  EXPECT_EQ(FillRight("ab", 5, QLatin1Char('*')), "ab***");
  EXPECT_EQ(FillLeft("7", 3, QLatin1Char('0')), "007");
  // Without a fill character the padding is a blank.
  EXPECT_EQ(FillRight("", 2), "  ");
  // Text already as wide as the width or wider is returned whole, never cut; a negative width
  // behaves the same.
  EXPECT_EQ(FillLeft("12345", 3), "12345");
  EXPECT_EQ(FillRight("12345", 5), "12345");
  EXPECT_EQ(FillLeft("x", -1), "x");
}

TEST(NumberText, Parse) {
  // Rejected rows include the other separator, an inner blank as in 1 000, a bare sign or
  // separator, a dangling exponent and 1e999, which overflows a double.
  const struct {
    const char* text;
    char sep;
    bool ok;
    double value;
  } cases[] = {
      {"12,5", ',', true, 12.5},    {" -3,25 ", ',', true, -3.25},
      {"+7", '.', true, 7},         {"1e3", '.', true, 1000},
      {"2,5E-1", ',', true, 0.25},  {"1.", '.', true, 1},
      {".5", '.', true, 0.5},       {"0", ',', true, 0},
      {"12.5", ',', false, 0},      {"12,5", '.', false, 0},
      {"", '.', false, 0},          {"   ", '.', false, 0},
      {"abc", '.', false, 0},       {"1,2,3", ',', false, 0},
      {"1e", '.', false, 0},        {"1 000", '.', false, 0},
      {"-", '.', false, 0},         {".", '.', false, 0},
      {"1e999", '.', false, 0},
  };
  for (const auto& c : cases) {
    // 42 is a marker: a failed parse must leave it as it was, so the check below expects 42 for
    // every rejected row.
    double target = 42;
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(TextToNumber(text, QLatin1Char(c.sep), target), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(target, c.ok ? c.value : 42) << c.text;
    EXPECT_DOUBLE_EQ(TextToNumberOrZero(text, QLatin1Char(c.sep)),
                     c.ok ? c.value : 0)
        << c.text;
  }
}

TEST(NumberText, Format) {
  // Without strip, the integer part gets width minus decimals minus one places, padded with zeros,
  // and a minus sign goes in front beyond the width. Width 10 with 2 decimals gives 7 places, so
  // 1234.5 reads 0001234,50, and -7 at width 6 reads -007,00. With no places left, 0.5 prints as
  // .50, while an integer such as 12 still prints in full.
  const struct {
    double value;
    char sep;
    int width, decimals;
    bool strip;
    const char* text;
  } cases[] = {
      {1234.5, '.', 16, 2, true, "1234.50"},
      {0, '.', 16, 2, true, "0.00"},
      {-12, '.', 16, 2, true, "-12.00"},
      {-5.5, '.', 16, 2, true, "-5.50"},
      {1234.5, ',', 10, 2, false, "0001234,50"},
      {-3.14159, '.', 8, 3, false, "-0003.142"},
      {0.5, '.', 3, 2, false, ".50"},  // no digit place before the separator
      {12.5, '.', 3, 2, false, "12.50"},
      {0.5, '.', 3, 2, true, ".50"},
      {1.005, '.', 16, 2, true, "1.01"},
      {2.675, '.', 16, 2, true, "2.68"},
      {-2.675, '.', 16, 2, true, "-2.68"},
      {-0.001, '.', 16, 2, true, "0.00"},
      {0.999, '.', 16, 2, true, "1.00"},
      {99.995, '.', 5, 2, false, "100.00"},
      {42, '.', 5, 0, false, "0042"},
      {42, '.', 5, 0, true, "42"},
      {0, '.', 5, 0, true, "0"},
      {2.5, '.', 1, 0, false, "3"},
      {-2.5, '.', 1, 0, false, "-3"},
      {-7, ',', 6, 2, false, "-007,00"},
      {-7, ',', 6, 2, true, "-7,00"},
      {1e15, '.', 16, 2, true, "1000000000000000.00"},
      {123456789.126, '.', 16, 2, true, "123456789.13"},
      {0.0001, '.', 10, 4, true, "0.0001"},
      {5e-7, '.', 10, 6, true, "0.000001"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberToText(c.value, QLatin1Char(c.sep), c.width, c.decimals,
                           c.strip),
              QString::fromLatin1(c.text))
        << c.value << " w" << c.width << " d" << c.decimals;
}

// Every value here has at most two decimals, so formatting with 2 decimals loses nothing and the
// parse must give back exactly the value.
TEST(NumberText, FormatThenParseKeepsTheValue) {
  for (double v : {0.0, 1.25, -1.25, 99999.99, 0.01, -0.07, 123456.5})
    for (QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
      double back = 0;
      ASSERT_TRUE(TextToNumber(NumberToText(v, sep, 16, 2, true), sep, back));
      EXPECT_DOUBLE_EQ(back, v);
    }
}

}  // namespace

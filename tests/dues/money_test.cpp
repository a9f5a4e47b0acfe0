/*
 * Money::Parse turns text into a whole number of kopecks and reports whether it could read it,
 * ParseOr0 gives 0 wherever Parse refuses, and Money::Text formats kopecks back with two decimals.
 */
#include "dues/money.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Money, ParseAndText) {
  const struct {
    const char* text;
    bool ok;
    qint64 kopecks;
  } cases[] = {
      {"1234.56", true, 123456}, {"1234,5", true, 123450}, {" 12 ", true, 1200},  {"-7", true, -700},
      {"0.01", true, 1},         {".5", true, 50},         {"0.10", true, 10},    {"12.", true, 1200},
      {"", false, 0},            {"1.234", false, 0},      {"12a", false, 0},     {"1 000", false, 0},
      {"-", false, 0},           {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    // v starts at -1 so that a Parse which reports success but never sets v shows up as a wrong
    // value.
    qint64 v = -1;
    // Either a dot or a comma separates kopecks, and surrounding spaces are dropped. More than two
    // decimals, an inner space, a lone sign and a 20-digit number are refused.
    EXPECT_EQ(Money::Parse(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.kopecks) << c.text;
    } else {
      EXPECT_EQ(Money::ParseOr0(c.text), 0) << c.text;
    }
  }
  const struct {
    qint64 kopecks;
    const char* text;
  } texts[] = {{123456, "1234.56"}, {5, "0.05"}, {-5, "-0.05"}, {0, "0.00"}, {-123400, "-1234.00"}};
  for (const auto& t : texts) EXPECT_EQ(Money::Text(t.kopecks), t.text) << t.kopecks;
  // A sum of 15 digits survives the trip exactly.
  qint64 big = 0;
  ASSERT_TRUE(Money::Parse("999999999999.99", big));
  EXPECT_EQ(Money::Text(big), "999999999999.99");
  // Only that the most negative qint64 gives some text is checked, not what that text is.
  EXPECT_FALSE(Money::Text(std::numeric_limits<qint64>::min()).isEmpty());
}

}  // namespace

// The XML file's sums: the integer path must write what Qt writes for the
// rounded double, half-way cases and sums out of its range included.
#include <gtest/gtest.h>

#include <QString>
#include <QtMath>
#include <cmath>
#include <random>

#include "exchange/xml/xml_money.h"

namespace {

std::string ByQt(double v) { return QString::number(double(qRound64(v * 10000.0)) / 10000.0, 'f', 2).toStdString(); }

struct TMoneyCase {
  const char* name;
  double value;
  const char* text;
};

class XmlMoneyText : public ::testing::TestWithParam<TMoneyCase> {};

TEST_P(XmlMoneyText, AsQtWrites) {
  EXPECT_EQ(XmlMoney::Text(GetParam().value), GetParam().text);
  EXPECT_EQ(XmlMoney::Text(GetParam().value), ByQt(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlMoneyText,
    ::testing::Values(TMoneyCase{"zero", 0.0, "0.00"}, TMoneyCase{"cents", 1234.56, "1234.56"},
                      TMoneyCase{"roundsUp", 0.125 - 1e-12, "0.13"}, TMoneyCase{"roundsDown", 2.3449, "2.34"},
                      TMoneyCase{"carries", 9.9951, "10.00"}, TMoneyCase{"halfWayDyadic", 0.125, "0.13"},
                      TMoneyCase{"halfWayInexact", 1.005, "1.00"}, TMoneyCase{"negative", -12.345, "-12.35"},
                      TMoneyCase{"negativeTiny", -0.001, "-0.00"}, TMoneyCase{"large", 123456789012.34, "123456789012.34"},
                      TMoneyCase{"beyondExact", 1e12 + 0.5, "1000000000000.50"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sums as documents hold them, and random ones of every size.
TEST(XmlMoneyText, ManySums) {
  std::mt19937_64 random(20051);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    const double scale = std::pow(10.0, double(i % 13));
    const double v = i % 3 == 0 ? double(qint64(unit(random) * 1e9)) / 100.0 : unit(random) * scale;
    ASSERT_EQ(XmlMoney::Text(v), ByQt(v)) << "value " << v;
  }
}

}  // namespace

#include "exchange/xml/xml_money.h"

#include <QString>
#include <QtMath>
#include <charconv>

namespace XmlMoney {

std::string Text(double v) {
  const qint64 k = qRound64(v * 10000.0);
  // Below this the rounded double is within far less than 1/10000 of k/10000,
  // so two decimals of it are the integer's own, unless k lies half-way.
  constexpr qint64 kExact = 1000000000000000;
  if (k >= 0 && k < kExact && k % 100 != 50) {
    const qint64 cents = k / 100 + (k % 100 > 50 ? 1 : 0);
    char text[24];
    char* end = std::to_chars(text, text + sizeof text, cents / 100).ptr;
    *end++ = '.';
    *end++ = char('0' + cents % 100 / 10);
    *end++ = char('0' + cents % 10);
    return std::string(text, end);
  }
  return QString::number(double(k) / 10000.0, 'f', 2).toStdString();
}

}  // namespace XmlMoney

#pragma once
// A sum as the XML pack file holds it: rounded to 1/10000 first, so that
// 0.125 - 1e-12 is still 0.13, then written with two decimals as
// QString::number(rounded, 'f', 2) writes it.
#include <string>

namespace XmlMoney {

std::string Text(double v);

}  // namespace XmlMoney

#pragma once
// The program's fixed table of completeness rules, in the order in which
// they are evaluated. Nothing loads or changes it at run time.
#include <QStringList>
#include <vector>

#include "checks/check_rule.h"

class TCheckRuleTable {
public:
  static constexpr int kRuleCount = 63;

  // The rule texts as the program holds them.
  static const QStringList& Texts();
  // The same rules taken apart, parsed once.
  static const std::vector<TCheckRule>& Rules();
};

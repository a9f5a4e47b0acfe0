/*
 * Evaluates the rules of one kind in list order and folds their results over a stack of bracket
 * levels. Any rule that cannot be evaluated goes to Fault, which records it and makes the
 * evaluation return false. Fault logs a key and shows the message through TUserIo only the first
 * time that key is met. The set of reported keys and the fault lines persist across calls, while
 * each Evaluate starts with a fresh level stack.
 */
#include "checks/check_rules.h"

#include <QtGlobal>
#include <array>

#include "checks/check_predicate.h"
#include "checks/check_rule_table.h"
#include "platform/user_io.h"

QString TCheckRules::InternalErrorText() {
  return QStringLiteral("Внутренняя ошибка алгоритма проверки.");
}

QString TCheckRules::FieldNotFoundText() {
  return QStringLiteral("Внутренняя ошибка алгоритма проверки. Поле не найдено");
}

TCheckRules::TCheckRules(TUserIo* io) : io_(io) {}

bool TCheckRules::EvaluateCheckRules(int kind, TCheckTables& tables) {
  return Evaluate(TCheckRuleTable::Rules(), kind, tables);
}

bool TCheckRules::Fault(int ruleNo, const TCheckRule& rule, const QString& userText,
                        const QString& detail) {
  // ruleNo is a 1-based position in the whole list, counted over all kinds.
  const QString line = QStringLiteral("правило %1 \"%2\": %3").arg(ruleNo).arg(rule.text, detail);
  // The same fault would otherwise be reported for every person and year
  // of a bulk run, and a missing table once for every rule that names it.
  const QString key = rule.table.toUpper() + '|' + detail.toUpper();
  if (!reported_.contains(key)) {
    reported_.insert(key);
    faults_ << line;
    qWarning("check rules: %s", qUtf8Printable(line));
    if (io_) io_->Error(userText);
  }
  return false;
}

bool TCheckRules::Evaluate(const std::vector<TCheckRule>& rules, int kind, TCheckTables& tables) {
  // level[d] is the running result of bracket level d, and level[0] is the answer; filling with
  // true makes a kind without rules complete.
  std::array<bool, kMaxDepth> level;
  level.fill(true);
  int depth = 0;
  bool first = true;

  for (size_t i = 0; i < rules.size(); ++i) {
    const TCheckRule& rule = rules[i];
    // Rules of other kinds are skipped but still counted in the rule number.
    if (rule.kind != kind) continue;
    const int no = int(i) + 1;
    if (!rule.wellFormed) return Fault(no, rule, InternalErrorText(), QStringLiteral("текст правила не разобран"));
    if (rule.connective == TCheckConnective::Invalid)
      return Fault(no, rule, InternalErrorText(), QStringLiteral("неизвестная связка ") + rule.connectiveText);

    // The first rule of the kind sets the start value: And starts level 0 at true and Or starts it
    // at false, so a kind led by Or needs one true rule. A leading bracket leaves level 0 at true.
    if (first) {
      first = false;
      depth = 0;
      if (rule.connective == TCheckConnective::And) level[0] = true;
      else if (rule.connective == TCheckConnective::Or) level[0] = false;
    }

    if (rule.Opens()) {
      // Checked before the increment so that level[depth] stays inside the array.
      if (depth + 1 >= kMaxDepth)
        return Fault(no, rule, InternalErrorText(), QStringLiteral("слишком глубокая вложенность скобок"));
      ++depth;
      // The new level starts at true for OpenAnd and at false for OpenOr; the bracket rule's own
      // predicate result is not used.
      level[depth] = rule.connective == TCheckConnective::OpenAnd;
    } else if (rule.Closes() && depth == 0) {
      return Fault(no, rule, InternalErrorText(), QStringLiteral("закрывающая скобка без открывающей"));
    }

    // The table is looked up even for bracket rules.
    TCheckTable* table = tables.FindTable(rule.table);
    if (!table) return Fault(no, rule, InternalErrorText(), QStringLiteral("нет таблицы ") + rule.table);

    const TCheckOutcome out = EvaluateCheckPredicate(rule, *table);
    switch (out.status) {
      case TCheckOutcome::TStatus::MissingField:
        return Fault(no, rule, FieldNotFoundText(), QStringLiteral("нет поля ") + out.detail);
      case TCheckOutcome::TStatus::BadArgument:
        return Fault(no, rule, InternalErrorText(), QStringLiteral("аргумент не число: ") + out.detail);
      case TCheckOutcome::TStatus::Ok:
        break;
    }

    const bool g = out.result;
    switch (rule.connective) {
      case TCheckConnective::And: level[depth] = level[depth] && g; break;
      case TCheckConnective::Or: level[depth] = level[depth] || g; break;
      case TCheckConnective::CloseAnd:
        // Example: with level 0 at true, "(И" opens level 1 at true, an И rule giving false sets
        // it to false, and an ИЛИ rule giving true sets it back to true; ")И" then makes level 0
        // true && true and returns to depth 0.
        level[depth - 1] = level[depth - 1] && level[depth];
        --depth;
        break;
      case TCheckConnective::CloseOr:
        level[depth - 1] = level[depth - 1] || level[depth];
        --depth;
        break;
      case TCheckConnective::OpenAnd:
      case TCheckConnective::OpenOr:
      case TCheckConnective::Invalid:
        break;
    }
  }
  // Only level 0 is returned; a level still open at the end is not folded into it.
  return level[0];
}

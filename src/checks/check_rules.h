#pragma once
// The evaluator of the completeness rules: runs the rules of one document
// kind, in table order, over the data module's tables and folds their
// results with AND, OR and bracket levels, strictly left to right.
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "checks/check_rule.h"
#include "checks/check_table.h"

class TUserIo;

class TCheckRules {
public:
  // The texts shown when a rule cannot be evaluated.
  static QString InternalErrorText();       // "Внутренняя ошибка алгоритма проверки."
  static QString FieldNotFoundText();       // "… Поле не найдено"

  // Nesting deeper than this is a broken rule table.
  static constexpr int kMaxDepth = 256;

  // io may be null: faults then go to the log only.
  explicit TCheckRules(TUserIo* io = nullptr);

  // True when the data of the kind are complete. Kinds without rules
  // (0, 9..12) are complete. A rule that cannot be evaluated (unknown
  // table or field, a malformed text) ends the evaluation with false:
  // data that cannot be checked never pass as complete. Each such fault
  // (a missing table, a missing field of a table, a broken rule text) is
  // reported once per evaluator, through TUserIo and the log.
  // Errors of the tables themselves propagate as exceptions.
  bool EvaluateCheckRules(int kind, TCheckTables& tables);

  // The same over another rule list (the program's table by default).
  bool Evaluate(const std::vector<TCheckRule>& rules, int kind, TCheckTables& tables);

  // Every fault met so far, one line each naming the first rule that met
  // it, in the order met (repeats not kept).
  const QStringList& Faults() const { return faults_; }

private:
  bool Fault(int ruleNo, const TCheckRule& rule, const QString& userText, const QString& detail);

  TUserIo* io_;
  QSet<QString> reported_;
  QStringList faults_;
};

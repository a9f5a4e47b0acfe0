#pragma once
// The predicates of the check rules: each tests one table as the data
// module shows it, through the TCheckTable view.
#include <QString>

#include "checks/check_rule.h"
#include "checks/check_table.h"

enum class TCheckPredicate {
  AllFilled,           // "ВсеЗаполнены"
  NFilled,             // "NЗаполнено"
  FieldValues,         // "ЗначенияПоля"
  HasRecordWithValue,  // "ЕстьЗаписьСоЗначениемПоля"
  HasFilledRecord,     // "ЕстьЗаполненнаяЗапись"
  TableNotEmpty,       // "ТаблицаНеПуста"
  Other,               // any other text, the bracket rules' "==========" among them: true
};

TCheckPredicate CheckPredicateOf(const QString& text);

struct TCheckOutcome {
  enum class TStatus {
    Ok,
    MissingField,  // the rule names a field the table lacks
    BadArgument,   // the argument of "NЗаполнено" is no whole number
  };
  TStatus status = TStatus::Ok;
  bool result = true;
  QString detail;  // the missing field or the bad argument
};

// Evaluates the rule's predicate over its table. Every field the rule
// names is looked up before any row is read, so a broken rule is found
// whatever the data. The two searching predicates leave the cursor on
// the matching row, or at the end.
TCheckOutcome EvaluateCheckPredicate(const TCheckRule& rule, TCheckTable& table);

// Filled-ness of one value, as the predicates test it.
// Strict: the text as read is not empty (blanks count); lenient: the text
// trimmed is not empty. Either way a number or date must not be 0.
bool IsFilledStrict(const TCheckValue& v);
bool IsFilledTrimmed(const TCheckValue& v);
// The value as "ЗначенияПоля" compares it: "1"/"0" for a logical, else
// the text trimmed and upper-cased.
QString ComparableText(const TCheckValue& v);

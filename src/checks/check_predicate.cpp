/*
 * Maps a rule's predicate text to a TCheckPredicate case and evaluates that case against one
 * TCheckTable. The result is a TCheckOutcome whose status flags a field the table lacks or an
 * argument that is not a whole number. The value helpers decide whether a field is filled and give
 * the form in which a value is compared. EvaluateCheckPredicate either reads the current row or
 * walks the cursor from First() to Eof(), so the searching cases move the table's cursor.
 * Predicate texts outside the name list give true.
 */
#include "checks/check_predicate.h"

#include <QVector>

#include "platform/text.h"

namespace {

using TStatus = TCheckOutcome::TStatus;

// The result is set to false as well, so an outcome whose status is ignored still does not count
// as a pass.
TCheckOutcome Missing(const QString& field) {
  TCheckOutcome o;
  o.status = TStatus::MissingField;
  o.result = false;
  o.detail = field;
  return o;
}

TCheckOutcome Result(bool r) {
  TCheckOutcome o;
  o.result = r;
  return o;
}

// Resolves every listed field; the first one missing is returned in `missing`.
bool ResolveItems(const TCheckRule& rule, const TCheckTable& table, QVector<int>& indexes,
                  QString& missing) {
  // Cleared first so the vector holds one index per item, in item order; after a failure it holds
  // only the items resolved before the missing one.
  indexes.clear();
  for (const QString& item : rule.items) {
    const int i = table.FieldIndex(item);
    // The first unknown name stops the scan, so a rule that names two missing fields reports only
    // the earlier one.
    if (i < 0) {
      missing = item;
      return false;
    }
    indexes << i;
  }
  return true;
}

// The value should already be in ComparableText form; each item is passed through Text::Upper here
// but is not trimmed.
bool ItemsContain(const TCheckRule& rule, const QString& value) {
  for (const QString& item : rule.items)
    if (Text::Upper(item) == value) return true;
  return false;
}

}  // namespace

// Exact, case-sensitive match against the listed names; anything else gives Other.
TCheckPredicate CheckPredicateOf(const QString& text) {
  struct TName {
    QString name;
    TCheckPredicate p;
  };
  static const TName names[] = {
      {QStringLiteral("ВсеЗаполнены"), TCheckPredicate::AllFilled},
      {QStringLiteral("NЗаполнено"), TCheckPredicate::NFilled},
      {QStringLiteral("ЗначенияПоля"), TCheckPredicate::FieldValues},
      {QStringLiteral("ЕстьЗаписьСоЗначениемПоля"), TCheckPredicate::HasRecordWithValue},
      {QStringLiteral("ЕстьЗаполненнаяЗапись"), TCheckPredicate::HasFilledRecord},
      {QStringLiteral("ТаблицаНеПуста"), TCheckPredicate::TableNotEmpty},
  };
  for (const TName& n : names)
    if (text == n.name) return n.p;
  return TCheckPredicate::Other;
}

// Example: a Text value " " is filled here but not in IsFilledTrimmed; a Number whose number is 0
// is filled in neither.
bool IsFilledStrict(const TCheckValue& v) {
  if (v.text.isEmpty()) return false;
  return !IsZeroTested(v.kind) || v.number != 0;
}

bool IsFilledTrimmed(const TCheckValue& v) {
  if (v.text.trimmed().isEmpty()) return false;
  return !IsZeroTested(v.kind) || v.number != 0;
}

QString ComparableText(const TCheckValue& v) {
  // A logical compares as "1" or "0" whatever its text, so the list item "1" matches true.
  if (v.kind == TCheckFieldKind::Logical) return v.logical ? QStringLiteral("1") : QStringLiteral("0");
  return Text::Upper(v.text.trimmed());
}

TCheckOutcome EvaluateCheckPredicate(const TCheckRule& rule, TCheckTable& table) {
  QVector<int> fields;
  QString missing;

  switch (CheckPredicateOf(rule.predicate)) {
    case TCheckPredicate::AllFilled: {
      if (!ResolveItems(rule, table, fields, missing)) return Missing(missing);
      if (fields.isEmpty()) return Result(true);
      // Without a current row nothing is filled.
      if (!table.HasRow()) return Result(false);
      for (int f : fields)
        if (!IsFilledStrict(table.Value(f))) return Result(false);
      return Result(true);
    }

    case TCheckPredicate::NFilled: {
      bool ok = false;
      // The argument is checked before the field names, so a bad argument is reported even when a
      // field is also missing; " 1 " parses as 1, while "" and "1.5" give BadArgument.
      const int need = rule.argument.trimmed().toInt(&ok);
      if (!ok) {
        TCheckOutcome o;
        o.status = TStatus::BadArgument;
        o.result = false;
        o.detail = rule.argument;
        return o;
      }
      if (!ResolveItems(rule, table, fields, missing)) return Missing(missing);
      // A zero or negative requirement passes at once, but only after every item name has
      // resolved.
      if (need <= 0) return Result(true);
      if (!table.HasRow()) return Result(false);
      int count = 0;
      for (int f : fields)
        if (IsFilledTrimmed(table.Value(f)) && ++count >= need) return Result(true);
      return Result(false);
    }

    case TCheckPredicate::FieldValues: {
      const QString name = rule.argument.trimmed();
      const int f = table.FieldIndex(name);
      if (f < 0) return Missing(name);
      // At the end of the table, even on its last row, nothing matches.
      if (table.Eof() || !table.HasRow()) return Result(false);
      return Result(ItemsContain(rule, ComparableText(table.Value(f))));
    }

    case TCheckPredicate::HasRecordWithValue: {
      const QString name = rule.argument.trimmed();
      const int f = table.FieldIndex(name);
      if (f < 0) return Missing(name);
      // On a match the cursor stays on the matching row; otherwise it ends at Eof().
      for (table.First(); !table.Eof(); table.Next())
        if (ItemsContain(rule, ComparableText(table.Value(f)))) return Result(true);
      return Result(false);
    }

    case TCheckPredicate::HasFilledRecord: {
      // Checked first, so an empty table gives false without looking at any field.
      if (table.RecordCount() == 0) return Result(false);
      // The list is a pattern, not a list of names: a field takes part
      // when its name occurs anywhere in it.
      const QString pattern = Text::Upper(rule.list);
      const QStringList names = table.FieldNames();
      for (int i = 0; i < names.size(); ++i)
        if (pattern.trimmed().isEmpty() || pattern.contains(Text::Upper(names[i])))
          fields << table.FieldIndex(names[i]);
      for (table.First(); !table.Eof(); table.Next())
        for (int f : fields)
          if (IsFilledTrimmed(table.Value(f))) return Result(true);
      return Result(false);
    }

    case TCheckPredicate::TableNotEmpty:
      return Result(table.RecordCount() > 0);

    case TCheckPredicate::Other:
      break;
  }
  // The bracket rules reach this result, and the evaluator ignores the result of opening and
  // closing rules.
  return Result(true);
}

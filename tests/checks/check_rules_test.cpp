#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "checks/check_rules.h"
#include "memory_check_table.h"
#include "support/scripted_user_io.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

// Rules written as "<connective> <Y|N>" for a kind-1 rule whose result is
// true (Y) or false (N), "(И" or ")ИЛИ" for the bracket rules, and
// "~<connective> <Y|N>" for the same rule of kind 2.
std::vector<TCheckRule> Rules(const QStringList& lines) {
  std::vector<TCheckRule> rules;
  for (QString s : lines) {
    if (s.contains('@')) {  // a rule written out in full
      rules.push_back(ParseCheckRule(s));
      continue;
    }
    QString kind = U("АНК");
    if (s.startsWith('~')) {
      kind = U("ОБМ");
      s.remove(0, 1);
    }
    const QStringList parts = s.split(' ');
    QString text;
    if (parts.size() == 1)
      text = kind + '@' + parts[0] + U("$Dbf_Yes:==========,0>>");
    else
      text = kind + '@' + parts[0] + (parts[1] == "Y" ? U("$Dbf_Yes") : U("$Dbf_No")) +
             U(":ТаблицаНеПуста,0>>");
    rules.push_back(ParseCheckRule(text));
  }
  return rules;
}

// "Dbf_Yes" holds a row, "Dbf_No" none.
struct TTwoTables : TMemoryCheckTables {
  TTwoTables() {
    Add("Dbf_Yes", {{"F", TCheckFieldKind::Text}}).Row({{"F", "x"}});
    Add("Dbf_No", {{"F", TCheckFieldKind::Text}});
  }
};
}  // namespace

TEST(CheckRulesFolding, LevelsAndStrictLeftToRightOrder) {
  struct {
    const char* name;
    QStringList rules;
    bool result;
  } cases[] = {
      {"single and true", {U("И Y")}, true},
      {"single and false", {U("И N")}, false},
      // A first "ИЛИ" starts level 0 false.
      {"first or false", {U("ИЛИ N")}, false},
      {"first or true", {U("ИЛИ Y")}, true},
      // No precedence: (Y or N) and N, not Y or (N and N).
      {"or then and", {U("И Y"), U("ИЛИ N"), U("И N")}, false},
      // (N and Y) or Y: a late OR overrides everything before it.
      {"late or overrides", {U("И N"), U("И Y"), U("ИЛИ Y")}, true},
      {"and after or", {U("И N"), U("ИЛИ Y"), U("И Y")}, true},
      {"bracket passes by its or", {U("И Y"), U("(И"), U("И N"), U("ИЛИ Y"), U(")И")}, true},
      {"bracket fails", {U("И Y"), U("(И"), U("И Y"), U("И N"), U(")И"), U("ИЛИ N")}, false},
      {"or-level starts false", {U("И Y"), U("(ИЛИ"), U("ИЛИ N"), U(")И")}, false},
      {"or-level passes", {U("И Y"), U("(ИЛИ"), U("ИЛИ N"), U("ИЛИ Y"), U(")И")}, true},
      {"empty or-level", {U("И Y"), U("(ИЛИ"), U(")И")}, false},
      {"empty and-level", {U("И Y"), U("(И"), U(")И")}, true},
      {"closing with or", {U("И N"), U("(И"), U("И Y"), U(")ИЛИ")}, true},
      {"closing with or, level false", {U("И N"), U("(И"), U("И N"), U(")ИЛИ")}, false},
      // The bracket rules' own results are not used (their table is empty).
      {"bracket rules ignore their result", {U("И Y"), U("(И N"), U("И Y"), U(")И N")}, true},
      // A first bracket rule leaves level 0 true.
      {"first rule opens", {U("(И"), U("И N"), U(")И")}, false},
      {"first rule opens, or-closing", {U("(ИЛИ"), U("ИЛИ N"), U(")ИЛИ")}, true},
      {"nested levels",
       {U("И Y"), U("(И"), U("(ИЛИ"), U("И Y"), U(")И"), U("ИЛИ N"), U(")И")}, false},
      {"nested levels pass",
       {U("И Y"), U("(И"), U("(ИЛИ"), U("ИЛИ Y"), U(")И"), U("ИЛИ N"), U(")И")}, true},
      // The shape of the old individual information: earnings or a work period.
      {"two levels, outer or",
       {U("И Y"), U("(И"), U("(И"), U("И N"), U("И Y"), U(")И"), U("ИЛИ Y"), U(")И")}, true},
      {"two levels, both fail",
       {U("И Y"), U("(И"), U("(И"), U("И N"), U("И Y"), U(")И"), U("ИЛИ N"), U(")И")}, false},
      // Rules of another kind are skipped, whatever their connective.
      {"other kind between", {U("И Y"), U("~И N"), U("~ИЛИ N"), U("И Y")}, true},
      {"other kind first", {U("~ИЛИ N"), U("И Y")}, true},
      {"no rules of the kind", {U("~И N")}, true},
      {"no rules at all", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTwoTables tables;
    TScriptedUserIo io;
    TCheckRules rules(&io);
    EXPECT_EQ(rules.Evaluate(Rules(c.rules), 1, tables), c.result);
    EXPECT_TRUE(io.messages.empty());
  }
}

TEST(CheckRulesFolding, EachKindSeesOnlyItsRules) {
  TTwoTables tables;
  TCheckRules rules;
  const auto list = Rules({U("И Y"), U("~И N"), U("И Y"), U("~ИЛИ N")});
  EXPECT_TRUE(rules.Evaluate(list, 1, tables));
  EXPECT_FALSE(rules.Evaluate(list, 2, tables));
  for (int k : {0, 3, 9, 12}) EXPECT_TRUE(rules.Evaluate(list, k, tables)) << k;
}

TEST(CheckRulesFaults, BrokenRulesFailAndAreReportedOnce) {
  const QString internal = TCheckRules::InternalErrorText();
  const QString noField = TCheckRules::FieldNotFoundText();
  EXPECT_EQ(internal, U("Внутренняя ошибка алгоритма проверки."));
  EXPECT_EQ(noField, U("Внутренняя ошибка алгоритма проверки. Поле не найдено"));
  struct {
    const char* name;
    QStringList rules;
    QString message;
  } cases[] = {
      {"unknown table", {U("И Y"), U("ИЛИ Y"), U("АНК@ИЛИ$Dbf_Nowhere:ТаблицаНеПуста,0>>")}, internal},
      {"unknown table in a bracket rule", {U("И Y"), U("АНК@(И$Dbf_Nowhere:==========,0>>"), U(")И")}, internal},
      {"unknown field", {U("И Y"), U("АНК@ИЛИ$Dbf_Yes:ВсеЗаполнены,0>>F*G")}, noField},
      {"unknown value field", {U("АНК@ИЛИ$Dbf_Yes:ЗначенияПоля,G>>1"), U("ИЛИ Y")}, noField},
      {"count not a number", {U("АНК@ИЛИ$Dbf_Yes:NЗаполнено,x>>F")}, internal},
      {"unknown connective", {U("И Y"), U("АНК@ИЛИНЕ$Dbf_Yes:ТаблицаНеПуста,0>>")}, internal},
      {"malformed head", {U("И Y"), U("АНК@И$Dbf_Yes,ТаблицаНеПуста:0>>")}, internal},
      {"closing at level 0", {U("И Y"), U(")ИЛИ"), U("ИЛИ Y")}, internal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTwoTables tables;
    TScriptedUserIo io;
    TCheckRules rules(&io);
    // Data that cannot be checked never pass, even where an OR would
    // have made them pass; the message comes once for a bulk run.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(rules.Evaluate(Rules(c.rules), 1, tables));
    EXPECT_EQ(io.Texts("error"), QStringList{c.message});
    EXPECT_EQ(rules.Faults().size(), 1);
    // Another kind is not affected by a broken rule of kind 1.
    EXPECT_TRUE(rules.Evaluate(Rules(c.rules), 2, tables));
  }
}

TEST(CheckRulesFaults, RulesAfterAFaultAreNotEvaluated) {
  TTwoTables tables;
  tables.Add("Dbf_Search", {{"F", TCheckFieldKind::Text}}).Row({{"F", "a"}}).Row({{"F", "b"}});
  tables["Dbf_Search"].Go(1);
  std::vector<TCheckRule> list = Rules({U("И Y")});
  list.push_back(ParseCheckRule(U("АНК@И$Dbf_Nowhere:ТаблицаНеПуста,0>>")));
  list.push_back(ParseCheckRule(U("АНК@ИЛИ$Dbf_Search:ЕстьЗаписьСоЗначениемПоля,F>>A")));
  TCheckRules rules;
  EXPECT_FALSE(rules.Evaluate(list, 1, tables));
  EXPECT_EQ(tables["Dbf_Search"].Pos(), 1);  // the search never ran
}

TEST(CheckRulesFaults, OneMissingTableIsOneFault) {
  TTwoTables tables;
  TScriptedUserIo io;
  TCheckRules rules(&io);
  const auto list = Rules({U("АНК@И$Dbf_Nowhere:ТаблицаНеПуста,0>>"), U("ОБМ@И$DBF_NOWHERE:ТаблицаНеПуста,0>>")});
  EXPECT_FALSE(rules.Evaluate(list, 1, tables));
  EXPECT_FALSE(rules.Evaluate(list, 2, tables));
  EXPECT_EQ(io.Texts("error").size(), 1);
}

TEST(CheckRulesFaults, DistinctFaultsAreEachReportedAndNestingIsBounded) {
  TTwoTables tables;
  TScriptedUserIo io;
  TCheckRules rules(&io);
  std::vector<TCheckRule> list = Rules({U("И Y")});
  list.push_back(ParseCheckRule(U("АНК@И$Dbf_Nowhere:ТаблицаНеПуста,0>>")));
  list.push_back(ParseCheckRule(U("ОБМ@И$Dbf_Yes:ВсеЗаполнены,0>>Q")));
  EXPECT_FALSE(rules.Evaluate(list, 1, tables));
  EXPECT_FALSE(rules.Evaluate(list, 2, tables));
  EXPECT_FALSE(rules.Evaluate(list, 1, tables));
  EXPECT_EQ(io.Texts("error").size(), 2);
  EXPECT_EQ(rules.Faults().size(), 2);

  // Brackets nested beyond the level stack end the evaluation, not the program.
  QStringList deep;
  for (int i = 0; i < 300; ++i) deep << U("(И");
  EXPECT_FALSE(rules.Evaluate(Rules(deep), 1, tables));
  EXPECT_EQ(io.Texts("error").size(), 3);

  // Without a TUserIo the fault still ends in false and is kept.
  TCheckRules quiet;
  EXPECT_FALSE(quiet.Evaluate(list, 2, tables));
  EXPECT_EQ(quiet.Faults().size(), 1);
}

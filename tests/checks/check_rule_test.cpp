#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "checks/check_predicate.h"
#include "checks/check_rule.h"
#include "checks/check_rule_table.h"
#include "storage/schema.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TEST(CheckRuleParse, SplitsHeadAndList) {
  struct {
    const char* text;
    bool wellFormed;
    const char* kindText;
    const char* connective;
    const char* table;
    const char* predicate;
    const char* argument;
    QStringList items;
  } cases[] = {
      {"ИН4@ИЛИ$Dbf_Stage:ЕстьЗаписьСоЗначениемПоля,Stg_Info3>>ДЕКРЕТ*ДЕТИ", true, "ИН4", "ИЛИ",
       "Dbf_Stage", "ЕстьЗаписьСоЗначениемПоля", "Stg_Info3", {U("ДЕКРЕТ"), U("ДЕТИ")}},
      {"АНК@(И$Dbf_PersInfo:==========,3>>", true, "АНК", "(И", "Dbf_PersInfo", "==========", "3", {}},
      // No list at all: the head runs to the end.
      {"АНК@И$T:P,0", true, "АНК", "И", "T", "P", "0", {}},
      // Items are kept as written; a trailing "*" makes an empty last item.
      {"АНК@И$T:P,0>> Fam *Name1*", true, "АНК", "И", "T", "P", "0", {" Fam ", "Name1", ""}},
      // Only the first ">>" ends the head; later ones belong to the list.
      {"АНК@И$T:P,0>>a>>b*c", true, "АНК", "И", "T", "P", "0", {"a>>b", "c"}},
      // The first of each delimiter counts; the argument takes the rest of the head.
      {"АНК@И$T:P,1,2:3", true, "АНК", "И", "T", "P", "1,2:3", {}},
      {" анк @И$T:P,", true, " анк ", "И", "T", "P", "", {}},
      // Delimiters missing or out of order.
      {"АНК И$T:P,0>>x", false, "АНК И$T:P,0", "", "", "", "", {"x"}},
      {"АНК@И:T$P,0>>", false, "АНК", "", "", "", "", {}},
      {"АНК@И$T:P>>Fam", false, "АНК", "", "", "", "", {"Fam"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TCheckRule r = ParseCheckRule(U(c.text));
    EXPECT_EQ(r.wellFormed, c.wellFormed);
    EXPECT_EQ(r.kindText, U(c.kindText));
    EXPECT_EQ(r.items, c.items);
    if (!c.wellFormed) continue;
    EXPECT_EQ(r.connectiveText, U(c.connective));
    EXPECT_EQ(r.table, U(c.table));
    EXPECT_EQ(r.predicate, U(c.predicate));
    EXPECT_EQ(r.argument, U(c.argument));
  }
}

TEST(CheckRuleParse, KindNumber) {
  struct {
    const char* text;
    int kind;
  } cases[] = {
      {"АНК", 1}, {"ОБМ", 2}, {"ДУБ", 3}, {"ИН3", 4}, {"ИН4", 5}, {"КОН", 6}, {"ДВ1", 7}, {"ДВ3", 8},
      // Trimmed, then the first three characters, upper-cased.
      {"  ин4  ", 5}, {"АНКЕТА", 1}, {"дв3x", 8},
      // No prefix matches: kind 0, which has no rules.
      {"", 0}, {"XYZ", 0}, {"АН", 0}, {"ИН 4", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckKindNumber(U(c.text)), c.kind) << c.text;
  for (int k : {0, 9, 10, 11, 12, -1, 13}) EXPECT_TRUE(CheckKindPrefix(k).isEmpty()) << k;
}

TEST(CheckRuleParse, Connectives) {
  struct {
    const char* text;
    TCheckConnective c;
  } cases[] = {
      {"И", TCheckConnective::And},          {"ИЛИ", TCheckConnective::Or},
      {"(И", TCheckConnective::OpenAnd},     {"(ИЛИ", TCheckConnective::OpenOr},
      {")И", TCheckConnective::CloseAnd},    {")ИЛИ", TCheckConnective::CloseOr},
      {"", TCheckConnective::Invalid},       {"(", TCheckConnective::Invalid},
      {"И ", TCheckConnective::Invalid},     {"AND", TCheckConnective::Invalid},
      {"((И", TCheckConnective::Invalid},    {"И)", TCheckConnective::Invalid},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCheckConnective(U(c.text)), c.c) << c.text;
}

TEST(CheckRuleTable, HoldsSixtyThreeWellFormedRulesInOrder) {
  const auto& rules = TCheckRuleTable::Rules();
  ASSERT_EQ(rules.size(), 63u);
  EXPECT_EQ(rules[2].text, U("АНК@(И$Dbf_PersInfo:==========,3>>"));
  EXPECT_EQ(rules[17].text, U("ИН4@ИЛИ$Dbf_Stage:ЕстьЗаписьСоЗначениемПоля,Stg_Info3>>ДЕКРЕТ*ДЕТИ"));
  EXPECT_EQ(rules[23].text, U("ИН4@ИЛИ$Dbf_PersDue:NЗаполнено,1>>CorrType"));
  EXPECT_EQ(rules[62].text, U("ДВ3@И$Dbf_AddPays:ТаблицаНеПуста,0>>"));

  // Rule count per kind, and every kind's brackets close at its end.
  const int expected[kCheckKindCount] = {0, 11, 9, 12, 10, 13, 3, 3, 2, 0, 0, 0, 0};
  int count[kCheckKindCount] = {};
  int depth[kCheckKindCount] = {};
  int maxDepth[kCheckKindCount] = {};
  for (const TCheckRule& r : rules) {
    SCOPED_TRACE(r.text.toStdString());
    ASSERT_TRUE(r.wellFormed);
    ASSERT_NE(r.connective, TCheckConnective::Invalid);
    ASSERT_GE(r.kind, 1);
    ASSERT_LE(r.kind, 8);
    ++count[r.kind];
    if (r.Opens()) maxDepth[r.kind] = std::max(maxDepth[r.kind], ++depth[r.kind]);
    if (r.Closes()) {
      ASSERT_GE(--depth[r.kind], 0);
    }
    // Bracket rules carry no predicate; every other rule has a known one.
    EXPECT_EQ(r.Opens() || r.Closes(), r.predicate == U("=========="));
    if (!r.Opens() && !r.Closes()) {
      EXPECT_NE(CheckPredicateOf(r.predicate), TCheckPredicate::Other);
    }
  }
  for (int k = 0; k < kCheckKindCount; ++k) {
    EXPECT_EQ(count[k], expected[k]) << "kind " << k;
    EXPECT_EQ(depth[k], 0) << "kind " << k;
  }
  EXPECT_EQ(maxDepth[4], 2);  // the only nested brackets
}

// Every table and field a rule names exists in the database schema, so
// the rules never fail on a database of the current structure.
TEST(CheckRuleTable, NamesOnlyTablesAndFieldsOfTheSchema) {
  for (const TCheckRule& r : TCheckRuleTable::Rules()) {
    SCOPED_TRACE(r.text.toStdString());
    const TTableDef* def = TSchema::FindByObject(r.table);
    ASSERT_NE(def, nullptr);
    switch (CheckPredicateOf(r.predicate)) {
      case TCheckPredicate::AllFilled:
      case TCheckPredicate::NFilled:
      case TCheckPredicate::HasFilledRecord:
        EXPECT_FALSE(r.items.isEmpty());
        for (const QString& f : r.items) EXPECT_GE(def->FieldIndex(f), 0) << f.toStdString();
        break;
      case TCheckPredicate::FieldValues:
      case TCheckPredicate::HasRecordWithValue:
        EXPECT_GE(def->FieldIndex(r.argument), 0);
        break;
      default:
        break;
    }
  }
}

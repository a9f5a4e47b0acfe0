// The program's rule table over in-memory tables shaped like the database's.
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "checks/check_rules.h"
#include "memory_check_table.h"
#include "person_cases.h"
#include "storage/schema.h"
#include "support/scripted_user_io.h"

namespace {

// What the data module would show: the person's row and the child rows of
// the person (and, where the table is year-bound, of the year).
void Fill(TMemoryCheckTables& tables, const TPersonData& d) {
  AddLike(tables, "Dbf_PersInfo").Row(d.person);
  for (const char* name : {"Dbf_PersDue", "Dbf_Stage", "Dbf_Pays", "Dbf_Change", "Dbf_Dubl", "Dbf_ConvOrg",
                           "Dbf_AddPays"}) {
    const QString object = QString::fromLatin1(name);
    TMemoryCheckTable& t = AddLike(tables, object);
    const bool yearBound = TSchema::Get(object).FieldIndex("InfoYear") >= 0;
    for (const TRow& row : d.children.value(object)) {
      const QString other = row.value(kOther);
      if (other == "person" || (other == "year" && yearBound)) continue;
      t.Row(row);
    }
    t.First();
  }
}

}  // namespace

TEST(CheckKindsInMemory, EveryWayOfBeingIncomplete) {
  for (const TKindCase& c : PersonCases::KindCases()) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.name);
    TPersonData d = PersonCases::CompletePerson(c.kind);
    c.edit(d);
    TMemoryCheckTables tables;
    Fill(tables, d);
    TScriptedUserIo io;
    TCheckRules rules(&io);
    EXPECT_EQ(rules.EvaluateCheckRules(c.kind, tables), c.complete);
    EXPECT_TRUE(io.messages.empty());
  }
}

TEST(CheckKindsInMemory, TheCompletePersonOfOneKindIsNotCompleteForEveryOther) {
  // Guards against cases that pass for a reason other than their data.
  for (int kind = 1; kind <= 8; ++kind) {
    TMemoryCheckTables tables;
    Fill(tables, TPersonData{});
    TCheckRules rules;
    EXPECT_FALSE(rules.EvaluateCheckRules(kind, tables)) << kind;
  }
}

TEST(CheckKindsInMemory, AMissingTableEndsTheEvaluation) {
  TMemoryCheckTables tables;
  TPersonData d = PersonCases::CompletePerson(5);
  AddLike(tables, "Dbf_PersInfo").Row(d.person);  // no Dbf_PersDue
  TScriptedUserIo io;
  TCheckRules rules(&io);
  EXPECT_FALSE(rules.EvaluateCheckRules(5, tables));
  EXPECT_FALSE(rules.EvaluateCheckRules(5, tables));
  EXPECT_EQ(io.Texts("error"), QStringList{TCheckRules::InternalErrorText()});
  // Kinds that only read the person table still work.
  TPersonData p7 = PersonCases::CompletePerson(7);
  TMemoryCheckTables only;
  AddLike(only, "Dbf_PersInfo").Row(p7.person);
  EXPECT_TRUE(rules.EvaluateCheckRules(7, only));
}

TEST(CheckKindsInMemory, ATableWithoutARuleFieldEndsTheEvaluation) {
  // A person table of an older structure, without the declaration fields.
  TMemoryCheckTables tables;
  tables.Add("Dbf_PersInfo", {{"FAM", TCheckFieldKind::Text}, {"NAME1", TCheckFieldKind::Text}})
      .Row({{"FAM", "A"}, {"NAME1", "B"}});
  TScriptedUserIo io;
  TCheckRules rules(&io);
  EXPECT_FALSE(rules.EvaluateCheckRules(7, tables));
  EXPECT_EQ(io.Texts("error"), QStringList{TCheckRules::FieldNotFoundText()});
}

// The predicates over a real person table: how each field type of the
// engine reads, and so whether it counts as filled.
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "check_database.h"
#include "checks/check_predicate.h"
#include "checks/data_box_check_data.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TEST(DbfCheckTable, FilledPerFieldTypeOfTheEngine) {
  // FAM is character, TDOC and BCOUNTRY numeric, DATEGIVE a date,
  // DECLADDPAY a logical.
  struct {
    const char* name;
    TRow person;
    const char* rule;
    bool result;
  } cases[] = {
      {"text", {{"FAM", U("ИВАНОВ")}}, "ВсеЗаполнены,0>>FAM", true},
      {"blank text", {{"FAM", "   "}}, "ВсеЗаполнены,0>>FAM", false},
      {"blank text, counted", {{"FAM", "   "}}, "NЗаполнено,1>>FAM", false},
      {"leading blank kept", {{"FAM", U(" И")}}, "ВсеЗаполнены,0>>FAM", true},
      {"number", {{"TDOC", "14"}}, "ВсеЗаполнены,0>>TDOC", true},
      {"number 0", {{"TDOC", "0"}}, "ВсеЗаполнены,0>>TDOC", false},
      {"number never set", {}, "ВсеЗаполнены,0>>TDOC", false},
      {"number 0, counted", {{"TDOC", "0"}}, "NЗаполнено,1>>TDOC", false},
      {"one of two numbers", {{"TDOC", "0"}, {"BCOUNTRY", "643"}}, "NЗаполнено,1>>TDOC*BCOUNTRY", true},
      {"date", {{"DATEGIVE", "01.02.2003"}}, "ВсеЗаполнены,0>>DATEGIVE", true},
      {"no date", {}, "ВсеЗаполнены,0>>DATEGIVE", false},
      {"no date, counted", {}, "NЗаполнено,1>>DATEGIVE", false},
      // A logical holds a value either way; its truth is what the value test asks.
      {"logical false", {{"DECLADDPAY", "F"}}, "ВсеЗаполнены,0>>DECLADDPAY", true},
      {"logical true", {{"DECLADDPAY", "T"}}, "ЗначенияПоля,DECLADDPAY>>1", true},
      {"logical false, value", {{"DECLADDPAY", "F"}}, "ЗначенияПоля,DECLADDPAY>>1", false},
      {"logical never set, value", {}, "ЗначенияПоля,DECLADDPAY>>0", true},
      {"text value, any case", {{"FAM", U("декрет")}}, "ЗначенияПоля,FAM>>ДЕТИ*ДЕКРЕТ", true},
      {"number value", {{"TDOC", "14"}}, "ЗначенияПоля,TDOC>>14", true},
  };
  TCheckDatabase db;
  TDataBoxCheckTables tables(db.Box());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPersonData d;
    d.person = c.person;
    db.AddPerson(d, 2005);
    TCheckTable* t = tables.FindTable(QStringLiteral("dbf_persinfo"));
    ASSERT_NE(t, nullptr);
    const TCheckOutcome o = EvaluateCheckPredicate(ParseCheckRule(U("x@И$Dbf_PersInfo:") + U(c.rule)), *t);
    EXPECT_EQ(o.status, TCheckOutcome::TStatus::Ok) << o.detail.toStdString();
    EXPECT_EQ(o.result, c.result);
  }
  // A table the data module does not have is unknown.
  EXPECT_EQ(tables.FindTable(QStringLiteral("Dbf_Nowhere")), nullptr);
}

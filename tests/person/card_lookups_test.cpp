// The look-up lists of the person card's classifier fields.
#include <gtest/gtest.h>

#include "person/card_lookups.h"
#include "storage/data_box.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"

namespace {

// The living conditions of the pre-registration data are the territorial
// conditions in force on 31.12.2001, whatever the reporting year.
TEST(CardLookups, LivingConditionsAreTheTerritorialCodesOfTheEndOf2001) {
  TTempDatabase db;
  db.Box().SetWorkMode(6);
  db.Box().SetReportYear(2010);
  struct {
    const char* code;
    QDate from, to;
  } rows[] = {
      {"МКС", QDate(1990, 1, 1), QDate()},               // open end
      {"РКС", QDate(), QDate(2001, 12, 31)},             // ends on the day
      {"НОВ", QDate(2002, 1, 1), QDate()},               // too late
      {"СТР", QDate(1980, 1, 1), QDate(2001, 12, 30)},   // ended the day before
      {"ВСЕ", QDate(), QDate()},                         // always
  };
  TDbTable& terr = db.T("Dbf_CLTerr");
  for (const auto& r : rows) {
    terr.Append();
    terr.SetString("ST_CODE", QString::fromUtf8(r.code));
    terr.SetDate("D_BEGIN", r.from);
    terr.SetDate("D_END", r.to);
    terr.SetString("NAME", QStringLiteral("УСЛОВИЯ ") + QString::fromUtf8(r.code));
    terr.Post();
  }
  ASSERT_TRUE(Person::HasCardChoices("LiveCond"));
  QStringList codes;
  for (const TCodeChoice& c : Person::CardChoices(db.Box(), "LIVECOND")) codes << c.code;
  EXPECT_EQ(codes, (QStringList{"МКС", "РКС", "ВСЕ"}));
  EXPECT_EQ(Person::CardChoices(db.Box(), "LIVECOND").front().name, "УСЛОВИЯ МКС");
}

}  // namespace

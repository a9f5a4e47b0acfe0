// The one way completeness is asked (list mark, filter, forming, the
// command line): the kept mark where the field has a place for the year,
// the check rules past it.
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "check_database.h"
#include "checks/full_inf_set.h"
#include "checks/live_completeness.h"
#include "codes/clock.h"

namespace {

TEST(LiveCompleteness, KeptMarkOrTheRulesAndTheListsFlags) {
  const TClockPin pin(QDate(2013, 6, 1));
  TCheckDatabase db;
  db.Box().SetWorkMode(5);
  TPersonData complete = PersonCases::CompletePerson(5);
  complete.children["Dbf_Stage"][0]["PER_BEGIN"] = "01.01.2012";
  complete.children["Dbf_Stage"][0]["PER_END"] = "31.12.2012";
  TPersonData bare;
  bare.person = {{"FAM", QStringLiteral("БОРИСОВ")}, {"NAME1", QStringLiteral("ИВАН")}};

  // 2005 is kept in the field: the mark answers, whatever the data; 2012
  // lies past it: the rules answer.
  TFullInfSet keptIncomplete;
  keptIncomplete.Set(5, 2005, false);
  TPersonData completeButMarked = PersonCases::CompletePerson(5);
  completeButMarked.person["FULLINFSET"] = keptIncomplete.Text();
  struct {
    const char* name;
    TPersonData data;
    int year;
    bool complete;
    const char* flags;
  } cases[] = {
      {"complete, late year", complete, 2012, true, ""},
      {"no data, late year", bare, 2012, false, "НД"},
      {"kept incomplete", completeButMarked, 2005, false, "НД"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db.AddPerson(c.data, c.year);
    TLiveCompleteness live(db.Box());
    EXPECT_EQ(live.Complete(5), c.complete);
    EXPECT_EQ(live.Flags(), QString::fromUtf8(c.flags));
  }
  EXPECT_FALSE(TLiveCompleteness::Kept(QString(), 5, 2012).has_value());
  EXPECT_EQ(TLiveCompleteness::Kept(keptIncomplete.Text(), 5, 2005), std::optional<bool>(false));
}

}  // namespace

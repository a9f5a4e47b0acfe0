// The yearly information's export order reads each person's contribution
// and periods itself and leaves the other child tables alone; what the
// run leaves out must still be asked of the person's own rows.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "checks/check_database.h"
#include "codes/clock.h"
#include "codes/work_modes.h"
#include "packs/pack_forming.h"
#include "packs/pack_registry.h"
#include "storage/data_box.h"

namespace {

constexpr int kLateYear = 2012;  // past the kept completeness marks

class Szv4ExportOrderTest : public ::testing::Test {
protected:
  TClockPin late{QDate(2013, 6, 1)};
  TCheckDatabase db;
  QTemporaryDir out;

  qint64 Complete(const char* fam) {
    TPersonData d = PersonCases::CompletePerson(Codes::kModeSZV4);
    d.person["FAM"] = QString::fromUtf8(fam);
    d.children["Dbf_Stage"][0]["PER_BEGIN"] = "01.01.2012";
    d.children["Dbf_Stage"][0]["PER_END"] = "31.12.2012";
    return db.AddPerson(d, kLateYear);
  }
  // Named, with a period, but no contribution row: the rules find it incomplete.
  qint64 Incomplete(const char* fam) {
    TPersonData d = PersonCases::CompletePerson(Codes::kModeSZV4);
    d.person["FAM"] = QString::fromUtf8(fam);
    d.children.remove("Dbf_PersDue");
    d.children["Dbf_Stage"][0]["PER_BEGIN"] = "01.01.2012";
    d.children["Dbf_Stage"][0]["PER_END"] = "31.12.2012";
    return db.AddPerson(d, kLateYear);
  }
  TFormingOptions Options() {
    TFormingOptions o;
    o.mode = Codes::kModeSZV4;
    o.year = kLateYear;
    o.date = QDate(2013, 1, 15);
    o.countForms = false;
    o.keepFolder = out.path();
    return o;
  }
  std::vector<qint64> Formed(const TFormingResult& r) {
    TPackRegistry reg(db.Box());
    std::vector<qint64> persons;
    for (const TFormedPack& p : r.packs)
      for (const TPackDocument& d : reg.Documents(*reg.Row(p.uniqNum))) persons.push_back(d.person);
    std::sort(persons.begin(), persons.end());
    return persons;
  }
};

// No mark answers for the year: the rules read the person's rows, and
// the incomplete person stays out unless incomplete data are asked for.
TEST_F(Szv4ExportOrderTest, LateYearCompletenessIsAskedOfEachPersonsOwnRows) {
  const qint64 a = Complete("АНДРЕЕВ");
  Incomplete("БОРИСОВ");
  const qint64 c = Complete("ВАСИЛЬЕВ");
  // The person the windows show is the first of the order: read for the
  // order's key width before the walk reaches it.
  db.GoToPerson(a);
  struct TCase {
    bool includeNonFull;
    int documents;
  } cases[] = {{false, 2}, {true, 3}};
  for (const TCase& k : cases) {
    TFormingOptions o = Options();
    o.testMode = true;
    o.includeNonFull = k.includeNonFull;
    const TFormingResult r = TPackForming(db.Box()).Run(o);
    int documents = 0;
    for (const TFormedPack& p : r.packs) documents += p.documents;
    EXPECT_EQ(documents, k.documents) << k.includeNonFull;
  }
  TFormingOptions o = Options();
  o.includeNonFull = false;
  EXPECT_EQ(Formed(TPackForming(db.Box()).Run(o)), (std::vector<qint64>{a, c}));
}

// A person already in a pack of the year is not formed again; one added
// since is.
TEST_F(Szv4ExportOrderTest, UnloadedPersonsStayOutOfTheNextRun) {
  Complete("АНДРЕЕВ");
  Complete("БОРИСОВ");
  ASSERT_EQ(Formed(TPackForming(db.Box()).Run(Options())).size(), 2u);
  const qint64 added = Complete("ВАСИЛЬЕВ");
  EXPECT_EQ(Formed(TPackForming(db.Box()).Run(Options())), (std::vector<qint64>{added}));
  EXPECT_TRUE(TPackForming(db.Box()).Run(Options()).nothingToDo);
}

}  // namespace

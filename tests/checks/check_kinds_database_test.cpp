// The program's rule table over a real database, through the data module.
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "check_database.h"
#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "checks/full_inf_set.h"
#include "codes/clock.h"
#include "platform/dbf/dbf_table.h"

TEST(CheckKindsInDatabase, EveryWayOfBeingIncomplete) {
  // One database for all cases: each person's rows must stay out of the
  // others' checks.
  TCheckDatabase db;
  TDataBoxCheckData data(db.Box());
  TCompleteness comp(data, &db.Io());
  for (const TKindCase& c : PersonCases::KindCases()) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.name);
    TPersonData d = PersonCases::CompletePerson(c.kind);
    c.edit(d);
    const int year = PersonCases::CaseYear(c.kind);
    db.AddPerson(d, year);
    EXPECT_EQ(comp.EvaluateCheckRules(c.kind), c.complete);
  }
  EXPECT_TRUE(db.Io().Texts("error").isEmpty()) << db.Io().Texts("error").join('\n').toStdString();
}

TEST(CheckKindsInDatabase, ThePersonsMarkIsStoredInTheTable) {
  TCheckDatabase db;
  TDataBoxCheckData data(db.Box());
  TCompleteness comp(data, &db.Io());
  TPersonData complete = PersonCases::CompletePerson(5);
  const qint64 a = db.AddPerson(complete, 2005);
  TPersonData incomplete = complete;
  incomplete.children.remove("Dbf_Stage");
  const qint64 b = db.AddPerson(incomplete, 2005);

  db.Box().SetWorkMode(5);
  for (qint64 key : {a, b}) {
    db.GoToPerson(key);
    comp.UpdateCompleteness();
  }
  // Read back through a cursor of its own, as another program would.
  Dbf::TDbfTable file;
  file.Open(db.Box().Get("Dbf_PersInfo").FilePath(), Dbf::TOpenMode::Shared, true);
  ASSERT_TRUE(file.Locate("UNIQNUM", QVariant(a)));
  EXPECT_EQ(TFullInfSet(file.GetString("FULLINFSET")).Test(5, 2005), true);
  EXPECT_TRUE(TDataBox::CompletenessBit(file.GetString("FULLINFSET"), 5, 2005));
  ASSERT_TRUE(file.Locate("UNIQNUM", QVariant(b)));
  EXPECT_EQ(TFullInfSet(file.GetString("FULLINFSET")).Test(5, 2005), false);

  // The person list shows the mark.
  db.GoToPerson(a);
  EXPECT_EQ(db.Box().FlagsText(), QString());
  db.GoToPerson(b);
  EXPECT_EQ(db.Box().FlagsText(), QStringLiteral("НД"));
}

TEST(CheckKindsInDatabase, AMarkBeyondTheFieldLeavesItAsItWas) {
  TCheckDatabase db;
  TDataBoxCheckData data(db.Box());
  TCompleteness comp(data, &db.Io());
  TPersonData d = PersonCases::CompletePerson(5);
  d.person["FULLINFSET"] = QStringLiteral("abc");
  const qint64 key = db.AddPerson(d, 2015);
  db.Box().SetWorkMode(5);
  db.GoToPerson(key);
  const TCompletenessOutcome out = comp.UpdateCompleteness();  // position 174
  EXPECT_TRUE(out.evaluated);
  EXPECT_TRUE(out.complete);
  EXPECT_FALSE(out.stored);
  EXPECT_FALSE(out.written);
  EXPECT_EQ(db.Box().Get("Dbf_PersInfo").GetString("FULLINFSET"), QStringLiteral("abc"));
}

TEST(CheckKindsInDatabase, UpdateAllCompletenessRestoresTheView) {
  const TClockPin pin(QDate(2009, 3, 1));
  TCheckDatabase db;
  TDataBoxCheckData data(db.Box());
  TCompleteness comp(data, &db.Io());
  TPersonData d = PersonCases::CompletePerson(5);
  db.AddPerson(d, 2004);            // complete in 2004 ...
  TPersonData extra;
  extra.children["Dbf_PersDue"] = {{{"CATCODE", "X"}}};
  const qint64 key = db.Box().Get("Dbf_PersInfo").GetInt("UNIQNUM");
  // ... and a row of 2006 for the same person, added while 2006 is shown.
  db.Box().SetReportYear(2006);
  db.GoToPerson(key);
  TDbTable& due = db.Box().Get("Dbf_PersDue");
  due.Append();
  due.SetString("CATCODE", "X");
  due.Post();

  db.Box().SetReportYear(2006);
  db.Box().SetWorkMode(5);
  db.GoToPerson(key);
  EXPECT_TRUE(comp.UpdateAllCompleteness());

  const TFullInfSet marks(db.Box().Get("Dbf_PersInfo").GetString("FULLINFSET"));
  EXPECT_EQ(marks.Test(5, 2004), true);
  EXPECT_EQ(marks.Test(5, 2006), false);
  EXPECT_EQ(marks.Test(1, 2004), false);
  EXPECT_EQ(marks.Test(0, 2009), true);
  EXPECT_EQ(marks.Test(12, 2002), true);
  // Back on 2006, with the child tables showing that year's rows.
  EXPECT_EQ(db.Box().ReportYear(), 2006);
  EXPECT_EQ(db.Box().WorkMode(), 5);
  due.First();
  ASSERT_FALSE(due.Eof());
  EXPECT_EQ(due.GetInt("InfoYear"), 2006);
  EXPECT_EQ(due.VisibleCount(), 1u);
  // Nothing changed since: nothing written.
  EXPECT_FALSE(comp.UpdateAllCompleteness());
}

// Pack loads and imports move between persons in the bulk-operation state,
// where the child tables do not follow the person list.
TEST(CheckKindsInDatabase, UpdateAllCompletenessJudgesTheCurrentPersonInABulkRun) {
  const TClockPin pin(QDate(2009, 3, 1));
  TCheckDatabase db;
  TDataBoxCheckData data(db.Box());
  TCompleteness comp(data, &db.Io());
  const qint64 complete = db.AddPerson(PersonCases::CompletePerson(5), 2004);
  TPersonData bare = PersonCases::CompletePerson(5);
  bare.children.clear();
  const qint64 other = db.AddPerson(bare, 2004);  // the tables now show this person's (no) rows

  db.Box().SetWorkMode(5);
  db.Box().SetBulk(true);
  TDbTable& pers = db.Box().Get("Dbf_PersInfo");
  struct {
    qint64 key;
    bool complete;
  } cases[] = {{complete, true}, {other, false}, {complete, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(pers.Locate("UNIQNUM", QVariant(c.key)));
    comp.UpdateAllCompleteness();
    EXPECT_EQ(TFullInfSet(pers.GetString("FULLINFSET")).Test(5, 2004), c.complete);
    EXPECT_TRUE(db.Box().Bulk());
  }
  EXPECT_TRUE(db.Io().Texts("error").isEmpty());
}

namespace {
// The data module's check data that cannot tell the years of a person's
// rows: every year is judged on its own rows.
class TEveryYearCheckData : public TDataBoxCheckData {
public:
  using TDataBoxCheckData::TDataBoxCheckData;
  std::optional<QSet<int>> YearsWithRows() override { return std::nullopt; }
};
}  // namespace

// Years without rows of the person are judged once for all of them; the
// marks must come out as when every year is judged on its own.
TEST(CheckKindsInDatabase, YearsWithoutRowsGiveTheSameMarksAsEveryYearJudged) {
  const TClockPin pin(QDate(2012, 3, 1));
  for (const bool bulk : {false, true}) {
    SCOPED_TRACE(bulk ? "bulk run" : "person list");
    TCheckDatabase db;
    TDataBoxCheckData fast(db.Box());
    TEveryYearCheckData full(db.Box());
    TCompleteness byRows(fast, &db.Io()), everyYear(full, &db.Io());
    int differing = 0;
    for (const TKindCase& c : PersonCases::KindCases()) {
      SCOPED_TRACE(std::to_string(c.kind) + " " + c.name);
      TPersonData d = PersonCases::CompletePerson(c.kind);
      c.edit(d);
      const qint64 key = db.AddPerson(d, PersonCases::CaseYear(c.kind));
      db.Box().SetReportYear(2004);
      db.Box().SetBulk(bulk);
      QString marks[2];
      for (int run = 0; run < 2; ++run) {
        db.GoToPerson(key);
        fast.WriteFullInfSet(QString());
        (run == 0 ? everyYear : byRows).UpdateAllCompleteness();
        marks[run] = db.Box().Get("Dbf_PersInfo").GetString("FULLINFSET");
        // The view is put back for the year shown.
        EXPECT_EQ(db.Box().ReportYear(), 2004);
      }
      db.Box().SetBulk(false);
      EXPECT_EQ(marks[1], marks[0]);
      if (marks[0] != QString(marks[0].size(), QLatin1Char('0'))) ++differing;
    }
    EXPECT_GT(differing, 10) << "the cases set some marks";
  }
}

/*
 * Tests the storage of a person's work periods for a year: main periods, additional lines tied to
 * a main period by mainKey, and periods before registration with their employer rows. Rows are
 * saved from a TMemStage and loaded back as TStageRow lists filtered by person, year and work
 * mode. TStageEditor is driven over the box's own TMemStage, where each Begin call opens a pending
 * row that PostEntry or CancelEntry must close. Mass corrections run across all persons. Each test
 * gets a fresh temporary database with reporting year 2005, work mode 5 and two persons.
 */
#include "dues/stage_store.h"

#include <gtest/gtest.h>

#include "dues/mass_corrections.h"
#include "dues/pers_due_store.h"
#include "dues/stage_editor.h"
#include "support/temp_database.h"

namespace {

constexpr int kYear = 2005;

// Scope and tag are cleared so every record is counted, not only those of an earlier filter or
// order; the loop also ends when RecNo() is 0.
int CountRows(TDbTable& t) {
  t.ClearScope();
  t.SetTag(QString());
  int n = 0;
  for (t.First(); t.RecNo() != 0 && !t.Eof(); t.Next()) ++n;
  return n;
}

class StageStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    db.Box().SetReportYear(kYear);
    db.Box().SetWorkMode(5);
    persons = db.AddPersons(2);
  }
  // Each call takes a new key from NewKey, so two periods built this way never share one.
  TStageRow Main(int begin, int end) {
    TStageRow r;
    r.uniqNum = StageStore::NewKey(db.Box(), 5);
    r.uniqLev1 = persons[0];
    r.infoYear = kYear;
    r.perBegin = begin;
    r.perEnd = end;
    return r;
  }
  TTempDatabase db;
  QList<qint64> persons;
};

TEST_F(StageStoreTest, PeriodsAndLinesSurviveSaveAndLoad) {
  TStageRow a = Main(20050101, 20050630);
  a.terCond = "РКС";
  a.regKoef = 150;
  a.stgInfo3 = "";
  TStageRow b = Main(20050701, 20051231);
  b.wrkRsn = "28-СМ";
  b.wrkInfo3 = 75;
  b.stgRsn = "ВОДОЛАЗ";
  b.stgInfo1 = 120;
  // A copy of a with key 0, stageType 1 and mainKey set to a's key is an additional line under a;
  // after the reload it comes back equal, key 0 included, right after its period.
  TStageRow line = a;
  line.uniqNum = 0;
  line.stageType = 1;
  line.mainKey = a.uniqNum;
  line.terCond.clear();
  line.regKoef = 0;
  line.specCond = "27-1";
  line.posCode = "1010100А";
  TMemStage mem;
  mem.Load({a, line, b});
  StageStore::Save(db.Box(), mem, persons[0], kYear, 5);
  db.Reopen();
  const auto back = StageStore::Load(db.Box(), persons[0], kYear, 5);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0], a);
  EXPECT_EQ(back[1], line);
  EXPECT_EQ(back[2], b);
  EXPECT_TRUE(StageStore::Load(db.Box(), persons[1], kYear, 5).empty());
  EXPECT_TRUE(StageStore::Load(db.Box(), persons[0], kYear + 1, 5).empty());
}

TEST_F(StageStoreTest, DeletedPeriodsLeaveWithTheirLines) {
  TStageRow a = Main(20050101, 20050630), b = Main(20050701, 20051231);
  a.terCond = "РКС";
  TStageRow line = a;
  line.uniqNum = 0;
  line.stageType = 1;
  line.mainKey = a.uniqNum;
  line.terCond.clear();
  line.specCond = "27-3";
  TMemStage mem;
  mem.Load({a, line, b});
  StageStore::Save(db.Box(), mem, persons[0], kYear, 5);

  TMemStage again;
  StageStore::LoadInto(again, db.Box(), persons[0], kYear, 5);
  // Row 0 is period a; marking it deleted and saving removes its additional line too, which leaves
  // Dbf_PrivStg empty and one period in Dbf_Stage.
  again.MarkDeleted(0);
  StageStore::Save(db.Box(), again, persons[0], kYear, 5);
  const auto back = StageStore::Load(db.Box(), persons[0], kYear, 5);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].uniqNum, b.uniqNum);
  EXPECT_EQ(CountRows(db.T("Dbf_PrivStg")), 0);
  EXPECT_EQ(CountRows(db.T("Dbf_Stage")), 1);
}

TEST_F(StageStoreTest, PeriodsBeforeRegistration) {
  db.Box().SetWorkMode(6);
  TStageRow a;
  a.uniqNum = StageStore::NewKey(db.Box(), 6);
  a.perBegin = 19900101;
  a.perEnd = 19951231;
  a.organ = "ЗАВОД";
  a.actCode = "РАБОТА";
  a.craft = "ТОКАРЬ";
  a.stgInfo0 = 1;
  TStageRow b = a;
  b.uniqNum = StageStore::NewKey(db.Box(), 6);
  b.perBegin = 19960101;
  b.perEnd = 19981231;
  b.organ = "ШАХТА";
  b.terCond = "МКС";
  b.regKoef = 140;
  TMemStage mem;
  mem.Load({a, b});
  // Work mode 6 with year 2002: each period names its employer, and the two different names give
  // two Dbf_ConvOrg rows.
  StageStore::Save(db.Box(), mem, persons[0], 2002, 6);
  db.Reopen();
  auto back = StageStore::Load(db.Box(), persons[0], 2002, 6);
  ASSERT_EQ(back.size(), 2u);
  // a and b were built without person and year, so these two fields are zeroed and only the rest
  // is compared.
  for (auto& r : back) r.uniqLev1 = 0, r.infoYear = 0;
  EXPECT_EQ(back[0], a);
  EXPECT_EQ(back[1], b);
  EXPECT_EQ(CountRows(db.T("Dbf_ConvOrg")), 2);
}

TEST_F(StageStoreTest, EditorAddsProposesRefusesAndCancels) {
  TScriptedUserIo& io = db.Io();
  TMemStage& mem = db.Box().MemStage();
  // The box's shared TMemStage is emptied so the editor starts on a year with no periods.
  mem.Clear();
  TStageEditor ed(db.Box(), mem, persons[0], kYear, 5);

  // An empty year proposes the whole year.
  ASSERT_TRUE(ed.BeginAddMain());
  EXPECT_EQ(mem.PendingRow().perBegin, 20050101);
  EXPECT_EQ(mem.PendingRow().perEnd, 20051231);
  mem.PendingRow().perEnd = 20050630;
  int at = -1;
  ASSERT_TRUE(ed.PostEntry(&at));
  EXPECT_EQ(at, 0);

  // The rest of the year comes next.
  ASSERT_TRUE(ed.BeginAddMain());
  // After a first half ending 30 June the proposal starts the next day and runs to the end of the
  // year.
  EXPECT_EQ(mem.PendingRow().perBegin, 20050701);
  EXPECT_EQ(mem.PendingRow().perEnd, 20051231);
  mem.PendingRow().terCond = "РКС";
  ASSERT_TRUE(ed.PostEntry(&at));

  // An additional line under a period without preference is refused.
  ASSERT_TRUE(ed.BeginAddAdditional(0));
  mem.PendingRow().specCond = "27-3";
  io.messages.clear();
  EXPECT_FALSE(ed.PostEntry());
  EXPECT_EQ(io.Texts("error"), QStringList{StageFormRules::kSaveRefused});
  ed.CancelEntry();
  EXPECT_EQ(mem.Count(), 2);

  // Under the period with a territorial code it is taken.
  ASSERT_TRUE(ed.BeginAddAdditional(1));
  mem.PendingRow().specCond = "27-3";
  ASSERT_TRUE(ed.PostEntry(&at));
  // The line lands at position 2, right after its period at 1.
  EXPECT_EQ(at, 2);

  // An overlapping period is refused at the person's save when the
  // setting says error, and only warned of when it says warning.
  ed.BeginEdit(0);
  // Ending period 0 on 1 July makes it overlap period 1 by one day. The second argument of
  // CheckOverlaps is the setting: 2 refuses with an error, 1 passes with a warning, 0 passes.
  mem.PendingRow().perEnd = 20050701;
  ASSERT_TRUE(ed.PostEntry());
  io.messages.clear();
  EXPECT_FALSE(TStageEditor::CheckOverlaps(mem, 2, io));
  EXPECT_EQ(io.Texts("error"), QStringList{TStageEditor::kOverlap});
  io.messages.clear();
  EXPECT_TRUE(TStageEditor::CheckOverlaps(mem, 1, io));
  EXPECT_EQ(io.Texts("warning"), QStringList{TStageEditor::kOverlap});
  EXPECT_TRUE(TStageEditor::CheckOverlaps(mem, 0, io));

  // The year is full: adding asks first.
  ed.BeginEdit(0);
  mem.PendingRow().perEnd = 20050630;
  ASSERT_TRUE(ed.PostEntry());
  io.messages.clear();
  io.answers = {false};
  // With the year covered, BeginAddMain asks kYearFull; No gives no pending row, and Yes gives one
  // with no proposed start (perBegin 0).
  EXPECT_FALSE(ed.BeginAddMain());
  EXPECT_EQ(io.Texts("ask"), QStringList{TStageEditor::kYearFull});
  io.answers = {true};
  ASSERT_TRUE(ed.BeginAddMain());
  EXPECT_EQ(mem.PendingRow().perBegin, 0);
  ed.CancelEntry();

  // Deleting asks; No keeps the period.
  io.answers = {false};
  EXPECT_FALSE(ed.Delete(1));
  io.answers = {true};
  // Deleting period 1 also marks its line at 2, and the save leaves only period 0.
  EXPECT_TRUE(ed.Delete(1));
  EXPECT_TRUE(mem.Row(1).deleted);
  EXPECT_TRUE(mem.Row(2).deleted);

  StageStore::Save(db.Box(), mem, persons[0], kYear, 5);
  EXPECT_EQ(StageStore::Load(db.Box(), persons[0], kYear, 5).size(), 1u);
}

TEST_F(StageStoreTest, MassCorrectionOfPeriods) {
  TScriptedUserIo& io = db.Io();
  TStageMassParams add;
  add.values.perBegin = 20050101;
  add.values.perEnd = 20051231;
  add.values.terCond = "РКС";
  add.fields = {"PER_BEGIN", "PER_END", "TER_COND"};
  // Each run asks for confirmation first and the scripted true answers it; count 2 is both
  // persons, each now with one period.
  io.answers = {true};
  int count = 0;
  ASSERT_TRUE(MassCorrections::Stage(db.Box(), add, &count));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(io.Texts("info").contains("Операция успешно завершена"));
  for (qint64 p : persons) {
    const auto rows = StageStore::Load(db.Box(), p, kYear, 5);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].terCond, "РКС");
    EXPECT_NE(rows[0].uniqNum, 0);
  }
  // Adding only where nothing is: nobody.
  add.onlyIfNone = true;
  io.answers = {true};
  ASSERT_TRUE(MassCorrections::Stage(db.Box(), add, &count));
  EXPECT_EQ(count, 0);

  TStageMassParams change;
  change.mode = TStageMassMode::Change;
  change.values.specCond = "27-3";
  // Only the listed field is written, so SPEC_COND changes while terCond keeps РКС; each person
  // has a single period, so onlyIfSingle leaves both counted.
  change.fields = {"SPEC_COND"};
  change.onlyIfSingle = true;
  io.answers = {true};
  ASSERT_TRUE(MassCorrections::Stage(db.Box(), change, &count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(StageStore::Load(db.Box(), persons[1], kYear, 5)[0].specCond, "27-3");
  EXPECT_EQ(StageStore::Load(db.Box(), persons[1], kYear, 5)[0].terCond, "РКС");

  TStageMassParams del;
  del.mode = TStageMassMode::DeleteAll;
  io.answers = {true};
  ASSERT_TRUE(MassCorrections::Stage(db.Box(), del, &count));
  EXPECT_EQ(CountRows(db.T("Dbf_Stage")), 0);

  db.Box().SetWorkMode(4);
  io.messages.clear();
  EXPECT_FALSE(MassCorrections::Stage(db.Box(), del));
  EXPECT_EQ(io.Texts("error"),
            QStringList{"Массовая корректировка стажа возможна только в режиме работы с индивидуальными сведениями"});
}

// The first person already has a row with insurPart 100. The correction writes only CATCODE and
// ACCUMPART, so insurPart stays 100, while the second person, who has no row, gets a new one for
// the year. A No to the confirmation returns false.
TEST_F(StageStoreTest, MassCorrectionOfContributions) {
  TScriptedUserIo& io = db.Io();
  TPersDue first = PersDueRules::NewRecord(persons[0], kYear, 5);
  first.insurPart = 100;
  PersDueStore::Save(db.Box(), first);

  TDuesMassParams p;
  p.values.catCode = "СДП";
  p.values.accumPart = 2550;
  p.fields = {"CATCODE", "ACCUMPART"};
  io.answers = {true};
  int count = 0;
  ASSERT_TRUE(MassCorrections::Dues(db.Box(), p, &count));
  EXPECT_EQ(count, 2);
  const auto a = PersDueStore::Find(db.Box(), persons[0], kYear);
  const auto b = PersDueStore::Find(db.Box(), persons[1], kYear);
  ASSERT_TRUE(a && b);  // the second person received a row
  EXPECT_EQ(a->catCode, "СДП");
  EXPECT_EQ(a->insurPart, 100);
  EXPECT_EQ(a->accumPart, 2550);
  EXPECT_EQ(b->accumPart, 2550);
  EXPECT_EQ(b->uniqLev1, persons[1]);

  io.answers = {false};
  EXPECT_FALSE(MassCorrections::Dues(db.Box(), p));
}

}  // namespace

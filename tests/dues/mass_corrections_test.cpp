// The mass corrections of periods and contributions over the listed
// persons: what each run writes, and that a run which fails or is aborted
// leaves every table as it was.
#include "dues/mass_corrections.h"

#include <gtest/gtest.h>

#include <QFile>

#include "dues/pers_due_store.h"
#include "dues/stage_store.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "support/temp_database.h"

namespace {

// The report year of the fixture rows and of every store call. The values 01.07–31.12 that
// StageParams fills lie inside it, so Stage does not refuse them for their dates before it asks.
constexpr int kYear = 2005;

// The live rows of a table file as stored, read past the data module.
QList<QByteArray> LiveRows(const QString& path) {
  QList<QByteArray> rows;
  // A table file that does not exist yet gives an empty list, so a table the run never created
  // compares equal before and after the run.
  if (!QFile::exists(path)) return rows;
  Dbf::TDbfTable t;
  t.Open(path, Dbf::TOpenMode::Shared, true);
  // Records are read by position from 1 to RecordCount and deleted-marked ones are skipped. Raw
  // field bytes are joined with '|', so a changed byte, an added live row or a removed row each
  // change the result.
  for (quint32 r = 1; r <= t.RecordCount(); ++r) {
    t.GoTo(r);
    if (t.IsDeleted()) continue;
    QByteArray row;
    for (int i = 0; i < t.FieldCount(); ++i) row += t.GetRaw(i) + '|';
    rows << row;
  }
  return rows;
}

class MassCorrectionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    db.Box().SetReportYear(kYear);
    db.Box().SetWorkMode(5);
    // Three persons: the first gets one period and a contributions row with insurPart 12345, the
    // second two periods, the third nothing. Each run therefore meets persons with zero, one and
    // two periods.
    persons = db.AddPersons(3);
    // The first person has one period, the second two, the third none.
    AddPeriod(persons[0], 20050101, 20050630);
    AddPeriod(persons[1], 20050101, 20050331);
    AddPeriod(persons[1], 20050401, 20051231);
    TPersDue due = PersDueRules::NewRecord(persons[0], kYear, 5);
    due.insurPart = 12345;
    PersDueStore::Save(db.Box(), due);
  }
  // BeforeWrite returns a hook by reference that outlives the test. It is cleared so that a
  // throwing hook from one case cannot fire in the next.
  void TearDown() override { MassCorrections::BeforeWrite() = nullptr; }
  void AddPeriod(qint64 person, int begin, int end) {
    // The person's existing periods are loaded first and the whole set is saved through TMemStage.
    // Because of this, the second call for persons[1] adds a period beside the first instead of
    // replacing it.
    std::vector<TStageRow> rows = StageStore::Load(db.Box(), person, kYear, 5);
    TStageRow r;
    r.uniqNum = StageStore::NewKey(db.Box(), 5);
    r.uniqLev1 = person;
    r.infoYear = kYear;
    r.perBegin = begin;
    r.perEnd = end;
    rows.push_back(r);
    TMemStage mem;
    mem.Load(rows);
    StageStore::Save(db.Box(), mem, person, kYear, 5);
  }
  // Snapshot of the three table files in fixed order. Two snapshots are equal only if every live
  // row of every table is byte for byte the same.
  QList<QList<QByteArray>> Tables() {
    return {LiveRows(db.OrgFolder() + "Stage.dbf"), LiveRows(db.OrgFolder() + "PrivStg.dbf"),
            LiveRows(db.OrgFolder() + "PersDue.dbf")};
  }
  std::vector<TStageRow> Periods(int i) { return StageStore::Load(db.Box(), persons[i], kYear, 5); }

  TTempDatabase db;
  QList<qint64> persons;
};

struct TRunCase {
  const char* name;
  std::function<MassCorrections::TRunResult(TDataBox&)> run;
  int writes;  // table writes of the whole run
};

// DeleteAll needs no values. Add and Change get the same three values through StageValues, and a
// refusal fails the test with the returned error text.
TStageMassParams StageParams(TStageMassMode mode) {
  TStageMassParams p;
  p.mode = mode;
  if (mode != TStageMassMode::DeleteAll) {
    QString error;
    EXPECT_TRUE(MassCorrections::StageValues({{"PER_BEGIN", "01.07.2005"}, {"PER_END", "31.12.2005"}, {"TER_COND", "РКС"}},
                                             p, &error))
        << error.toStdString();
  }
  return p;
}

// Each of the four runs counts three table writes, which matches the failure points 1, 2 and 3 of
// MassRunFails.
const TRunCase kRuns[] = {
    {"AddPeriod", [](TDataBox& b) { return MassCorrections::Stage(b, StageParams(TStageMassMode::Add)); }, 3},
    {"ChangePeriods", [](TDataBox& b) { return MassCorrections::Stage(b, StageParams(TStageMassMode::Change)); }, 3},
    {"DeletePeriods", [](TDataBox& b) { return MassCorrections::Stage(b, StageParams(TStageMassMode::DeleteAll)); }, 3},
    {"Contributions",
     [](TDataBox& b) {
       TDuesMassParams p;
       // "25.50" ticks only the accumulation part; the result and the error are not looked at
       // here.
       MassCorrections::DuesValues({{"ACCUMPART", "25.50"}}, p, nullptr);
       return MassCorrections::Dues(b, p);
     },
     3},
};

class MassRunFails : public MassCorrectionsTest, public ::testing::WithParamInterface<std::tuple<TRunCase, int>> {};

// A disk that fails at the n-th write of the run (first, middle, last):
// the tables hold what they held before, and the run says so.
TEST_P(MassRunFails, LeavesEveryTableAsItWas) {
  const auto& [run, failAt] = GetParam();
  const auto before = Tables();
  int writes = 0;
  // The hook counts every write it is told about and throws the write error on the n-th one. With
  // n = 2 or 3, earlier writes have already gone through, so the table comparison below proves
  // they were undone.
  MassCorrections::BeforeWrite() = [&writes, n = failAt](const QString&) {
    if (++writes == n) throw TKvError(QStringLiteral("Ошибка записи в файл"));
  };
  // A single true answers the run's confirmation question, so the run goes on into its writes.
  db.Io().answers = {true};
  const MassCorrections::TRunResult r = run.run(db.Box());
  // If the run stopped before write n, the hook never threw and the checks below would prove
  // nothing about a failure.
  ASSERT_GE(writes, failAt) << "the run made fewer writes than the case expects";
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.persons, 0);
  EXPECT_EQ(Tables(), before);
  // Exactly one error is shown: it begins with the thrown text and ends with the notice that the
  // data were not changed.
  ASSERT_EQ(db.Io().Texts("error").size(), 1);
  EXPECT_TRUE(db.Io().Texts("error")[0].startsWith("Ошибка записи в файл"));
  EXPECT_TRUE(db.Io().Texts("error")[0].endsWith("Данные не изменены."));
  EXPECT_FALSE(db.Io().Texts("info").contains("Операция успешно завершена"));
}

// 4 runs × 3 failure points give 12 tests, named for example "AddPeriod_AtWrite2".
INSTANTIATE_TEST_SUITE_P(Runs, MassRunFails, ::testing::Combine(::testing::ValuesIn(kRuns), ::testing::Values(1, 2, 3)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_AtWrite" +
                                  std::to_string(std::get<1>(info.param));
                         });

// Escape during the run and "Да" to the question: nothing stays written.
TEST_F(MassCorrectionsTest, AnAbortedRunUndoesThePersonsAlreadyWritten) {
  // Every run is aborted, so each one in turn starts from the same fixture tables.
  for (const TRunCase& run : kRuns) {
    SCOPED_TRACE(run.name);
    const auto before = Tables();
    // Messages are cleared so that warning number 0 belongs to this run.
    db.Io().messages.clear();
    db.Io().answers = {true, true};  // the run's question, then "Прервать обработку данных ?"
    db.Io().cancelAfterPolls = 2;    // Escape while the third person is due
    const MassCorrections::TRunResult r = run.run(db.Box());
    // Cancellation and the poll callback are reset so the next run in the loop is not interrupted.
    db.Io().cancelAfterPolls = -1;
    db.Io().onPoll = nullptr;
    EXPECT_FALSE(r.done);
    EXPECT_EQ(Tables(), before);
    EXPECT_TRUE(db.Io().Texts("ask").contains("Прервать обработку данных ?"));
    EXPECT_EQ(db.Io().Texts("warning").value(0), "Обработка прервана.\r\nДанные не изменены.");
  }
}

// The steps build on each other: the period added in the first step makes the third person count
// as having one period in the second.
TEST_F(MassCorrectionsTest, EachRunChangesWhatItSaysAndNothingElse) {
  int count = 0;
  // Adding only where no period is: the third person alone.
  TStageMassParams add = StageParams(TStageMassMode::Add);
  // With onlyIfNone, only the third person (no periods) is touched, so count is 1.
  add.onlyIfNone = true;
  db.Io().answers = {true};
  ASSERT_TRUE(MassCorrections::Stage(db.Box(), add, &count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(db.Io().Texts("info"), QStringList{"Операция успешно завершена"});
  EXPECT_EQ(Periods(0).size(), 1u);
  EXPECT_EQ(Periods(1).size(), 2u);
  ASSERT_EQ(Periods(2).size(), 1u);
  EXPECT_EQ(Periods(2)[0].perBegin, 20050701);
  EXPECT_EQ(Periods(2)[0].terCond, "РКС");

  // Changing only where one period is: the first and the third.
  TStageMassParams change;
  change.mode = TStageMassMode::Change;
  change.onlyIfSingle = true;
  // The field key is given in lower case here and still sets specCond.
  ASSERT_TRUE(MassCorrections::StageValues({{"spec_cond", "27-3"}}, change, nullptr));
  db.Io().answers = {true};
  ASSERT_TRUE(MassCorrections::Stage(db.Box(), change, &count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Periods(0)[0].specCond, "27-3");
  EXPECT_EQ(Periods(0)[0].perBegin, 20050101) << "an unticked field keeps its value";
  // Both periods of the second person stay untouched, because that person has two periods and
  // onlyIfSingle skips them.
  EXPECT_EQ(Periods(1)[0].specCond, "");
  EXPECT_EQ(Periods(1)[1].specCond, "");
  EXPECT_EQ(Periods(2)[0].specCond, "27-3");

  // Declined: nothing.
  db.Io().answers = {false};
  const auto before = Tables();
  EXPECT_FALSE(MassCorrections::Stage(db.Box(), StageParams(TStageMassMode::DeleteAll), &count));
  EXPECT_EQ(Tables(), before);
}

TEST_F(MassCorrectionsTest, ValuesAreReadOneWayForTheWindowAndTheCommandLine) {
  struct TCase {
    QMap<QString, QString> texts;
    bool ok;
    const char* error;
  };
  // An impossible date such as 31.02 is refused with a text that is not compared (nullptr). A
  // comma decimal is accepted. A field that cannot be corrected gets the same message as an
  // unknown name.
  const TCase stageCases[] = {
      {{{"PER_BEGIN", "01.02.2005"}}, true, ""},
      {{{"PER_BEGIN", "31.02.2005"}}, false, nullptr},
      {{{"REGKOEF", "1,5"}}, true, ""},
      {{{"ORGAN", "ЗАВОД"}}, false, "Поле не корректируется: ORGAN"},
      {{{"NOSUCH", "1"}}, false, "Поле не корректируется: NOSUCH"},
  };
  for (const TCase& c : stageCases) {
    TStageMassParams p;
    QString error;
    EXPECT_EQ(MassCorrections::StageValues(c.texts, p, &error), c.ok) << c.texts.firstKey().toStdString();
    // Only cases with a non-empty expected text compare it; every refused case must still produce
    // some error text.
    if (c.error && *c.error) {
      EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
    if (!c.ok) {
      EXPECT_FALSE(error.isEmpty());
    }
  }
  TDuesMassParams d;
  // DuesValues accepts all five fields and counts each as ticked. It reads them leniently: a
  // non-number info type becomes 1, an unreadable sum 0, "10,5" 1050 kopecks, lower-case "авиа"
  // code 1, and " нр " is trimmed and upper-cased.
  ASSERT_TRUE(MassCorrections::DuesValues(
      {{"INFOTYPE", "x"}, {"INSURPART", "abc"}, {"ACCUMPART", "10,5"}, {"DOPCODE", "авиа"}, {"CATCODE", " нр "}}, d, nullptr));
  EXPECT_EQ(d.values.infoType, 1) << "an information type that is no number is 1";
  EXPECT_EQ(d.values.insurPart, 0) << "a sum that cannot be read is 0";
  EXPECT_EQ(d.values.accumPart, 1050);
  EXPECT_EQ(d.values.dopCode, 1);
  EXPECT_EQ(d.values.catCode, "НР");
  EXPECT_EQ(d.fields.size(), 5u);
}

TEST_F(MassCorrectionsTest, DatesOutsideTheYearOrReversedAreRefusedBeforeTheQuestion) {
  const std::pair<QMap<QString, QString>, const char*> cases[] = {
      {{{"PER_BEGIN", "01.01.2010"}}, "Дата начала не должна выходить за рамки отч. периода !"},
      {{{"PER_END", "01.01.2001"}}, "Дата конца не должна выходить за рамки отч. периода !"},
      {{{"PER_BEGIN", "01.06.2005"}, {"PER_END", "31.05.2005"}}, "Неправильно введен период !"},
  };
  // StageValues accepts each date on its own. Stage then refuses the range with one error before
  // any question is asked.
  for (const auto& [texts, message] : cases) {
    TStageMassParams p;
    ASSERT_TRUE(MassCorrections::StageValues(texts, p, nullptr));
    db.Io().messages.clear();
    EXPECT_FALSE(MassCorrections::Stage(db.Box(), p).done);
    EXPECT_EQ(db.Io().Texts("error"), QStringList{QString::fromUtf8(message)});
    EXPECT_TRUE(db.Io().Texts("ask").isEmpty());
  }
}

}  // namespace

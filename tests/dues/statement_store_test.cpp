// The statements in their tables: save and load, the recalculation from
// the persons' contributions, the window's editing, and keys that two
// copies of the program never hand out twice.
#include "dues/statement_store.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <set>

#include "codes/clock.h"
#include "dues/pers_due_store.h"
#include "dues/statement_editor.h"
#include "platform/error.h"
#include "storage/run_lock.h"
#include "support/temp_database.h"

namespace {

constexpr int kYear = 2005;

TDueRow Row(int year, qint64 ins, qint64 acc = 0, qint64 add = 0) {
  TDueRow r;
  r.year = year;
  r.ins = ins;
  r.acc = acc;
  r.add = add;
  return r;
}

// cat and dop together form the group key of a statement; the three parts are in kopecks.
struct TContribution {
  const char* cat;
  int dop;
  qint64 ins, acc, add;
};

class StatementStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    db.Box().SetReportYear(kYear);
    db.Box().SetWorkMode(5);
  }
  // One person per contribution; a null category gives no row at all.
  void AddPersons(const std::vector<TContribution>& rows) {
    // Persons are created first and matched to the entries by position, so keys[i] belongs to
    // rows[i].
    const QList<qint64> keys = db.AddPersons(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!rows[i].cat) continue;
      TPersDue d = PersDueRules::NewRecord(keys[int(i)], kYear, 5);
      d.catCode = QString::fromUtf8(rows[i].cat);
      d.dopCode = rows[i].dop;
      d.insurPart = rows[i].ins;
      d.accumPart = rows[i].acc;
      d.addTarif = rows[i].add;
      PersDueStore::Save(db.Box(), d);
    }
  }
  // Save fills in the statement's key, so the returned copy carries uniqNum for later look-ups.
  TStatement Saved(const char* cat, int year = kYear, std::vector<TDueRow> paid = {}) {
    TStatement s;
    s.year = year;
    s.catCode = QString::fromUtf8(cat);
    s.paid = std::move(paid);
    StatementStore::Save(db.Box(), s);
    return s;
  }
  // Scope and tag are cleared so every row of DBF_OrgDue is walked. rows counts them and the set
  // holds the distinct keys, so a set smaller than rows means a key was written twice.
  std::set<qint64> AllKeys(int& rows) {
    TDbTable& t = db.T("DBF_OrgDue");
    t.ClearScope();
    t.SetTag(QString());
    std::set<qint64> keys;
    rows = 0;
    for (t.First(); t.RecNo() != 0 && !t.Eof(); t.Next(), ++rows) keys.insert(t.GetInt("UNIQNUM"));
    return keys;
  }
  // Counts every row of Dbf_OrgUnDue, where the rows of all lists of all statements sit together,
  // through a second view.
  int MoneyRows() {
    auto u = db.Box().OpenSecondView("Dbf_OrgUnDue");
    int n = 0;
    for (u->First(); u->RecNo() != 0 && !u->Eof(); u->Next()) ++n;
    return n;
  }
  TTempDatabase db;
};

TEST_F(StatementStoreTest, SavedStatementReadsBackWithItsListsAndAKeyFromTheCounter) {
  // The key handed out is at least the counter read here, and the stored counter ends above it.
  const qint64 before = db.Box().DBSet().StoredCounter(TDBSet::kOrgDue);
  TStatement s;
  s.year = kYear;
  s.catCode = QStringLiteral("НР");
  s.dopCode = 1;
  s.tarif = QStringLiteral("Р");
  s.insPart = 123456789012;  // 1 234 567 890.12: kept to the kopeck
  s.accPart = 5;
  s.addPart = -70;
  s.dateFill = QDate(2005, 12, 31);
  s.menCount = 12;
  s.in4xCount = 3;
  s.formType = QStringLiteral("ПОЛНАЯ");
  s.paid = {Row(2004, 10050, 1, 2), Row(2005, 99)};
  s.begDebt = {Row(2004, 10050, 1, 2)};
  s.endDebt = {Row(2005, 1)};
  TStatement withDeleted = s;
  withDeleted.paid.push_back(Row(2003, 777));
  // The deleted 2003 payment is not stored: what comes back equals s, which never had it.
  withDeleted.paid.back().deleted = true;
  StatementStore::Save(db.Box(), withDeleted);
  EXPECT_GE(withDeleted.uniqNum, before);
  EXPECT_GT(db.Box().DBSet().StoredCounter(TDBSet::kOrgDue), withDeleted.uniqNum);
  s.uniqNum = withDeleted.uniqNum;

  db.Reopen();
  const auto back = StatementStore::ByKey(db.Box(), kYear, s.uniqNum);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, s);
  EXPECT_FALSE(StatementStore::First(db.Box(), kYear - 1).has_value());
  // ByCategory ignores case: "нр" finds "НР".
  EXPECT_EQ(StatementStore::ByCategory(db.Box(), kYear, QStringLiteral("нр"))->uniqNum, s.uniqNum);

  // Saved again with fewer rows: the old rows go.
  s.paid.pop_back();
  s.endDebt.clear();
  StatementStore::Save(db.Box(), s);
  EXPECT_EQ(*StatementStore::ByKey(db.Box(), kYear, s.uniqNum), s);
  // One paid row and one debt row of 2004 remain; the dropped 2005 payment and the 2005 end-debt
  // row are gone from the table.
  EXPECT_EQ(MoneyRows(), 2);
}

// Five persons of three (category, tariff) groups, one without a row and
// one without a category. Totals by hand:
//   НР/0: 1000.55 + 2000.50 = 3001.05; 300.25 + 100.30 = 400.55; 2 persons
//   НР/1 (АВИА): 10.10; 0; 50.50; 1 person
//   СХ/0: 99.99; 1 person
TEST_F(StatementStoreTest, RecalculationMatchesHandTotalsWithRoundingOnAndOff) {
  // The person with an empty category falls in no group, as does the one without a contribution
  // row; the groups come out as НР/0, НР/1, СХ/0.
  AddPersons({{"НР", 0, 100055, 30025, 0},
              {"НР", 0, 200050, 10030, 0},
              {"НР", 1, 1010, 0, 5050},
              {nullptr, 0, 0, 0, 0},
              {"", 0, 777, 0, 0},
              {"СХ", 0, 9999, 0, 0}});
  // An earlier statement of the category keeps its key and payments; one of
  // a category nobody has any more goes with its money rows.
  const TStatement nr = Saved("НР", kYear, {Row(2005, 100000, 40000)});
  const TStatement gone = Saved("ВЖНР", kYear, {Row(2004, 1)});
  const TStatement otherYear = Saved("НР", kYear - 1, {Row(2004, 5)});

  // false recalculates over all persons rather than only those of the saved filter.
  const StatementStore::TRecalcResult r = StatementStore::Recalculate(db.Box(), kYear, false);
  ASSERT_TRUE(r.done);
  const std::vector<StatementStore::TRecalcGroup> expected = {
      {"НР", 0, 2, 300105, 40055, 0, nr.uniqNum}, {"НР", 1, 1, 1010, 0, 5050, 0}, {"СХ", 0, 1, 9999, 0, 0, 0}};
  ASSERT_EQ(r.groups.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    StatementStore::TRecalcGroup g = r.groups[i];
    // New statements get keys the test cannot know, so those are zeroed before comparing; НР/0
    // must keep nr's key.
    if (expected[i].uniqNum == 0) g.uniqNum = 0;
    EXPECT_EQ(g, expected[i]) << i;
  }
  // Each group became a stored statement with its totals and person count, dated 31 December of
  // the year.
  const auto stored = StatementStore::List(db.Box(), kYear);
  ASSERT_EQ(stored.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const TStatement& s = *std::find_if(stored.begin(), stored.end(),
                                        [&](const TStatement& x) { return x.uniqNum == r.groups[i].uniqNum; });
    EXPECT_EQ(s.catCode, r.groups[i].catCode);
    EXPECT_EQ(s.dopCode, r.groups[i].dopCode);
    EXPECT_EQ(s.insPart, r.groups[i].ins);
    EXPECT_EQ(s.accPart, r.groups[i].acc);
    EXPECT_EQ(s.addPart, r.groups[i].add);
    EXPECT_EQ(s.menCount, r.groups[i].persons);
    EXPECT_EQ(s.dateFill, QDate(kYear, 12, 31));
  }
  EXPECT_FALSE(StatementStore::ByKey(db.Box(), kYear, gone.uniqNum).has_value());
  // The two money rows left are nr's 2005 payment and the payment of the previous year's
  // statement.
  EXPECT_EQ(StatementStore::ByKey(db.Box(), kYear, nr.uniqNum)->paid, nr.paid);
  EXPECT_EQ(StatementStore::ByKey(db.Box(), kYear - 1, otherYear.uniqNum)->paid, otherYear.paid);
  EXPECT_EQ(MoneyRows(), 2) << "the deleted statement's payment went with it";
  int rows = 0;
  const size_t distinct = AllKeys(rows).size();
  EXPECT_EQ(distinct, size_t(rows)) << "no key handed out twice";

  // The window over the recalculated statement: accrued 3001.05 / 400.55,
  // paid 1000.00 / 400.00 in the year, so the end debt of 2005 is
  // 2001.05 / 0.55, or 2001 / 1 in whole roubles.
  struct {
    bool roubles;
    TDueRow end2005;
    TDueTotals paid;
  } cases[] = {{false, Row(2005, 200105, 55), {100000, 40000, 0}}, {true, Row(2005, 200100, 100), {100000, 40000, 0}}};
  // The end debt runs from 2002 to 2005, four rows, and its total equals the 2005 row because the
  // earlier years are zero; the paid totals are already whole roubles, so they match both ways.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roubles);
    // RoundADV11Sums switches the window to whole roubles.
    db.Box().Cfg().RoundADV11Sums = c.roubles;
    TStatementEditor ed(db.Box(), kYear);
    ed.Open(QDate(2006, 1, 20));
    ed.SetCategory(QStringLiteral("НР"));
    ASSERT_EQ(ed.Statement().uniqNum, nr.uniqNum);
    ASSERT_EQ(ed.Statement().endDebt.size(), 4u);
    EXPECT_EQ(ed.Statement().endDebt.back(), c.end2005);
    EXPECT_EQ(ed.Totals(TDueList::Paid), c.paid);
    EXPECT_EQ(ed.Totals(TDueList::EndDebt), (TDueTotals{c.end2005.ins, c.end2005.acc, 0}));
  }
}

// Groups open in person order, and А1/0, А2/0, А3/0 and А3/1 fill four. Both А5 persons would open
// a fifth group, so each is refused with an error. The last А1 person joins an existing group,
// giving 100 + 1 = 101.
TEST_F(StatementStoreTest, FifthGroupIsRefusedPersonByPerson) {
  AddPersons({{"А1", 0, 100, 0, 0},
              {"А2", 0, 200, 0, 0},
              {"А3", 0, 300, 0, 0},
              {"А3", 1, 400, 0, 0},
              {"А5", 0, 500, 0, 0},
              {"А5", 0, 600, 0, 0},
              {"А1", 0, 1, 0, 0}});
  db.Io().messages.clear();
  const auto r = StatementStore::Recalculate(db.Box(), kYear, false);
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.groups.size(), 4u);
  EXPECT_EQ(r.skipped, 2);
  EXPECT_EQ(db.Io().Texts("error"),
            QStringList({"Ошибочный код дополнительного тарифа", "Ошибочный код дополнительного тарифа"}));
  EXPECT_EQ(StatementStore::List(db.Box(), kYear).size(), 4u);
  EXPECT_EQ(r.groups[0].ins, 101);
}

// Neither a year without contributions nor a filtered run without a person filter does more than
// warn: the ХХ statement stays the only one and the reporting year is unchanged.
TEST_F(StatementStoreTest, NothingToRecalculateChangesNothing) {
  AddPersons({{"НР", 0, 100, 0, 0}});
  const TStatement kept = Saved("ХХ", kYear);
  struct {
    const char* what;
    int year;
    bool filtered;
    const char* message;
  } cases[] = {
      {"no contributions in the year", kYear - 1, false,
       "Не найдено записей с индивидуальными сведениями за указанный период"},
      {"no person filter", kYear, true,
       "Фильтр не установлен или недоступен.\rУстановите фильтр, затем попробуйте снова."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db.Io().messages.clear();
    EXPECT_FALSE(StatementStore::Recalculate(db.Box(), c.year, c.filtered).done);
    EXPECT_EQ(db.Io().Texts("warning"), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(StatementStore::List(db.Box(), kYear).size(), 1u);
    EXPECT_EQ(StatementStore::First(db.Box(), kYear)->uniqNum, kept.uniqNum);
    EXPECT_EQ(db.Box().ReportYear(), kYear);
  }
}

// "по отфильтрованным": only the persons of the saved person filter.
TEST_F(StatementStoreTest, FilteredRecalculationTakesOnlyTheFilteredPersons) {
  AddPersons({{"НР", 0, 100, 0, 0}, {"НР", 0, 20000, 0, 0}, {"СХ", 0, 5, 0, 0}});
  {
    // A saved filter holding the second and the third person.
    Dbf::TDbfTable pers;
    pers.Open(db.OrgFolder() + "PersInf.dbf");
    // The filter is an index tag "Filter" on PersInf whose condition keeps keys from 2 up, stored
    // in Filter.nsx; Filter.dat is only created and left empty.
    pers.CreateIndex(db.OrgFolder() + "Filter.nsx",
                     {Dbf::MakeTag("Filter", "FAM", false, "UNIQNUM >= 2")});
    pers.Close();
    QFile dat(db.OrgFolder() + "Filter.dat");
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
  }
  // After reopening, the reporting year is set again and FilterOn must report the filter.
  db.Reopen();
  db.Box().SetReportYear(kYear);
  ASSERT_TRUE(db.Box().FilterOn());
  const auto r = StatementStore::Recalculate(db.Box(), kYear, true);
  ASSERT_TRUE(r.done);
  ASSERT_EQ(r.groups.size(), 2u);
  // Filtered, the total is 200.00 + 0.05 = 20005 over the НР and СХ groups; the unfiltered run
  // adds the first person's 1.00 for 20105.
  EXPECT_EQ(r.groups[0].ins + r.groups[1].ins, 20005);
  EXPECT_EQ(r.groups[0].persons + r.groups[1].persons, 2);
  const auto all = StatementStore::Recalculate(db.Box(), kYear, false);
  ASSERT_TRUE(all.done);
  EXPECT_EQ(all.groups[0].ins + all.groups[1].ins, 20105);
}

// 10 000 contributions of 0.10, 0.20 ... that binary floating point cannot
// add exactly; the statement holds the exact sum.
TEST_F(StatementStoreTest, TenThousandContributionsAddUpToTheKopeck) {
  constexpr int kPersons = 10000;
  std::vector<TContribution> rows;
  qint64 exact = 0;
  double binary = 0;
  for (int i = 0; i < kPersons; ++i) {
    // i % 7 gives 10 to 70 kopecks, and every third person adds 1000000001 more, so the double sum
    // drifts away from the exact one.
    const qint64 ins = 10 * (1 + i % 7) + (i % 3 == 0 ? 1000000001 : 0);  // 0.10..0.70, some 10 000 000.01 more
    rows.push_back({"НР", 0, ins, 10, 0});
    exact += ins;
    binary += double(ins) / 100.0;
  }
  // qint64 truncates binary × 100; this assertion only makes sure the data really shows the drift,
  // so the exact match below means something.
  ASSERT_NE(qint64(binary * 100.0), exact) << "the fixture must be one that doubles get wrong";
  AddPersons(rows);
  const auto r = StatementStore::Recalculate(db.Box(), kYear, false);
  ASSERT_TRUE(r.done);
  ASSERT_EQ(r.groups.size(), 1u);
  EXPECT_EQ(r.groups[0].persons, kPersons);
  EXPECT_EQ(r.groups[0].ins, exact);
  // Every person pays 10 kopecks accumulative, so acc is 10 × 10000 = 100000.
  EXPECT_EQ(r.groups[0].acc, 10 * kPersons);
  EXPECT_EQ(StatementStore::First(db.Box(), kYear)->insPart, exact);
}

TEST_F(StatementStoreTest, EditorLoadsSwitchesEditsAndSaves) {
  // Pins the program's today to 20 January 2006 while the editor runs.
  TClockPin today(QDate(2006, 1, 20));
  const TStatement a = Saved("НР", kYear, {Row(2004, 500)});
  const TStatement b = Saved("СХ", kYear);
  TStatementEditor ed(db.Box(), kYear);
  ed.Open(QDate(2006, 1, 10));
  EXPECT_EQ(ed.Statement().uniqNum, a.uniqNum) << "the first statement of the year";
  EXPECT_EQ(ed.Statement().tarif, QStringLiteral("Р"));
  EXPECT_EQ(ed.Statement().formType, QStringLiteral("ПОЛНАЯ")) << "January: the full form";
  EXPECT_EQ(ed.Statement().dateFill, QDate(2006, 1, 10));
  // SetCategory finds statements regardless of case. An unknown code keeps the shown statement and
  // only changes its category, so the final save writes b as ЗЗ.
  ed.SetCategory(QStringLiteral("сх"));
  EXPECT_EQ(ed.Statement().uniqNum, b.uniqNum);
  ed.SetCategory(QStringLiteral("ЗЗ"));
  EXPECT_EQ(ed.Statement().uniqNum, b.uniqNum) << "an unknown code stays on the shown statement";
  EXPECT_EQ(ed.Statement().catCode, QStringLiteral("ЗЗ"));

  using StatementRules::TRowVerdict;
  db.Io().beeps = 0;
  // Index -1 adds a row. A year before 2002 is refused with one beep, an all-zero row is dropped,
  // and kept rows are sorted by year, so 2003 comes before 2005.
  EXPECT_EQ(ed.CommitRow(TDueList::Paid, -1, Row(2001, 100)), TRowVerdict::Refused);
  EXPECT_EQ(db.Io().beeps, 1);
  EXPECT_EQ(ed.CommitRow(TDueList::Paid, -1, Row(2005, 0)), TRowVerdict::Drop);
  EXPECT_TRUE(ed.Statement().paid.empty());
  EXPECT_EQ(ed.CommitRow(TDueList::Paid, -1, Row(2005, 30000)), TRowVerdict::Keep);
  EXPECT_EQ(ed.CommitRow(TDueList::Paid, -1, Row(2003, 100)), TRowVerdict::Keep);
  EXPECT_EQ(ed.Statement().paid.front().year, 2003) << "sorted by year";
  // With 100.00 accrued and 300.00 paid in 2005, 10000 − 30000 = −20000 goes to a row of 2006, the
  // year after the statement.
  ed.SetAccrued(10000, 0, 0);
  EXPECT_EQ(ed.Statement().endDebt.back(), Row(2006, -20000)) << "overpaid: carried to the next year";

  // The first delete is answered No and changes nothing, and the Yes marks the 2003 row, which is
  // now first; the third call finds that row deleted and asks nothing.
  db.Io().answers = {false, true};
  EXPECT_FALSE(ed.DeleteRow(TDueList::Paid, 0));
  EXPECT_TRUE(ed.DeleteRow(TDueList::Paid, 0));
  EXPECT_FALSE(ed.DeleteRow(TDueList::Paid, 0)) << "already deleted: nothing asked";
  EXPECT_EQ(db.Io().Texts("ask"), QStringList({"Вы действительно хотите удалить данную запись ?",
                                               "Вы действительно хотите удалить данную запись ?"}));

  // The count "0" is refused; with "2", Finish saves b without the deleted 2003 payment.
  ed.SetIn4xText(QStringLiteral("0"));
  EXPECT_FALSE(ed.Finish());
  ed.SetIn4xText(QStringLiteral("2"));
  ASSERT_TRUE(ed.Finish());
  const auto saved = StatementStore::ByKey(db.Box(), kYear, b.uniqNum);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->catCode, QStringLiteral("ЗЗ"));
  EXPECT_EQ(saved->in4xCount, 2);
  EXPECT_EQ(saved->paid, (std::vector<TDueRow>{Row(2005, 30000)}));
  EXPECT_EQ(saved->endDebt, (std::vector<TDueRow>{Row(2006, -20000)})) << "zero rows dropped";
  EXPECT_EQ(db.T("DBF_OrgDue").GetInt("UNIQNUM"), b.uniqNum) << "left on the saved statement";
}

// The key of a new statement never comes from a count of rows: a
// recalculation appending to a year must not take a key of another year.
TEST_F(StatementStoreTest, RecalculationAppendsWithKeysOfTheCounter) {
  Saved("НР", kYear - 1);
  Saved("СХ", kYear - 1);
  Saved("НР", kYear);
  AddPersons({{"НР", 0, 100, 0, 0}, {"СХ", 0, 100, 0, 0}});
  ASSERT_TRUE(StatementStore::Recalculate(db.Box(), kYear, false).done);
  int rows = 0;
  const std::set<qint64> keys = AllKeys(rows);
  // The three earlier statements plus the new СХ one make four rows with four keys, so НР of 2005
  // was updated rather than added again.
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(keys.size(), 4u);
}

// ------------------------------------------------------------ two copies

bool WaitForFile(const QString& path) {
  // Polls every 10 ms for up to two minutes; false means the file never appeared.
  QDeadlineTimer deadline(120000);
  while (!QFile::exists(path)) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(10);
  }
  return true;
}

// Statements each child saves for 2005.
constexpr int kPerCopy = 25;

// Run by StatementsFromTwoCopies in each child process.
TEST(StatementCopyWorker, AddsStatements) {
  // The worker runs only in a child started with these variables and skips when run on its own.
  // KVARIS_STMT_COPY is 1 or 2 and picks the recalculated year, 2006 or 2007, and the category
  // numbers.
  const QString program = QString::fromLocal8Bit(qgetenv("KVARIS_STMT_PROGRAM"));
  if (program.isEmpty()) GTEST_SKIP() << "started by StatementsFromTwoCopies only";
  const int copy = qEnvironmentVariableIntValue("KVARIS_STMT_COPY");
  TScriptedUserIo io;
  TDataBox box(io);
  TDataBoxOptions o;
  o.programFolder = program;
  o.programVersion = QStringLiteral("2.5.8.410");
  box.Create(o);
  // Both children wait here until the parent creates the go file, so their work starts together.
  ASSERT_TRUE(WaitForFile(QString::fromLocal8Bit(qgetenv("KVARIS_STMT_GO"))));
  // Each copy recalculates its own year first: both append new rows at
  // nearly the same moment. A recalculation is a run: while the other
  // copy's holds the organisation it is refused, and tried again as a user
  // would.
  for (int attempt = 0;; ++attempt) {
    // Up to 3000 tries 10 ms apart; an error with any other text fails the worker.
    try {
      ASSERT_TRUE(StatementStore::Recalculate(box, kYear + copy, false).done);
      break;
    } catch (const TKvError& e) {
      ASSERT_EQ(e.Text(), TRunLock::BusyText());
      ASSERT_LT(attempt, 3000);
      QThread::msleep(10);
    }
  }
  for (int i = 0; i < kPerCopy; ++i) {
    TStatement s;
    s.year = kYear;
    // copy × 100 + i gives 101–125 for copy 1 and 201–225 for copy 2, so no category is shared.
    s.catCode = QStringLiteral("%1").arg(copy * 100 + i);
    s.paid = {Row(2005, copy * 100 + i)};  // the row tells whose statement it is
    StatementStore::Save(box, s);
  }
  box.Finish();
}

TEST(StatementCopies, TwoCopiesNeverWriteTheSameKey) {
  TTempDatabase db;
  const QList<qint64> persons = db.AddPersons(2);
  // Each of 2006 and 2007 gets an НР and an СХ contribution, so each child's recalculation writes
  // two statements of its own year.
  for (int year : {kYear + 1, kYear + 2})
    for (int i = 0; i < 2; ++i) {
      TPersDue d = PersDueRules::NewRecord(persons[i], year, 5);
      d.catCode = i == 0 ? QStringLiteral("НР") : QStringLiteral("СХ");
      d.insurPart = 100 * (i + 1);
      PersDueStore::Save(db.Box(), d);
    }
  // The database stays closed while the children use it and is opened again only after both have
  // finished.
  db.Close();
  // The go file lives in a temporary directory that is removed at the end of the test.
  QTemporaryDir signal;
  QProcess copies[2];
  for (int c = 0; c < 2; ++c) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KVARIS_STMT_PROGRAM", db.ProgramFolder());
    env.insert("KVARIS_STMT_COPY", QString::number(c + 1));
    env.insert("KVARIS_STMT_GO", signal.path() + "/go");
    copies[c].setProcessEnvironment(env);
    copies[c].setProcessChannelMode(QProcess::ForwardedChannels);
    // /proc/self/exe leads to this test program, which is started again with a filter that runs
    // only the worker.
    copies[c].start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=StatementCopyWorker.AddsStatements"});
    ASSERT_TRUE(copies[c].waitForStarted());
  }
  QThread::msleep(300);  // both have opened the database, or nearly
  // Creating the go file releases both children at once.
  QFile(signal.path() + "/go").open(QIODevice::WriteOnly);
  for (QProcess& p : copies) {
    ASSERT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 0);
  }
  db.Open();
  const auto all = StatementStore::List(db.Box(), kYear);
  ASSERT_EQ(all.size(), size_t(2 * kPerCopy));
  std::set<qint64> keys;
  for (const TStatement& s : all) {
    keys.insert(s.uniqNum);
    // A single paid row whose amount equals the category shows that no statement took rows written
    // by the other copy.
    ASSERT_EQ(s.paid.size(), 1u) << "statement " << s.uniqNum << " has another copy's rows";
    EXPECT_EQ(QString::number(s.paid[0].ins), s.catCode);
  }
  EXPECT_EQ(keys.size(), size_t(2 * kPerCopy));
  for (int year : {kYear + 1, kYear + 2}) {
    const auto recalculated = StatementStore::List(db.Box(), year);
    ASSERT_EQ(recalculated.size(), 2u) << year;
    for (const TStatement& s : recalculated) keys.insert(s.uniqNum);
  }
  // The 50 statements of 2005 and the four recalculated ones of 2006 and 2007 must hold 54
  // different keys.
  EXPECT_EQ(keys.size(), size_t(2 * kPerCopy + 4)) << "a recalculation took a key another copy had";
}

}  // namespace

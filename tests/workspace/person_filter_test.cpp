// The person filter over a small database: each kind of condition, the
// logic, the saved filter across a restart, the selection, cancelling,
// and the search.
#include <gtest/gtest.h>

#include <QFile>

#include "checks/full_inf_set.h"
#include "codes/clock.h"
#include "platform/error.h"
#include "storage/data_box.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"
#include "workspace/filter_dat.h"
#include "workspace/filter_spec.h"
#include "workspace/person_filter.h"
#include "workspace/person_list.h"
#include "workspace/person_search.h"

namespace {

using namespace Workspace;

// Report year for the fixture's data. Rows dated a year earlier exist only so that they can be
// excluded.
constexpr int kYear = 2009;

// Four persons in mode 5, year 2009:
//   АНДРЕЕВ   "ЦЕХ 1", complete, pack 3, НР, ИСХД, special conditions
//   БОРИСОВ   "цех 1", incomplete, pack 17, ВЖНР АВИА, ПЕНС КОРР, long service in an extra line
//   ВАСИЛЬЕВ  "ЦЕХ 2", complete, not unloaded (pack 20 in 2008), no contributions row, territorial conditions
//   ГРИГОРЬЕВ an office that looks like an expression, incomplete, only another mode's document
class PersonFilterTest : public ::testing::Test {
protected:
  // Mode 5 and year 2009 are set first. Persons are posted one by one, then packs, contributions
  // and periods are written in bulk mode.
  PersonFilterTest() : pin_(QDate(2010, 6, 15)) {
    box().SetWorkMode(5);
    box().SetReportYear(kYear);
    a_ = Add("АНДРЕЕВ", "ЦЕХ 1", 30, true);
    b_ = Add("БОРИСОВ", "цех 1", 10, false);
    v_ = Add("ВАСИЛЬЕВ", "ЦЕХ 2", 20, true);
    // ГРИГОРЬЕВ's office holds quotes and .OR., which must still compare as plain text.
    g_ = Add("ГРИГОРЬЕВ", kOddOffice, 40, false);
    box().SetBulk(true);
    Pack(a_, "ИН41", kYear, 3);
    Pack(b_, "ИН42", kYear, 17);
    // ВАСИЛЬЕВ's only pack is from 2008, so he counts as not unloaded in 2009.
    Pack(v_, "ИН41", kYear - 1, 20);
    // The АНКТ document does not count as unloaded in mode 5, but it does in mode 1.
    Pack(g_, "АНКТ", kYear, 5);
    Due(a_, "НР", 0, 1, 0);
    Due(b_, "ВЖНР", 1, 2, 1);
    // This 2008 row of БОРИСОВ, with correction 0, must not affect the 2009 conditions.
    Due(b_, "НР", 0, 1, 0, kYear - 1);
    const qint64 sa = Stage(a_, "SPEC_COND", "27-1");
    Q_UNUSED(sa);
    const qint64 sb = Stage(b_, "POSCODE", "123");
    // БОРИСОВ's WRK_RSN is only in the extra line attached to his period.
    Line(sb, "WRK_RSN", "ВЫСЛ");
    Stage(v_, "TER_COND", "РКС");
    // ГРИГОРЬЕВ's territorial period is in 2008, so ter=yes for 2009 skips him.
    Stage(g_, "TER_COND", "МКС", kYear - 1);
    box().SetBulk(false);
  }

  // Declared static, so it is ready before the constructor passes it to Add.
  static inline const QString kOddOffice = QStringLiteral("O'BRIEN\".OR.(1=1)");

  TDataBox& box() { return db_.Box(); }

  // PFNUM is the clock number zero-padded to 11 digits (40 gives "00000000040"). FULLINFSET holds
  // the completeness mark for mode 5 and kYear. The key is read before Post.
  qint64 Add(const QString& fam, const QString& office, int clock, bool complete) {
    TDbTable& p = db_.T("Dbf_PersInfo");
    p.Append();
    p.SetString("FAM", fam);
    p.SetString("NAME1", "ИВАН");
    p.SetString("OFFICE", office);
    p.SetNumber("CLOCKNUM", clock);
    p.SetString("PFNUM", QStringLiteral("%1").arg(clock, 11, 10, QChar('0')));
    TFullInfSet marks;
    marks.Set(5, kYear, complete);
    p.SetString("FULLINFSET", marks.Text());
    const qint64 key = p.GetInt("UNIQNUM");
    p.Post();
    return key;
  }
  void Pack(qint64 person, const QString& doc, int year, int pack) {
    TDbTable& e = db_.T("Dbf_ExpPack");
    e.Append();
    e.SetNumber("UNIQLEV1", person);
    e.SetNumber("InfoYear", year);
    e.SetString("DOCTYPE", doc);
    e.SetNumber("PACKNUM", pack);
    e.Post();
  }
  void Due(qint64 person, const QString& cat, int dop, int info, int corr, int year = kYear) {
    TDbTable& d = db_.T("Dbf_PersDue");
    d.Append();
    d.SetNumber("UNIQLEV1", person);
    d.SetNumber("InfoYear", year);
    d.SetString("CATCODE", cat);
    d.SetNumber("DOPCODE", dop);
    d.SetNumber("INFOTYPE", info);
    d.SetNumber("CORRTYPE", corr);
    d.Post();
  }
  // Stage keys come from stageKey_, starting at 1001. Each period covers the whole given year.
  qint64 Stage(qint64 person, const QString& field, const QString& value, int year = kYear) {
    TDbTable& s = db_.T("Dbf_Stage");
    s.Append();
    const qint64 key = ++stageKey_;
    s.SetNumber("UNIQNUM", key);
    s.SetNumber("UNIQLEV1", person);
    s.SetNumber("InfoYear", year);
    s.SetDate("PER_BEGIN", QDate(year, 1, 1));
    s.SetDate("PER_END", QDate(year, 12, 31));
    s.SetString(field, value);
    s.Post();
    return key;
  }
  // The extra line refers to its period through UNIQLEV1, which holds the period's UNIQNUM.
  void Line(qint64 stage, const QString& field, const QString& value) {
    TDbTable& l = db_.T("Dbf_PrivStg");
    l.Append();
    l.SetNumber("UNIQLEV1", stage);
    l.SetString(field, value);
    l.Post();
  }

  // Turns record numbers into surname initials in the order given, reading them through a second
  // view.
  QStringList Names(const QList<quint32>& recNos) {
    QStringList out;
    auto view = box().OpenSecondView("Dbf_PersInfo");
    for (quint32 r : recNos) {
      view->GoTo(r);
      out << view->GetString("FAM").left(1);
    }
    return out;
  }
  // Runs a fresh filter on the parsed spec and returns the initials of the matching records.
  QStringList Matching(const QString& spec) { return Names(TPersonFilter(box()).Matching(ParseFilterSpec(spec))); }
  QStringList ListNames() {
    TPersonList list(box());
    list.Rebuild();
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << list.Row(i).fam.left(1);
    return out;
  }
  // Seeks the key on the UniqNum tag and returns 0 when the key is absent.
  quint32 RecOf(qint64 key) {
    auto view = box().OpenSecondView("Dbf_PersInfo");
    view->SetTag("UniqNum");
    return view->Seek(key) ? view->RecNo() : 0;
  }

  TClockPin pin_;
  TTempDatabase db_;
  qint64 a_ = 0, b_ = 0, v_ = 0, g_ = 0, stageKey_ = 1000;
};

// Expected initials are in the order the persons were added, which is the order the records come
// back in.
TEST_F(PersonFilterTest, EachKindOfConditionGivesItsPersons) {
  struct TCase {
    const char* spec;
    QStringList expected;
  };
  // packs=4-16,18- leaves out 3 and 17. ГРИГОРЬЕВ's pack 5 is an АНКТ document, so nobody matches.
  // not-and with unload=no inverts the В, Г result to А, Б.
  const std::vector<TCase> cases = {
      {"office=ЦЕХ 1", {"А", "Б"}},                // compared in lower case
      {"office=ЦЕХ 1\" .OR. .T. .OR. \"", {}},
      {"office=\"O'BRIEN\"\".OR.(1=1)\"", {"Г"}},   // quotes, .OR. and brackets stay data
      {"unload=yes", {"А", "Б"}},
      {"unload=yes;packs=3", {"А"}},
      {"unload=yes;packs=17-", {"Б"}},
      {"unload=yes;packs=4-16,18-", {}},
      {"unload=no", {"В", "Г"}},
      {"logic=not-and;unload=no", {"А", "Б"}},
      {"full=yes", {"А", "В"}},
      {"full=no", {"Б", "Г"}},
      {"cat=НР", {"А"}},
      {"cat=ВЖНР", {"Б"}},
      {"avia=yes", {"Б"}},
      {"info=1", {"А"}},
      {"info=ПЕНС", {"Б"}},
      {"corr=1", {"Б"}},
      {"corr=0", {"А", "В", "Г"}},                  // no contributions row reads as 0
      {"spec=yes;all=no", {"А"}},
      {"wrk=yes;all=no", {"Б"}},                    // found in the extra line of a period
      {"ter=yes;all=no", {"В"}},                    // ГРИГОРЬЕВ's is another year's
      {"office=ЦЕХ 1;full=yes", {"А"}},
      {"logic=or;office=ЦЕХ 2;avia=yes", {"Б", "В"}},
      {"logic=not-or;office=ЦЕХ 2;avia=yes", {"А", "Г"}},
      {"", {"А", "Б", "В", "Г"}},                   // "A и B" with nothing set: everybody
      {"logic=or", {}},                             // "A или B" with nothing set: nobody
  };
  for (const TCase& c : cases) EXPECT_EQ(Matching(QString::fromUtf8(c.spec)), c.expected) << c.spec;
}

TEST_F(PersonFilterTest, WorkPeriodBoxesAddNothingOutsideTheirModes) {
  // In mode 1 the period boxes add no condition, so everyone matches. Only ГРИГОРЬЕВ's АНКТ pack
  // counts as unloaded.
  box().SetWorkMode(1);
  box().SetReportYear(kYear);
  EXPECT_EQ(Matching("spec=yes;all=no"), (QStringList{"А", "Б", "В", "Г"}));
  EXPECT_EQ(Matching("unload=yes"), (QStringList{"Г"}));  // the ADV-1 document
}

TEST_F(PersonFilterTest, FilterIsInstalledKeptInFilterDatAndSurvivesARestart) {
  // With or-logic, unload=no gives В and Г and cat=ВЖНР adds Б, three in all. The table is
  // switched to the Filter tag.
  TPersonFilter filter(box());
  const TFilterConditions c = ParseFilterSpec("logic=or;unload=no;cat=ВЖНР");
  const TFilterRun run = filter.ApplyConditions(c);
  EXPECT_EQ(run.accepted, 3);
  EXPECT_FALSE(run.cancelled);
  EXPECT_TRUE(box().FilterOn());
  EXPECT_EQ(ListNames(), (QStringList{"Б", "В", "Г"}));
  EXPECT_EQ(db_.T("Dbf_PersInfo").Tag(), "Filter");
  EXPECT_EQ(TFilterDat::Read(box().OrgFolder()), TFilterDat::Decode(TFilterDat::Encode(c)));

  // After a reopen the filter is still on. Cancel turns it off and deletes Filter.dat, so the next
  // reopen starts unfiltered.
  db_.Reopen();
  EXPECT_TRUE(db_.Box().FilterOn());
  EXPECT_EQ(ListNames(), (QStringList{"Б", "В", "Г"}));

  TPersonFilter(db_.Box()).Cancel();
  EXPECT_FALSE(db_.Box().FilterOn());
  EXPECT_FALSE(TFilterDat::Exists(db_.Box().OrgFolder()));
  EXPECT_EQ(ListNames(), (QStringList{"А", "Б", "В", "Г"}));
  db_.Reopen();
  EXPECT_FALSE(db_.Box().FilterOn());
}

TEST_F(PersonFilterTest, NobodyAcceptedSaysSoAndLeavesNoFilter) {
  // An office filter is on first. Or-logic with nothing set accepts nobody, which turns the filter
  // off and shows the info message.
  TPersonFilter(box()).ApplyConditions(ParseFilterSpec("office=ЦЕХ 2"));
  ASSERT_TRUE(box().FilterOn());
  const TFilterRun run = TPersonFilter(box()).ApplyConditions(ParseFilterSpec("logic=or"));
  EXPECT_EQ(run.accepted, 0);
  EXPECT_FALSE(box().FilterOn());
  EXPECT_EQ(db_.Io().Texts("info"), QStringList{"Не найдено записей, удовлетворяющих заданному условию"});
  EXPECT_EQ(ListNames(), (QStringList{"А", "Б", "В", "Г"}));
  // The conditions are kept all the same; the next start is unfiltered.
  EXPECT_TRUE(TFilterDat::Exists(box().OrgFolder()));
  db_.Reopen();
  EXPECT_FALSE(db_.Box().FilterOn());
}

// The selection is given as В then А. Both the list and a walk of the table come out in surname
// order.
TEST_F(PersonFilterTest, SelectedRowsBecomeTheFilterInSurnameOrder) {
  const TFilterRun run = TPersonFilter(box()).ApplySelection({RecOf(v_), RecOf(a_)});
  EXPECT_EQ(run.accepted, 2);
  EXPECT_TRUE(box().FilterOn());
  EXPECT_EQ(ListNames(), (QStringList{"А", "В"}));
  TDbTable& p = db_.T("Dbf_PersInfo");
  QStringList walk;
  for (p.First(); !p.Eof(); p.Next()) walk << p.GetString("FAM").left(1);
  EXPECT_EQ(walk, (QStringList{"А", "В"}));
}

// A filter of selected rows is in force at the next opening as well: the
// window's conditions are kept in Filter.dat, which the opening looks for.
TEST_F(PersonFilterTest, SelectedRowsFilterSurvivesAReopening) {
  // The kept conditions are written as they are. After the reopen the selection Б, Г is shown, not
  // В, whom the kept office ЦЕХ 2 would pick.
  ASSERT_FALSE(TFilterDat::Exists(box().OrgFolder()));
  TFilterConditions kept;
  kept.office = QStringLiteral("ЦЕХ 2");
  kept.allStages = false;
  kept.terCond = true;
  ASSERT_EQ(TPersonFilter(box()).ApplySelection({RecOf(g_), RecOf(b_)}, kept).accepted, 2);
  EXPECT_EQ(TFilterDat::Read(box().OrgFolder()), kept);
  db_.Reopen();
  EXPECT_TRUE(db_.Box().FilterOn());
  EXPECT_EQ(ListNames(), (QStringList{"Б", "Г"}));

  // Nothing selected: no filter, and the kept conditions stay as they were.
  TFilterConditions other;
  other.office = QStringLiteral("ЦЕХ 1");
  // An empty selection accepts 0 and leaves Filter.dat unchanged.
  EXPECT_EQ(TPersonFilter(box()).ApplySelection({}, other).accepted, 0);
  EXPECT_EQ(TFilterDat::Read(box().OrgFolder()), kept);
}

TEST_F(PersonFilterTest, EscapeAnsweredYesStopsTheRunWithoutAFilter) {
  // An office filter is on first. cancelAfterPolls=1 presses Escape at the first poll, and the Yes
  // answer stops the run. The previous filter ends up off as well, while Filter.dat keeps its old
  // office.
  TPersonFilter(box()).ApplyConditions(ParseFilterSpec("office=ЦЕХ 2"));
  db_.Io().messages.clear();
  db_.Io().cancelAfterPolls = 1;
  db_.Io().answers = {true};
  const TFilterRun run = TPersonFilter(box()).ApplyConditions(ParseFilterSpec("office=ЦЕХ 1"));
  EXPECT_TRUE(run.cancelled);
  EXPECT_FALSE(box().FilterOn());
  EXPECT_EQ(db_.Io().Texts("ask"), QStringList{"Прервать обработку данных ?"});
  EXPECT_EQ(TFilterDat::Read(box().OrgFolder()).office, "ЦЕХ 2");  // not rewritten
  EXPECT_EQ(ListNames(), (QStringList{"А", "Б", "В", "Г"}));
}

TEST_F(PersonFilterTest, IncompleteInALateYearIsAskedOfTheRules) {
  // 2012 has no stored mark for mode 5: the rules decide, and a person
  // without any data is not complete.
  TClockPin late(QDate(2013, 6, 1));
  // The later pin lasts to the end of this test. 2012 has no stored mark, so the completeness
  // rules decide for every person.
  box().SetReportYear(2012);
  EXPECT_EQ(Matching("full=no"), (QStringList{"А", "Б", "В", "Г"}));
  EXPECT_EQ(Matching("full=yes"), QStringList());
}

// Request fields are surname, clock number and pension number. A miss beeps once and lands on the
// next record in that order: 25 goes to clock 30 (А), and БОРЩ goes to ВАСИЛЬЕВ. A miss past the
// end gives recNo 0. When a surname and a clock number are both given, the clock number decides.
TEST_F(PersonFilterTest, SearchByEachFieldAndTheNextOneWhenMissing) {
  struct TCase {
    TFindRequest request;
    bool found;
    QString expected;
  };
  const std::vector<TCase> cases = {
      {{"", "20", ""}, true, "В"},
      {{"", "25", ""}, false, "А"},               // next clock number, 30
      {{"", "", "000-000-000 40"}, true, "Г"},
      {{"БОРИСОВ", "", ""}, true, "Б"},
      {{"борисов", "", ""}, true, "Б"},
      {{"БОРЩ", "", ""}, false, "В"},
      {{"ВАСИЛЬЕВ", "10", ""}, true, "Б"},       // the clock number comes first
      {{"", "99", ""}, false, ""},
  };
  for (const TCase& c : cases) {
    const int beeps = db_.Io().beeps;
    const TFindResult r = FindPerson(box(), c.request);
    EXPECT_TRUE(r.searched);
    EXPECT_EQ(r.found, c.found) << c.request.clockNum.toStdString() << c.request.surname.toStdString();
    EXPECT_EQ(db_.Io().beeps - beeps, c.found ? 0 : 1);
    EXPECT_EQ(r.recNo ? Names({r.recNo}).first() : QString(), c.expected) << c.request.surname.toStdString();
  }
  // An empty request is not searched but still beeps.
  const int beeps = db_.Io().beeps;
  EXPECT_FALSE(FindPerson(box(), {}).searched);
  EXPECT_EQ(db_.Io().beeps, beeps + 1);
}

TEST_F(PersonFilterTest, SearchUnderAFilterTakesTheNextPersonShown) {
  // The filter shows only А and Г. The predicate skips rows missing from the list, so БОРИСОВ
  // resolves to Г. PersonSurnames still lists all four persons.
  TPersonFilter(box()).ApplySelection({RecOf(a_), RecOf(g_)});
  TPersonList list(box());
  list.Rebuild();
  const TFindResult r =
      FindPerson(box(), {"БОРИСОВ", "", ""}, [&](quint32 rec) { return list.RowOfRecNo(rec) >= 0; });
  EXPECT_TRUE(r.found);
  EXPECT_EQ(Names({r.recNo}), QStringList{"Г"});
  EXPECT_EQ(PersonSurnames(box()), (QStringList{"АНДРЕЕВ", "БОРИСОВ", "ВАСИЛЬЕВ", "ГРИГОРЬЕВ"}));
}

// Е and Ё are one letter to the search, the list's quick search and the
// department of the filter, typed either way.
TEST_F(PersonFilterTest, EAndYoAreOneLetterToSearchAndFilter) {
  // Two persons with Ё and Е are added. The prefix ФЕДОР also finds ФЁДОРОВ, and the office filter
  // and QuickSearch match the name typed either way.
  Add("ФЁДОРОВ", "ОТДЕЛ ЁЛКИ", 50, true);
  Add("ЕЛИСЕЕВ", "СКЛАД", 60, true);
  for (const char* typed : {"федоров", "ФЁДОРОВ", "ФЕДОР"}) {
    const TFindResult r = FindPerson(box(), {QString::fromUtf8(typed), "", ""});
    EXPECT_TRUE(r.found) << typed;
    EXPECT_EQ(r.recNo ? Names({r.recNo}).first() : QString(), QString::fromUtf8("Ф")) << typed;
  }
  const TFindResult yo = FindPerson(box(), {QString::fromUtf8("ЁЛИСЕЕВ"), "", ""});
  EXPECT_TRUE(yo.found);
  EXPECT_EQ(yo.recNo ? Names({yo.recNo}).first() : QString(), QString::fromUtf8("Е"));
  EXPECT_EQ(Matching(QString::fromUtf8("office=отдел елки")), QStringList{QString::fromUtf8("Ф")});
  EXPECT_EQ(Matching(QString::fromUtf8("office=ОТДЕЛ ЁЛКИ")), QStringList{QString::fromUtf8("Ф")});
  TPersonList list(box());
  list.Rebuild();
  bool found = false;
  const int row = list.QuickSearch(QString::fromUtf8("ФЕДОРОВ"), &found);
  EXPECT_TRUE(found);
  ASSERT_GE(row, 0);
  EXPECT_EQ(list.Row(row).fam, QString::fromUtf8("ФЁДОРОВ"));
}

}  // namespace

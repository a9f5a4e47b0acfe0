/*
 * Tests the workspace person list, which builds rows from Dbf_PersInfo in a temporary database and
 * sorts them by the configured view order. Each row carries a flag taken from the completeness
 * marks and the Dbf_ExpPack unload rows of the current work mode and year. The tests also cover
 * quick search, highlighting into the box's mark set, and deleting persons or their unload
 * information. The Io object records every text shown and answers questions from a queue the test
 * fills. Tests call Rebuild after each data change before reading rows.
 */
#include <gtest/gtest.h>

#include "checks/check_database.h"
#include "checks/full_inf_set.h"
#include "checks/live_completeness.h"
#include "codes/clock.h"
#include "storage/data_box.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"
#include "workspace/person_bulk.h"
#include "workspace/person_list.h"

namespace {

using Workspace::TPersonList;

// Persons with office and clock number, so that every order differs.
class PersonListTest : public ::testing::Test {
protected:
  // pin_ is declared before db_, so the clock is pinned before the temporary database is built;
  // mode 5 and year 2009 are what the flag tests compare against.
  PersonListTest() : pin_(QDate(2010, 6, 15)) {
    db_.Box().SetWorkMode(5);
    db_.Box().SetReportYear(2009);
    // surname, PFNUM, clock number, office
    Add("СИДОРОВ", "ПЕТР", "00000000003", 30, "Б");
    Add("АНДРЕЕВ", "ИВАН", "00000000002", 10, "В");
    Add("ПЕТРОВ", "ОЛЕГ", "00000000001", 20, "А");
    Add("ПЕТРОВ", "АЛЕКСЕЙ", "00000000004", 5, "А");
  }

  // UNIQNUM is read after Append and before Post, so the key is already filled on the appended
  // record.
  void Add(const QString& fam, const QString& name1, const QString& pf, int clock, const QString& office) {
    TDbTable& p = db_.T("Dbf_PersInfo");
    p.Append();
    p.SetString("FAM", fam);
    p.SetString("NAME1", name1);
    p.SetString("NAME2", "НИКОЛАЕВИЧ");
    p.SetString("PFNUM", pf);
    p.SetNumber("CLOCKNUM", clock);
    p.SetString("OFFICE", office);
    keys_ << p.GetInt("UNIQNUM");
    p.Post();
  }

  // A fatal ASSERT here returns only from this helper, so the calling test keeps running. The
  // FULLINFSET text is parsed, one mode/year mark is changed, and the text is written back, which
  // leaves the other marks as they were.
  void SetComplete(int person, int mode, int year, bool complete) {
    TDbTable& p = db_.T("Dbf_PersInfo");
    ASSERT_TRUE(p.Locate("UNIQNUM", keys_[person]));
    TFullInfSet marks(p.GetString("FULLINFSET"));
    marks.Set(mode, year, complete);
    p.Edit();
    p.SetString("FULLINFSET", marks.Text());
    p.Post();
  }

  // The unload row points at the person through UNIQLEV1. Bulk mode is on only around this one
  // append.
  void AddUnloaded(int person, const QString& docType, int year) {
    TDbTable& e = db_.T("Dbf_ExpPack");
    db_.Box().SetBulk(true);
    e.Append();
    e.SetNumber("UNIQLEV1", keys_[person]);
    e.SetNumber("InfoYear", year);
    e.SetString("DOCTYPE", docType);
    e.SetNumber("PACKNUM", 1);
    e.Post();
    db_.Box().SetBulk(false);
  }

  // Surname plus first initial, for example "ПЕТРОВ А", is just enough to tell the two ПЕТРОВs
  // apart.
  QStringList Surnames(TPersonList& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << list.Row(i).fam + ' ' + list.Row(i).name1.left(1);
    return out;
  }

  TClockPin pin_;
  TTempDatabase db_;
  // Each person's UNIQNUM, in the order Add was called.
  QList<qint64> keys_;
};

// The expectations imply these orders. Order 0 sorts by surname and then name. Order 1 sorts by
// PFNUM (…01 ПЕТРОВ О, …02 АНДРЕЕВ, …03 СИДОРОВ, …04 ПЕТРОВ А). Order 2 sorts by clock number (5,
// 10, 20, 30). Orders 3 and 4 both give office А, А, Б, В, so this fixture does not tell them
// apart.
TEST_F(PersonListTest, EachSortOrderOrdersTheRows) {
  const std::vector<std::pair<int, QStringList>> cases = {
      {0, {"АНДРЕЕВ И", "ПЕТРОВ А", "ПЕТРОВ О", "СИДОРОВ П"}},
      {1, {"ПЕТРОВ О", "АНДРЕЕВ И", "СИДОРОВ П", "ПЕТРОВ А"}},
      {2, {"ПЕТРОВ А", "АНДРЕЕВ И", "ПЕТРОВ О", "СИДОРОВ П"}},
      {3, {"ПЕТРОВ А", "ПЕТРОВ О", "СИДОРОВ П", "АНДРЕЕВ И"}},
      {4, {"ПЕТРОВ А", "ПЕТРОВ О", "СИДОРОВ П", "АНДРЕЕВ И"}},
  };
  // One list is reused for every case, so each order change needs its own Rebuild.
  TPersonList list(db_.Box());
  for (const auto& [order, expected] : cases) {
    db_.Box().Cfg().ViewSortOrder = order;
    list.Rebuild();
    EXPECT_EQ(Surnames(list), expected) << "order " << order;
  }
}

// With the configured order left as it is, АНДРЕЕВ comes first. His fio is the surname plus the
// initials of ИВАН НИКОЛАЕВИЧ, and RowOfRecNo maps his record number back to row 0.
TEST_F(PersonListTest, RowTextsAsTheListShowsThem) {
  TPersonList list(db_.Box());
  list.Rebuild();
  const Workspace::TPersonRow& r = list.Row(0);
  EXPECT_EQ(r.fio, "АНДРЕЕВ И.Н.");
  EXPECT_EQ(r.pfNum, "00000000002");
  EXPECT_EQ(r.clockNum, 10);
  EXPECT_EQ(r.office, "В");
  EXPECT_EQ(r.uniqNum, keys_[1]);
  EXPECT_EQ(list.RowOfRecNo(r.recNo), 0);
}

// Flags follow mode 5 and year 2009. АНДРЕЕВ is unloaded but incomplete and gets ВД. ПЕТРОВ А was
// unloaded only in 2008, and ПЕТРОВ О is complete only in 2008, so both get НД. СИДОРОВ is
// complete and his АНКТ row does not count in mode 5, so his flag is empty.
TEST_F(PersonListTest, MarksOfTheModeAndYearUnloadedWinsOverIncomplete) {
  SetComplete(0, 5, 2009, true);   // СИДОРОВ complete
  SetComplete(2, 5, 2008, true);   // ПЕТРОВ О complete only in another year
  AddUnloaded(1, "ИН41", 2009);    // АНДРЕЕВ unloaded, incomplete
  AddUnloaded(3, "ИН41", 2008);    // ПЕТРОВ А unloaded in another year
  AddUnloaded(0, "АНКТ", 2009);    // another mode's document
  TPersonList list(db_.Box());
  list.Rebuild();
  QStringList flags;
  for (int i = 0; i < list.Count(); ++i) flags << list.Row(i).flags;
  // АНДРЕЕВ, ПЕТРОВ А, ПЕТРОВ О, СИДОРОВ
  EXPECT_EQ(flags, (QStringList{"ВД", "НД", "НД", ""}));

  // In mode 1, СИДОРОВ's АНКТ row does count, so his row turns to ВД.
  db_.Box().SetWorkMode(1);
  list.Rebuild();
  EXPECT_EQ(list.Row(3).flags, "ВД");
}

// Mode 5 marks end with 2011: for 2012 the check rules answer, as they do
// for forming. A person whose data are complete is not shown incomplete,
// one without data is; the data module stays on its own person.
TEST(PersonListLateYear, MarkIsAskedOfTheRulesAsFormingAsksThem) {
  TClockPin late(QDate(2013, 6, 1));
  TCheckDatabase db;
  db.Box().SetWorkMode(5);
  TPersonData complete = PersonCases::CompletePerson(5);
  complete.person["FAM"] = QStringLiteral("АНДРЕЕВ");
  complete.children["Dbf_Stage"][0]["PER_BEGIN"] = "01.01.2012";
  complete.children["Dbf_Stage"][0]["PER_END"] = "31.12.2012";
  const qint64 a = db.AddPerson(complete, 2012);
  TPersonData bare;
  bare.person = {{"FAM", QStringLiteral("БОРИСОВ")}, {"NAME1", QStringLiteral("ИВАН")}};
  const qint64 b = db.AddPerson(bare, 2012);

  // What forming asks, person by person.
  TLiveCompleteness live(db.Box());
  // Both persons are asked directly for mode 5, giving the reference answers the list must match.
  db.GoToPerson(a);
  ASSERT_TRUE(live.Complete(5));
  db.GoToPerson(b);
  ASSERT_FALSE(live.Complete(5));

  TPersonList list(db.Box());
  // While the window holds the data module (a long run, an edit) no row
  // is asked, and none is shown incomplete for the late year alone.
  bool may = false;
  // The lambda captures may by reference. Flags are read again after may turns true without a new
  // Rebuild, so mayMove is consulted when marks are read, not only when rows are built.
  list.mayMove = [&may] { return may; };
  list.Rebuild();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Row(0).flags, "");
  EXPECT_EQ(list.Mark(1), TPersonList::kNone);
  may = true;
  QStringList flags;
  for (int i = 0; i < list.Count(); ++i) flags << list.Row(i).fam + ":" + list.Row(i).flags;
  EXPECT_EQ(flags, (QStringList{"АНДРЕЕВ:", "БОРИСОВ:НД"}));
  EXPECT_EQ(list.Mark(1), TPersonList::kIncomplete);
  // Asking the marks moved the data module, yet it ends on БОРИСОВ, the person current before the
  // list was read, and his Dbf_Stage rows (none) are the ones visible.
  EXPECT_EQ(db.Box().CurrentPerson(), b);
  EXPECT_EQ(db.T("Dbf_Stage").VisibleCount(), 0) << "the children follow the current person again";
}

// Rows are АНДРЕЕВ, ПЕТРОВ А, ПЕТРОВ О, СИДОРОВ. "Б" has no match but sorts before П, so the row
// returned is ПЕТРОВ А with found false. "ЯЯ" sorts after every row and returns a negative row.
TEST_F(PersonListTest, QuickSearchFindsTheFirstPersonAtOrAfterTheText) {
  TPersonList list(db_.Box());
  list.Rebuild();
  struct TCase {
    QString text;
    QString expected;
    bool found;
  };
  const std::vector<TCase> cases = {{"П", "ПЕТРОВ А", true},
                                    {"ПЕТРОВ О", "ПЕТРОВ О", true},
                                    {"Б", "ПЕТРОВ А", false},
                                    {"С", "СИДОРОВ П", true},
                                    {"ЯЯ", "", false}};
  for (const TCase& c : cases) {
    // found starts at the opposite of the expected value, so each case shows QuickSearch writes
    // it.
    bool found = !c.found;
    const int row = list.QuickSearch(c.text, &found);
    EXPECT_EQ(found, c.found) << c.text.toStdString();
    EXPECT_EQ(row < 0 ? QString() : list.Row(row).fam + ' ' + list.Row(row).name1.left(1), c.expected)
        << c.text.toStdString();
  }
}

// ToggleHighlight returns true when it adds a mark and false when it removes one. The re-added
// АНДРЕЕВ is the second item in the set and gets order 2, with his surname copied into the item.
TEST_F(PersonListTest, HighlightToggleAddsWithNextOrderNumberAndRemoves) {
  TPersonList list(db_.Box());
  list.Rebuild();
  TSelRec& marks = db_.Box().Marks();
  EXPECT_TRUE(list.ToggleHighlight(0));
  EXPECT_TRUE(list.ToggleHighlight(2));
  EXPECT_EQ(marks.SortKey(), TSelRec::kByUniqNum);
  ASSERT_EQ(marks.Items().size(), 2u);
  EXPECT_TRUE(list.IsHighlighted(0));
  EXPECT_FALSE(list.IsHighlighted(1));
  EXPECT_FALSE(list.ToggleHighlight(0));
  EXPECT_FALSE(list.IsHighlighted(0));
  EXPECT_TRUE(list.ToggleHighlight(0));
  const auto it = std::find_if(marks.Items().begin(), marks.Items().end(),
                               [&](const TSelRec::TItem& i) { return i.uniqNum == keys_[1]; });
  ASSERT_NE(it, marks.Items().end());
  EXPECT_EQ(it->order, 2);
  EXPECT_EQ(it->fam, "АНДРЕЕВ");
}

// An empty selection only warns, returns false and leaves all four persons.
TEST_F(PersonListTest, DeletingWithAnEmptySelectionOnlyWarns) {
  EXPECT_FALSE(Workspace::DeletePersons(db_.Box(), db_.Io(), {}));
  EXPECT_EQ(db_.Io().Texts("warning"), QStringList{"Нет выбранных записей!"});
  EXPECT_EQ(db_.T("Dbf_PersInfo").VisibleCount(), 4u);
}

// In order 0, rows 0 and 3 are АНДРЕЕВ and СИДОРОВ. The single queued true confirms the question.
TEST_F(PersonListTest, DeletingSelectedPersonsTakesTheirRowsAlong) {
  AddUnloaded(1, "ИН41", 2009);
  AddUnloaded(2, "ИН41", 2009);
  TPersonList list(db_.Box());
  list.Rebuild();
  db_.Io().answers = {true};
  ASSERT_TRUE(Workspace::DeletePersons(db_.Box(), db_.Io(), {list.RecNo(0), list.RecNo(3)}));
  // The question names how many persons go, and whom.
  EXPECT_EQ(db_.Io().Texts("ask"),
            QStringList{"Все данные о сотрудниках, выделенных в списке, будут удалены.\r\n\r\n"
                        "Выделено: 2 человека\r\nАНДРЕЕВ И.Н.\r\nСИДОРОВ П.Н."});
  EXPECT_EQ(db_.Io().Texts("info"), QStringList{"Данные были успешно удалены"});
  list.Rebuild();
  EXPECT_EQ(Surnames(list), (QStringList{"ПЕТРОВ А", "ПЕТРОВ О"}));
  // АНДРЕЕВ's unload row went with him; ПЕТРОВ О's stays.
  auto exp = db_.Box().OpenSecondView("Dbf_ExpPack");
  EXPECT_EQ(exp->VisibleCount(), 1u);
}

// A queued false declines the question, so nothing is deleted and false is returned.
TEST_F(PersonListTest, DeletingIsNotDoneWhenTheAnswerIsNo) {
  TPersonList list(db_.Box());
  list.Rebuild();
  db_.Io().answers = {false};
  EXPECT_FALSE(Workspace::DeletePersons(db_.Box(), db_.Io(), {list.RecNo(0)}));
  EXPECT_EQ(db_.T("Dbf_PersInfo").VisibleCount(), 4u);
}

// АНДРЕЕВ loses his ИН41 2009 and ИН42 2007 rows, which are both mode 5 documents from different
// years, so 2 are removed. His АНКТ row and ПЕТРОВ О's row stay, so the count is 2, and АНДРЕЕВ,
// still incomplete, falls back to НД.
TEST_F(PersonListTest, ClearingUnloadInformationRemovesOnlyTheModesRowsOfEveryYear) {
  AddUnloaded(1, "ИН41", 2009);
  AddUnloaded(1, "ИН42", 2007);
  AddUnloaded(1, "АНКТ", 2009);
  AddUnloaded(2, "ИН41", 2009);
  TPersonList list(db_.Box());
  list.Rebuild();
  db_.Io().answers = {true};
  EXPECT_EQ(Workspace::ClearUnloadInfo(db_.Box(), db_.Io(), {list.RecNo(0)}), 2);
  EXPECT_EQ(db_.Io().Texts("ask"), QStringList{Workspace::ClearUnloadQuestion(5)});
  EXPECT_EQ(db_.Io().Texts("info"), QStringList{"Операция завершена"});
  auto exp = db_.Box().OpenSecondView("Dbf_ExpPack");
  EXPECT_EQ(exp->VisibleCount(), 2u);
  list.Rebuild();
  EXPECT_EQ(list.Row(0).flags, "НД");
  EXPECT_EQ(list.Row(2).flags, "ВД");
}

// Modes 4 and 5 share one question text, and modes 6 to 8 name their own form in brackets.
TEST(ClearUnloadQuestion, NamesTheDocumentsOfTheMode) {
  EXPECT_EQ(Workspace::ClearUnloadQuestion(2), "Информация о выгрузке анкетных данных для всех сотрудников, "
                                                "представленных в списке, будет удалена");
  EXPECT_EQ(Workspace::ClearUnloadQuestion(4), Workspace::ClearUnloadQuestion(5));
  EXPECT_TRUE(Workspace::ClearUnloadQuestion(6).contains("(СЗВ-К)"));
  EXPECT_TRUE(Workspace::ClearUnloadQuestion(7).contains("(ДСВ-1)"));
  EXPECT_TRUE(Workspace::ClearUnloadQuestion(8).contains("(ДСВ-3)"));
}

}  // namespace

// Codes against their classifiers: every field that takes a classifier
// code, with codes that are in force, out of force, deleted or unknown;
// the entry of periods, the completeness mark and the statement
// recalculation all judge alike.
#include <gtest/gtest.h>

#include "checks/classifier_codes.h"
#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "checks/full_inf_set.h"
#include "dues/mass_corrections.h"
#include "dues/pers_due_store.h"
#include "dues/stage_editor.h"
#include "dues/stage_store.h"
#include "dues/statement_store.h"
#include "support/classifier_rows.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }
// Also the report year set in SetUp. In 2010 "ДЕЙ" and the second row of "ДВА" are in force; "СТР"
// is not.
constexpr int kYear = 2010;

struct TClassifierOf {
  const char* field;
  const char* object;
  const char* caption;
};
// CATCODE is judged against a report year by CategoryFault. Every other field is judged against a
// period's dates by PeriodFault.
const TClassifierOf kFields[] = {
    {"CATCODE", "Dbf_CLCateg", "Категория застрахованного лица"},
    {"SPEC_COND", "Dbf_CLSpecW", "Особые условия труда"},
    {"TER_COND", "Dbf_CLTerr", "Территориальные условия"},
    {"WRK_RSN", "Dbf_CLAdvnc", "Выслуга лет: основание"},
    {"STG_RSN", "Dbf_CLBasis", "Исчисляемый стаж: основание"},
};

// Every classifier gets the same codes (of three letters, the narrowest
// code field): in force in the year, in
// force only in 2002, one deleted, and one with its own row in 2002 and
// another in 2010.
void FillClassifiers(TDataBox& box) {
  // The filter is off while rows are added. Only the category and basis classifiers are left
  // filtered, so the same cases run against filtered and unfiltered tables and must give the same
  // verdicts.
  for (const TClassifierOf& c : kFields) {
    TDbTable& t = box.Get(QString::fromLatin1(c.object));
    t.SetFiltered(false);
    auto add = [&](const char* code, QDate from, QDate to, bool deleted) { AddClassifierRow(t, U(code), from, to, deleted); };
    add("ДЕЙ", QDate(2002, 1, 1), QDate(2010, 12, 31), false);
    add("СТР", QDate(2002, 1, 1), QDate(2002, 12, 31), false);
    add("УДЛ", QDate(2002, 1, 1), QDate(2010, 12, 31), true);
    add("ДВА", QDate(2002, 1, 1), QDate(2002, 12, 31), false);
    // "ДВА" has two rows. A lookup that stopped at its 2002 row would wrongly call it out of force
    // in 2010.
    add("ДВА", QDate(2010, 1, 1), QDate(2010, 12, 31), false);
    if (QString::fromLatin1(c.object) == "Dbf_CLCateg" || QString::fromLatin1(c.object) == "Dbf_CLBasis")
      t.SetFiltered(true);
  }
}

struct TCodeCase {
  const char* code;
  const char* fault;  // after "Поле \"<caption>\": код <code> "; nullptr: accepted
};
// Lower-case "дей" is accepted, so codes are compared upper-cased. The empty code is always
// accepted.
const TCodeCase kCases[] = {
    {"ДЕЙ", nullptr},
    {"дей", nullptr},  // typed in lower case
    {"", nullptr},
    {"ДВА", nullptr},  // one of its rows is in force
    {"СТР", "не действует"},
    {"УДЛ", "отсутствует в справочнике"},
    {"QQQ", "отсутствует в справочнике"},
};

class ClassifierCodes : public ::testing::Test {
protected:
  void SetUp() override {
    db.Box().SetReportYear(kYear);
    // Work mode 5 is the same 5 later passed to the editor, the store and the completeness check.
    db.Box().SetWorkMode(5);
    FillClassifiers(db.Box());
  }
  TTempDatabase db;
};

TEST_F(ClassifierCodes, EveryFieldJudgesEveryCodeAlike) {
  TClassifierCodes codes(db.Box());
  for (const TClassifierOf& f : kFields) {
    for (const TCodeCase& c : kCases) {
      SCOPED_TRACE(std::string(f.field) + " " + c.code);
      const QString field = QString::fromLatin1(f.field);
      const QString got = field == "CATCODE"
                              ? codes.CategoryFault(U(c.code), kYear)
                              : codes.PeriodFault(field, U(c.code), QDate(kYear, 1, 1), QDate(kYear, 12, 31));
      if (!c.fault) {
        EXPECT_EQ(got, QString());
        continue;
      }
      // The message names the code upper-cased, so "дей" would appear as "ДЕЙ". Only the start is
      // compared because the rest names the year or the period.
      const QString head = U("Поле \"") + U(f.caption) + U("\": код ") + U(c.code).toUpper() + ' ';
      EXPECT_TRUE(got.startsWith(head + U(c.fault))) << got.toStdString();
    }
  }
}

TEST_F(ClassifierCodes, ValidityFollowsTheYearOrThePeriod) {
  TClassifierCodes codes(db.Box());
  // In force in 2002 only: right for 2002 and for a period touching it.
  EXPECT_EQ(codes.CategoryFault(U("СТР"), 2002), QString());
  EXPECT_EQ(codes.CategoryFault(U("СТР"), 2003), U("Поле \"Категория застрахованного лица\": код СТР не действует в отчетном периоде 2003 г."));
  // The period 01.12.2002–31.01.2003 touches 2002, so "СТР" passes. A period lying wholly in 2003
  // does not.
  EXPECT_EQ(codes.PeriodFault("SPEC_COND", U("СТР"), QDate(2002, 12, 1), QDate(2003, 1, 31)), QString());
  EXPECT_EQ(codes.PeriodFault("SPEC_COND", U("СТР"), QDate(2003, 1, 1), QDate(2003, 1, 31)),
            U("Поле \"Особые условия труда\": код СТР не действует в периоде 01.01.2003 - 31.01.2003"));
}

TEST_F(ClassifierCodes, AnEmptyClassifierJudgesNothing) {
  TDbTable& t = db.Box().Get("Dbf_CLTerr");
  t.SetFiltered(false);
  // First is called again after each Delete, so the loop ends only when the table is empty. With
  // no rows at all, even "QQQ" passes.
  for (t.First(); !t.Eof(); t.First()) t.Delete();
  TClassifierCodes codes(db.Box());
  EXPECT_EQ(codes.PeriodFault("TER_COND", "QQQ", QDate(kYear, 1, 1), QDate(kYear, 12, 31)), QString());
}

TEST_F(ClassifierCodes, ADeletionIsSeenByAJudgeMadeBeforeIt) {
  // The judge is made while "ДЕЙ" is still present. Its later verdict follows the table as it
  // stands at the call.
  TClassifierCodes codes(db.Box());
  EXPECT_EQ(codes.PeriodFault("TER_COND", U("ДЕЙ"), QDate(kYear, 1, 1), QDate(kYear, 12, 31)), QString());
  TDbTable& t = db.Box().Get("Dbf_CLTerr");
  ASSERT_TRUE(t.Locate("ST_CODE", U("ДЕЙ")));
  t.Delete();
  EXPECT_EQ(codes.PeriodFault("TER_COND", U("ДЕЙ"), QDate(kYear, 1, 1), QDate(kYear, 12, 31)),
            U("Поле \"Территориальные условия\": код ДЕЙ отсутствует в справочнике"));
}

// The entry window refuses each period code as the table says, naming it.
TEST_F(ClassifierCodes, PeriodEntryRefusesCodesOutOfTheClassifier) {
  const qint64 person = db.AddPersons(1).first();
  for (const TClassifierOf& f : kFields) {
    const QString field = QString::fromLatin1(f.field);
    if (field == "CATCODE") continue;
    for (const TCodeCase& c : kCases) {
      SCOPED_TRACE(std::string(f.field) + " " + c.code);
      TMemStage mem;
      // A fresh store and editor for each case. BeginAddMain opens the pending row whose code slot
      // is filled below.
      TStageEditor ed(db.Box(), mem, person, kYear, 5);
      ASSERT_TRUE(ed.BeginAddMain());
      TStageRow& r = mem.PendingRow();
      QString* slot = field == "SPEC_COND" ? &r.specCond : field == "TER_COND" ? &r.terCond
                      : field == "WRK_RSN" ? &r.wrkRsn : &r.stgRsn;
      *slot = U(c.code);
      const TStageFormState st = ed.Evaluate();
      // The editor's errors carry an "Ошибка: " prefix before the same text that the judge gives.
      const QString expected = U("Ошибка: Поле \"") + U(f.caption) + U("\": код ") + U(c.code).toUpper() + ' ';
      const bool refused = std::any_of(st.errors.begin(), st.errors.end(),
                                       [&](const QString& e) { return e.startsWith(expected); });
      EXPECT_EQ(refused, c.fault != nullptr) << st.Text().toStdString();
      // PostEntry succeeds exactly when the code is accepted. A refused entry stays pending and is
      // cancelled.
      EXPECT_EQ(ed.PostEntry(), c.fault == nullptr);
      if (mem.Pending()) ed.CancelEntry();
    }
  }
}

// A person already holding such a code is incomplete until it is mended.
TEST_F(ClassifierCodes, StoredCodesOutOfTheClassifierMakeThePersonIncomplete) {
  TDbTable& pers = db.Box().Get("Dbf_PersInfo");
  const qint64 person = db.AddPersons(1).first();
  ASSERT_TRUE(pers.Locate("UNIQNUM", person));
  pers.Edit();
  // PFNUM and address are filled so that, in these cases, the codes alone decide completeness; the
  // all-"ДЕЙ" row is expected complete.
  pers.SetString("PFNUM", "11223344595");
  pers.SetString("F_INDEX", "170000");
  pers.SetString("F_CITY", U("ТВЕРЬ"));
  pers.SetString("F_STREET", U("ЛЕНИНА"));
  pers.Post();
  TPersDue due;
  due.uniqLev1 = person;
  due.infoYear = kYear;
  due.infoType = 1;
  due.insurPart = 100000;
  TStageRow period;
  // One key for the whole loop, so each Save stores this case's period under the same key.
  period.uniqNum = StageStore::NewKey(db.Box(), 5);
  period.uniqLev1 = person;
  period.infoYear = kYear;
  period.perBegin = 20100101;
  period.perEnd = 20101231;
  struct TStored {
    const char* category;
    const char* terCond;
    const char* lineSpecCond;  // a line of further conditions when not empty
    const char* fault;         // nullptr: complete
  };
  const TStored cases[] = {
      {"ДЕЙ", "", "", nullptr},
      {"УДЛ", "", "", "Поле \"Категория застрахованного лица\": код УДЛ отсутствует в справочнике"},
      {"СТР", "", "", "Поле \"Категория застрахованного лица\": код СТР не действует в отчетном периоде 2010 г."},
      {"ДЕЙ", "QQQ", "", "Поле \"Территориальные условия\": код QQQ отсутствует в справочнике"},
      {"ДЕЙ", "ДЕЙ", "", nullptr},
      {"ДЕЙ", "ДЕЙ", "УДЛ", "Поле \"Особые условия труда\": код УДЛ отсутствует в справочнике"},
      {"ДЕЙ", "ДЕЙ", "СТР", "Поле \"Особые условия труда\": код СТР не действует в периоде 01.01.2010 - 31.12.2010"},
      {"ДЕЙ", "ДЕЙ", "ДЕЙ", nullptr},
  };
  for (const TStored& c : cases) {
    SCOPED_TRACE(std::string(c.category) + "/" + c.terCond + "/" + c.lineSpecCond);
    due.catCode = U(c.category);
    PersDueStore::Save(db.Box(), due);
    period.terCond = U(c.terCond);
    TMemStage mem;
    if (*c.lineSpecCond) {
      // A further-conditions line is the period with stageType 1, no key of its own, and mainKey
      // pointing to the period. Its code is judged against the period's dates, as the "СТР"
      // message shows.
      TStageRow line = period;
      line.uniqNum = 0;
      line.stageType = 1;
      line.mainKey = period.uniqNum;
      line.specCond = U(c.lineSpecCond);
      mem.Load({period, line});
    } else {
      mem.Load({period});
    }
    StageStore::Save(db.Box(), mem, person, kYear, 5);
    ASSERT_TRUE(pers.Locate("UNIQNUM", person));
    // The person is located before ScopeChildren and the completeness check.
    db.Box().ScopeChildren();
    TDataBoxCheckData data(db.Box());
    TCompleteness comp(data, &db.Io());
    // Three views must agree: the outcome, the FULLINFSET mark for mode 5 and 2010, and exactly
    // one listed fault, or none.
    const TCompletenessOutcome out = comp.UpdateCompleteness(5);
    EXPECT_EQ(out.complete, c.fault == nullptr);
    EXPECT_EQ(TFullInfSet(pers.GetString("FULLINFSET")).Test(5, kYear), std::optional<bool>(c.fault == nullptr));
    EXPECT_EQ(data.CodeFaults(5), c.fault ? QStringList{U(c.fault)} : QStringList());
  }
}

// The recalculation writes no statement row for a category the classifier
// does not hold, and says which persons it left out.
TEST_F(ClassifierCodes, StatementRecalculationLeavesOutDeletedCategories) {
  const QList<qint64> persons = db.AddPersons(3);
  const char* categories[] = {"ДЕЙ", "УДЛ", "ДЕЙ"};
  for (int i = 0; i < 3; ++i) {
    TPersDue due;
    due.uniqLev1 = persons[i];
    due.infoYear = kYear;
    due.catCode = U(categories[i]);
    due.infoType = 1;
    // Sums of 1000, 2000 and 3000. The valid "ДЕЙ" persons give 1000 + 3000 = 4000 in one group.
    // The "УДЛ" person is skipped and named in a single warning, whose parts are joined by "\r".
    due.insurPart = 1000 * (i + 1);
    PersDueStore::Save(db.Box(), due);
  }
  const StatementStore::TRecalcResult r = StatementStore::Recalculate(db.Box(), kYear, false);
  ASSERT_TRUE(r.done);
  ASSERT_EQ(r.groups.size(), 1u);
  EXPECT_EQ(r.groups[0].catCode, U("ДЕЙ"));
  EXPECT_EQ(r.groups[0].persons, 2);
  EXPECT_EQ(r.groups[0].ins, 4000);
  EXPECT_EQ(r.skipped, 1);
  EXPECT_EQ(db.Io().Texts("warning"),
            QStringList{U("Не учтены в ведомости лица с ошибочной категорией:\rПоле \"Категория застрахованного лица\": "
                          "код УДЛ отсутствует в справочнике")});
  TDbTable& rows = db.Box().Get("DBF_OrgDue");
  int count = 0;
  // RecNo() != 0 guards an empty table. Exactly one "ДЕЙ" row is expected.
  for (rows.First(); rows.RecNo() != 0 && !rows.Eof(); rows.Next()) {
    ++count;
    EXPECT_EQ(rows.GetString("CATCODE").trimmed(), U("ДЕЙ"));
  }
  EXPECT_EQ(count, 1);
}

// The mass corrections take the same codes as the card: a code out of its
// classifier is refused before anyone is asked or written.
TEST_F(ClassifierCodes, MassCorrectionsRefuseCodesOutOfTheClassifier) {
  db.AddPersons(2);
  for (const TCodeCase& c : kCases) {
    SCOPED_TRACE(c.code);
    db.Io().messages.clear();
    // The question is answered no, so neither correction is ever done. A bad code gives one error
    // from each correction and no question. An accepted code, the empty one included, gives two
    // questions and no error.
    db.Io().answers = {false};  // a correction that passes the codes is declined at the question
    TDuesMassParams dues;
    dues.values.catCode = U(c.code);
    dues.fields = {"CATCODE"};
    EXPECT_FALSE(MassCorrections::Dues(db.Box(), dues).done);
    TStageMassParams stage;
    stage.values.perBegin = 20100101;
    stage.values.perEnd = 20101231;
    stage.values.terCond = U(c.code);
    stage.fields = {"PER_BEGIN", "PER_END", "TER_COND"};
    db.Io().answers = {false};
    EXPECT_FALSE(MassCorrections::Stage(db.Box(), stage).done);
    const QStringList errors = db.Io().Texts("error");
    EXPECT_EQ(errors.size(), c.fault ? 2 : 0) << errors.join("|").toStdString();
    EXPECT_EQ(db.Io().Texts("ask").size(), c.fault ? 0 : 2);
  }
}

}  // namespace

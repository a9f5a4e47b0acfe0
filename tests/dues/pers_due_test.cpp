/*
 * Tests the contributions row: the defaults of a new row per work mode, the text of the
 * extra-tariff code, and how ApplyEnabling clears amounts that may not be filled. It also covers
 * range errors and the mode-5 save checks against the person's periods, with questions answered by
 * a scripted io. A store round trip through a temporary database closes the file.
 */
#include "dues/pers_due.h"

#include <gtest/gtest.h>

#include <functional>

#include "dues/pers_due_store.h"
#include "support/scripted_user_io.h"
#include "support/temp_database.h"

namespace {

// A whole-year period with a given key; stgInfo3 holds the code that the save checks look for.
TStageRow Period(qint64 key, const QString& info = QString()) {
  TStageRow r;
  r.uniqNum = key;
  r.perBegin = 20050101;
  r.perEnd = 20051231;
  r.stgInfo3 = info;
  return r;
}

TEST(PersDue, DefaultsOfANewRow) {
  // In mode 5 the form type stays empty. In mode 4 a new row also gets form, currency and payment
  // type.
  const TPersDue five = PersDueRules::NewRecord(7, 2005, 5);
  EXPECT_EQ(five.catCode, "НР");
  EXPECT_EQ(five.infoType, 1);
  EXPECT_TRUE(five.formType.isEmpty());
  const TPersDue four = PersDueRules::NewRecord(7, 2001, 4);
  EXPECT_EQ(four.catCode, "НР");
  EXPECT_EQ(four.formType, "ИСХД");
  EXPECT_EQ(four.currType, "РУБ");
  EXPECT_EQ(four.payType, "ПРОЧЕЕ");
  EXPECT_EQ(four.uniqLev1, 7);
  EXPECT_EQ(four.infoYear, 2001);
}

TEST(PersDue, AdditionalTariffCode) {
  EXPECT_EQ(PersDueRules::DopCodeFromText("АВИА"), 1);
  EXPECT_EQ(PersDueRules::DopCodeFromText(""), 0);
  EXPECT_EQ(PersDueRules::DopCodeFromText("ПРОЧЕЕ"), 0);
  // Code 1 and the text "АВИА" map to each other; any other text gives 0, and 0 gives an empty
  // text.
  EXPECT_EQ(PersDueRules::DopCodeText(1), "АВИА");
  EXPECT_EQ(PersDueRules::DopCodeText(0), "");
}

TEST(PersDue, EarlierAmountsFollowTheSums) {
  const struct {
    const char* name;
    qint64 ins, acc, add;
    int dop;
    bool prevOpen;
    qint64 addAfter;
  } cases[] = {
      {"all sums cleared", 0, 0, 0, 0, false, 0},
      {"insurance part", 100, 0, 0, 0, true, 0},
      {"accumulation part", 0, 1, 0, 0, true, 0},
      {"additional tariff under АВИА", 0, 0, 500, 1, true, 500},
      {"additional tariff without АВИА is dropped", 0, 0, 500, 0, false, 0},
  };
  for (const auto& c : cases) {
    TPersDue d;
    d.insurPart = c.ins;
    d.accumPart = c.acc;
    d.addTarif = c.add;
    d.dopCode = c.dop;
    // The earlier amounts start non-zero so the test sees whether ApplyEnabling clears them. They
    // stay only when insurance or accumulation is non-zero, or when an extra tariff comes under
    // code 1. Without code 1 the extra tariff itself is set to 0.
    d.prevIns = 1234;
    d.prevAcc = 5678;
    PersDueRules::ApplyEnabling(d);
    EXPECT_EQ(PersDueRules::PrevEnabled(d), c.prevOpen) << c.name;
    EXPECT_EQ(d.prevIns, c.prevOpen ? 1234 : 0) << c.name;
    EXPECT_EQ(d.prevAcc, c.prevOpen ? 5678 : 0) << c.name;
    EXPECT_EQ(d.addTarif, c.addAfter) << c.name;
  }
}

TEST(PersDue, RangesOfCounts) {
  TPersDue d;
  EXPECT_TRUE(PersDueRules::RangeErrors(d).isEmpty());
  // 12 months and 29 days are the highest values accepted. 13 months, 30 days and a negative sum
  // each add one error, three in all.
  d.mWorkDis = 12;
  d.dSalLes = 29;
  EXPECT_TRUE(PersDueRules::RangeErrors(d).isEmpty());
  d.mWorkDis = 13;
  d.dSalLes = 30;
  d.insurPart = -1;
  EXPECT_EQ(PersDueRules::RangeErrors(d).size(), 3);
}

TEST(PersDue, SaveChecksOfMode5) {
  const QString kContract = QStringLiteral(
      "При наличии записей о стаже с кодами ДОГОВОР и ДЛОТПУСК, \rполя \"По временной нетрудоспособности\" и "
      "\r\"Отпуск без сохранения зарплаты\"\rдолжны быть равны нулю (не заполнены)!");
  const QString kOnly = QStringLiteral("Запись с кодом ДЛОТПУСК должна быть\rпервой и единственной записью о стаже!");
  const QString kTwelve = QStringLiteral("Сумма месяцев отпуска/нетрудоспособности больше 12!");
  const QString kNoPeriods = QStringLiteral(
      "Поля \"По временной нетрудоспособности\" и \r\"Отпуск без сохранения зарплаты\" заполняются только\rпри "
      "наличии записей о стаже в отчетном периоде!");
  const QString kDp = QStringLiteral(
      "Для выбранной категории \"ДП\" стаж не заполняется!\rИспользуйте категорию \"СДП\" (со стажем)) либо удалите "
      "стаж.\rИгнорировать? ");
  const QString kSdp = QStringLiteral(
      "Для выбранной категории \"СДП\" должен быть заполнен стаж!\rИспользуйте категорию \"ДП\" (без стажа)) либо "
      "введите стаж.\rИгнорировать? ");
  // The scripted answers are used up by the questions in order. A message is required to appear
  // even when the case ends in true.
  struct TCase {
    const char* name;
    std::function<void(TPersDue&)> fill;
    std::vector<TStageRow> periods;
    std::vector<bool> answers;
    bool ok;
    QString message;
  };
  TStageRow gone = Period(3);
  // A period marked deleted does not count, so leave months with only that period are refused.
  gone.deleted = true;
  const TCase cases[] = {
      {"nothing special", [](TPersDue&) {}, {Period(1)}, {}, true, ""},
      {"6 + 6 months and 5 days", [](TPersDue& d) { d.mWorkDis = 6; d.mSalLes = 6; d.dWorkDis = 3; d.dSalLes = 2; },
       {Period(1)}, {}, false, kTwelve},
      {"6 + 5 months and 31 days", [](TPersDue& d) { d.mWorkDis = 6; d.mSalLes = 5; d.dWorkDis = 16; d.dSalLes = 15; },
       {Period(1)}, {}, false, kTwelve},
      {"6 + 5 months and 30 days", [](TPersDue& d) { d.mWorkDis = 6; d.mSalLes = 5; d.dWorkDis = 15; d.dSalLes = 15; },
       {Period(1)}, {}, true, ""},
      {"incapacity under a contract", [](TPersDue& d) { d.dWorkDis = 1; }, {Period(1, "ДОГОВОР")}, {}, false, kContract},
      {"long leave beside another period", [](TPersDue&) {}, {Period(1, "ДЛОТПУСК"), Period(2)}, {}, false, kOnly},
      {"long leave alone", [](TPersDue&) {}, {Period(1, "ДЛОТПУСК")}, {}, true, ""},
      {"leave without periods", [](TPersDue& d) { d.mSalLes = 1; }, {gone}, {}, false, kNoPeriods},
      {"ДП with periods, declined", [](TPersDue& d) { d.catCode = "ДП"; }, {Period(1)}, {false}, false, kDp},
      {"ДП with periods, ignored", [](TPersDue& d) { d.catCode = "ДП"; }, {Period(1)}, {true}, true, kDp},
      {"СДП without periods, declined", [](TPersDue& d) { d.catCode = "СДП"; }, {}, {false}, false, kSdp},
  };
  for (const TCase& c : cases) {
    TScriptedUserIo io;
    io.answers.assign(c.answers.begin(), c.answers.end());
    TPersDue d = PersDueRules::NewRecord(1, 2005, 5);
    c.fill(d);
    EXPECT_EQ(PersDueRules::ValidateForSave(d, c.periods, io), c.ok) << c.name;
    if (c.message.isEmpty())
      EXPECT_TRUE(io.messages.empty()) << c.name;
    else
      EXPECT_TRUE(io.Texts().contains(c.message)) << c.name;
  }
}

// TTempDatabase(1) creates one person, whose key is read from the current PersInfo row.
TEST(PersDue, RowRoundTripKeepsEveryKopeck) {
  TTempDatabase db(1);
  const qint64 person = db.T("Dbf_PersInfo").GetInt("UNIQNUM");
  TPersDue d = PersDueRules::NewRecord(person, 2005, 5);
  d.insurPart = 999999999999;  // 9 999 999 999.99
  d.accumPart = 1;
  d.addTarif = 10;
  d.dopCode = 1;
  d.prevIns = 12345;
  d.prevAcc = 70;
  d.mWorkDis = 2;
  d.dWorkDis = 29;
  d.mSalLes = 12;
  d.corrType = 1;
  d.contrDate = QDate(2005, 3, 1);
  d.contrNo = "А-17";
  PersDueStore::Save(db.Box(), d);
  auto back = PersDueStore::Find(db.Box(), person, 2005);
  ASSERT_TRUE(back.has_value());
  // Every field, down to one kopeck and the contract date and number, comes back equal; another
  // year has no row.
  EXPECT_EQ(*back, d);
  EXPECT_FALSE(PersDueStore::Find(db.Box(), person, 2006).has_value());

  // Saving again edits the same row.
  d.insurPart = 5;
  PersDueStore::Save(db.Box(), d);
  // Reopen makes the next Find read the files again; it still sees the edited sum 5.
  db.Reopen();
  EXPECT_EQ(PersDueStore::Find(db.Box(), person, 2005)->insurPart, 5);
  TDbTable& t = db.T("Dbf_PersDue");
  t.ClearScope();
  // Scope and index tag are cleared so the count covers every row of the table. Exactly one row
  // shows that the second save edited the row and did not append a new one.
  t.SetTag(QString());
  int rows = 0;
  for (t.First(); t.RecNo() != 0 && !t.Eof(); t.Next()) ++rows;
  EXPECT_EQ(rows, 1);
}

}  // namespace

// Forming the additional-contribution kinds through the engine: the
// questions and refusals before a run, the order's sum checked against the
// register, and a register whose lines change while it is written.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "codes/work_modes.h"
#include "documents/doc_fixture.h"
#include "packs/pack_forming.h"
#include "packs/pack_registry.h"
#include "platform/error.h"
#include "platform/report/prepared_report.h"
#include "storage/data_box.h"

namespace {

const QString kNoOrder = U("Не указано платежное поручение по которому нужно формировать реестр!\r\n");
const QString kOrderHasPack =
    U("Внимание! По данному платежному поручению уже сформирована пачка!\r\nРекомендуется расформировать пачку по "
      "указанному поручению и сформировать заново.\r\nХотите продолжить формирование?");
const QString kNoBody =
    U("Внимание! Не заполненно обязательное наименование территориального\r\nоргана ПФР в сведениях о предприятии "
      "(меню Справочники - Предприятия).\r\nПродолжить ?");
const QString kDiverge = U("Несоответствие печатной и электронной форм.\r\nПродолжить?");

// Order 7 (150.30) is paid by two persons; order 9 (1000.00) by one whose
// rows sum to 999.00; a third person pays nothing.
class DsvFormingTest : public ::testing::Test {
protected:
  void SetUp() override {
    f.SetYear(2009);
    f.Add("Dbf_PayCharges", {{"UniqNum", 7}, {"PayNum", "123"}, {"PayDate", QDate(2009, 4, 1)},
                             {"MakeDate", QDate(2009, 4, 3)}, {"TotalSum", 150.30}});
    f.Add("Dbf_PayCharges", {{"UniqNum", 9}, {"PayNum", "124"}, {"PayDate", QDate(2009, 5, 1)},
                             {"MakeDate", QDate(2009, 5, 1)}, {"TotalSum", 1000.0}});
    a = f.AddPerson({{"FAM", U("АНТОНОВ")}, {"NAME1", U("АНТОН")}, {"PFNUM", "11122233344"}, {"DECLADDPAY", true},
                     {"DATEDECLAP", QDate(2009, 3, 10)}});
    f.AddYearRow("Dbf_AddPays", a, {{"PayChargID", 7}, {"Sum", 100.0}, {"SumOrg", 50.0}});
    b = f.AddPerson({{"FAM", U("БОРИСОВ")}, {"NAME1", U("БОРИС")}, {"PFNUM", "22233344455"}});
    f.AddYearRow("Dbf_AddPays", b, {{"PayChargID", 9}, {"Sum", 999.0}, {"SumOrg", 0.0}});
    f.AddYearRow("Dbf_AddPays", b, {{"PayChargID", 7}, {"Sum", 0.10}, {"SumOrg", 0.20}});
    f.AddPerson({{"FAM", U("ВАСИЛЬЕВ")}, {"PFNUM", "33344455566"}});
  }
  TFormingOptions Options(int mode, qint64 order) {
    TFormingOptions o;
    o.mode = mode;
    o.year = 2009;
    o.xml = true;
    o.date = QDate(2009, 6, 1);
    o.countForms = false;
    o.payChargId = order;
    o.keepFolder = out.path();
    return o;
  }
  TFormingResult Run(const TFormingOptions& o) { return TPackForming(f.Box()).Run(o); }
  void SetBodyName(const QString& name) {
    TDbTable& org = f.db.T("Dbf_Organiz");
    org.First();
    org.Edit();
    org.SetString("OPFRName", name);
    org.Post();
  }

  TDocFixture f;
  TPackRegistry reg{f.Box()};
  QTemporaryDir out;
  qint64 a = 0, b = 0;
};

// A register needs an order that exists; nothing is registered otherwise.
TEST_F(DsvFormingTest, RegisterWithoutAKnownOrderIsRefusedWithTheWindowsMessage) {
  for (qint64 order : {qint64(0), qint64(77)}) {
    try {
      Run(Options(Codes::kModeDSV3, order));
      ADD_FAILURE() << "formed without order " << order;
    } catch (const TKvError& e) {
      EXPECT_EQ(e.Text(), kNoOrder) << order;
    }
    EXPECT_TRUE(reg.Rows().isEmpty()) << order;
  }
}

TEST_F(DsvFormingTest, RegisterCarriesItsOrderAndAsksBeforeASecondPackOfIt) {
  const TFormingResult r = Run(Options(Codes::kModeDSV3, 7));
  ASSERT_EQ(r.packs.size(), 1);
  EXPECT_EQ(r.packs[0].documents, 2);
  EXPECT_TRUE(f.db.Io().Texts("warning").isEmpty()) << "order 7 equals its register";
  const std::optional<TPackRow> row = reg.Row(r.packs[0].uniqNum);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->payChargId, 7);
  EXPECT_EQ(row->docType, U("ДСВ3"));
  const QList<TPackDocument> docs = reg.Documents(*row);
  ASSERT_EQ(docs.size(), 2);
  for (const TPackDocument& d : docs) EXPECT_EQ(d.payChargId, 7);

  struct TCase {
    bool answer;
    int packsAfter;
  } cases[] = {{false, 1}, {true, 2}};
  for (const TCase& c : cases) {
    f.db.Io().messages.clear();
    f.db.Io().answers = {c.answer};
    TFormingOptions o = Options(Codes::kModeDSV3, 7);
    o.includeUnloaded = true;
    const TFormingResult again = Run(o);
    EXPECT_EQ(f.db.Io().Texts("ask"), QStringList{kOrderHasPack}) << c.answer;
    EXPECT_EQ(again.declined, !c.answer);
    EXPECT_EQ(reg.Rows().size(), c.packsAfter) << c.answer;
  }
}

// The order says 1000.00, its register 999.00: the user is warned and the
// protocol keeps the warning; the pack is formed all the same.
TEST_F(DsvFormingTest, OrderSumUnlikeTheRegistersIsWarnedOf) {
  const TFormingResult r = Run(Options(Codes::kModeDSV3, 9));
  ASSERT_EQ(r.packs.size(), 1);
  const QString warning =
      U("ВНИМАНИЕ! Не соответствует сумма платежного поручения (1000.00 р.) и сумма по реестру ДСВ (999.00 р.)!");
  EXPECT_EQ(f.db.Io().Texts("warning"), QStringList{warning});
  EXPECT_TRUE(r.protocol.contains(warning)) << r.protocol.join('|').toStdString();
  EXPECT_EQ(r.protocol.last(), " ");
}

// A contribution changed while the register is written: the printed
// register and the pack's totals no longer match its lines. No leaves the
// pack uncompleted (no row, no documents); Yes completes it.
TEST_F(DsvFormingTest, RegisterChangedDuringTheRunAsksWhetherToCompleteIt) {
  struct TCase {
    bool answer;
    int packs;
    int documentRows;
  } cases[] = {{false, 0, 0}, {true, 1, 2}};
  for (const TCase& c : cases) {
    f.db.Io().messages.clear();
    f.db.Io().answers = {c.answer};
    // The second person's row of order 7 changes before it is written.
    int polls = 0;
    f.db.Io().onPoll = [&](int) {
      if (++polls != 2) return;
      TDbTable& pays = f.db.T("Dbf_AddPays");
      pays.First();
      ASSERT_EQ(pays.GetInt("UNIQLEV1"), b);
      pays.Edit();
      pays.SetFieldValue("Sum", c.answer ? 7.0 : 5.0);
      pays.Post();
    };
    TFormingOptions o = Options(Codes::kModeDSV3, 7);
    o.includeUnloaded = true;
    const TFormingResult r = Run(o);
    f.db.Io().onPoll = nullptr;
    EXPECT_EQ(f.db.Io().Texts("ask"), QStringList{kDiverge}) << c.answer;
    EXPECT_EQ(r.cancelled, !c.answer);
    EXPECT_EQ(r.packs.size(), c.packs);
    const QList<TPackRow> rows = reg.Rows();
    ASSERT_EQ(rows.size(), c.packs) << c.answer;
    if (c.packs) {
      EXPECT_EQ(reg.Documents(rows[0]).size(), c.documentRows);
    }
  }
}

// A person already in the register of one order is not "unloaded" for
// another: the register of order 9 still takes the person of both orders,
// and each register's totals and document rows are its own.
TEST_F(DsvFormingTest, PersonInTheRegisterOfOneOrderGoesIntoTheRegisterOfAnother) {
  const TFormingResult first = Run(Options(Codes::kModeDSV3, 7));
  ASSERT_EQ(first.packs.size(), 1);
  ASSERT_EQ(first.packs[0].documents, 2);
  f.db.Io().messages.clear();
  const TFormingResult second = Run(Options(Codes::kModeDSV3, 9));
  ASSERT_EQ(second.packs.size(), 1) << f.db.Io().Texts().join('|').toStdString();
  EXPECT_EQ(second.packs[0].documents, 1);
  const std::optional<TPackRow> row = reg.Row(second.packs[0].uniqNum);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->payChargId, 9);
  const QList<TPackDocument> docs = reg.Documents(*row);
  ASSERT_EQ(docs.size(), 1);
  EXPECT_EQ(docs[0].person, b);
  EXPECT_EQ(docs[0].payChargId, 9);
  // The warning compares the order (1000.00) with this register alone.
  EXPECT_EQ(f.db.Io().Texts("warning"),
            QStringList{U("ВНИМАНИЕ! Не соответствует сумма платежного поручения (1000.00 р.) и сумма по реестру ДСВ (999.00 р.)!")});
  // Once in the register of its own order the person is left out of it.
  f.db.Io().messages.clear();
  f.db.Io().answers = {true};
  EXPECT_TRUE(Run(Options(Codes::kModeDSV3, 9)).nothingToDo);
}

// Written as it was read, the register gives no question.
TEST_F(DsvFormingTest, UnchangedRegisterAsksNothingAtItsEnd) {
  ASSERT_EQ(Run(Options(Codes::kModeDSV3, 7)).packs.size(), 1);
  EXPECT_TRUE(f.db.Io().Texts("ask").isEmpty());
}

// An application goes to a territorial body: without one the user is
// asked whether to go on.
TEST_F(DsvFormingTest, ApplicationsWithoutTheTerritorialBodyAsk) {
  struct TCase {
    const char* body;
    bool asked, answer;
    int packs;
  } cases[] = {{"", true, false, 0}, {"  ", true, true, 1}, {"УПФР В ЦАО", false, false, 1}};
  for (const TCase& c : cases) {
    SetBodyName(U(c.body));
    f.db.Io().messages.clear();
    f.db.Io().answers.clear();
    if (c.asked) f.db.Io().answers = {c.answer};
    TFormingOptions o = Options(Codes::kModeDSV1, 0);
    o.testMode = true;
    const TFormingResult r = Run(o);
    EXPECT_EQ(f.db.Io().Texts("ask"), c.asked ? QStringList{kNoBody} : QStringList()) << c.body;
    EXPECT_EQ(r.declined, c.asked && !c.answer) << c.body;
    EXPECT_EQ(r.packs.size(), c.packs) << c.body;
  }
}

}  // namespace

namespace {

// The register of additional contributions prints no inventory ADV-6-1;
// the applications' packs print theirs first.
TEST_F(DsvFormingTest, OnlyTheApplicationsPrintAnInventory) {
  f.Box().Cfg().TemplatePath = QStringLiteral(KVARIS_REPORTS_DIR);
  SetBodyName(U("УПФР В ЦАО"));
  struct {
    int mode;
    qint64 order;
    bool inventory;
  } cases[] = {{Codes::kModeDSV3, 7, false}, {Codes::kModeDSV1, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TFormingOptions o = Options(c.mode, c.order);
    o.countForms = true;
    o.printForms = true;
    QStringList first;
    o.printout = [&first](const TPreparedReport& pages, const TFormedPack&) {
      if (!pages.IsEmpty()) first << pages.Page(0).report->name;
    };
    ASSERT_EQ(Run(o).packs.size(), 1);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0] == QStringLiteral("ADV61"), c.inventory) << first[0].toStdString();
  }
}

}  // namespace

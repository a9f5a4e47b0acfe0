// kvaris-cli payorder over a database made by kvaris-cli itself: payment
// orders entered with the dialog's checks, a person's additional
// contributions entered, refused and removed with the register's rules,
// and the DSV-3 register of an order shown as its XML file.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/cli_runner.h"

namespace {
// Turns a UTF-8 literal, such as the Cyrillic names and expected messages, into a QString.
QString U(const char* s) { return QString::fromUtf8(s); }

// After OpenTestBase succeeds, adds the one mode-8 person for 2009 that the contribution tests pay
// for.
class PayOrderCli : public TCliBaseTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenTestBase());
    const TCliResult add = Run({"person", "add", "--mode", "8", "--year", "2009", "--set", U("FAM=иванов"), "--set",
                                U("NAME1=иван"), "--set", "PFNUM=11223344595"});
    ASSERT_EQ(add.exitCode, 0) << add.err.toStdString();
  }

  // Runs the command with --json and parses stdout; a non-zero exit is recorded as a failure, but
  // the test goes on with whatever array was parsed.
  QJsonArray Json(const QStringList& args) {
    const TCliResult r = Run(QStringList{"--json"} + args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).array();
  }
};

// The cases run in order: the first adds order 123, so the third case is a duplicate and is
// refused. Only the first two succeed, which is why two orders are listed.
TEST_F(PayOrderCli, OrdersAreCheckedLikeTheDialog) {
  struct {
    QStringList args;
    int code;
    const char* error;
  } cases[] = {
      {{"--number", "123", "--date", "01.04.2009", "--made", "03.04.2009", "--sum", "150.30"}, 0, ""},
      {{"--number", "124", "--date", "01.05.2009", "--sum", "10"}, 0, ""},
      {{"--number", "123", "--date", "01.04.2009", "--sum", "1"}, 1, "Такое платежное поручение уже есть"},
      {{"--number", "125", "--date", "01.04.2009", "--made", "31.03.2009", "--sum", "1"}, 1,
       "Дата исполнения платежного поручения не может быть меньше даты самого поручения!"},
      {{"--number", "126", "--date", "01.01.2100", "--sum", "1"}, 1,
       "Дата платежного поручения не может быть больше текущей даты!"},
      {{"--number", "12a", "--date", "01.04.2009", "--sum", "1"}, 1, "только цифры"},
      {{"--number", "0", "--date", "01.04.2009", "--sum", "1"}, 1, "не заполнено"},
      {{"--number", "127", "--date", "01.04.2009", "--sum", "0"}, 1, "не заполнено"},
      {{"--number", "128", "--date", "1 апреля", "--sum", "1"}, 2, "Не дата"},
      {{"--date", "01.04.2009", "--sum", "1"}, 2, "--number"},
  };
  for (const auto& c : cases) {
    // Expected errors of "" match any stderr, so success cases check only the exit status.
    const TCliResult r = Run(QStringList{"payorder", "add"} + c.args);
    EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(U(c.error))) << r.err.toStdString();
  }
  const QJsonArray orders = Json({"payorder", "list"});
  ASSERT_EQ(orders.size(), 2);
  EXPECT_EQ(orders[0].toObject()["PayNum"].toString(), "123");
  // Without --made, order 124's execution date is its order date, 2009-05-01. Sums come back with
  // two decimals.
  EXPECT_EQ(orders[0].toObject()["MakeDate"].toString(), "2009-04-03");
  EXPECT_EQ(orders[0].toObject()["TotalSum"].toString(), "150.30");
  EXPECT_EQ(orders[1].toObject()["MakeDate"].toString(), "2009-05-01");
}

TEST_F(PayOrderCli, ContributionsOfAPersonAndTheRegister) {
  ASSERT_EQ(Run({"payorder", "add", "--number", "123", "--date", "01.04.2009", "--sum", "150.30"}).exitCode, 0);
  // The UniqNum key, not the PayNum, names the order in later commands.
  const qint64 order = Json({"payorder", "list"})[0].toObject()["UniqNum"].toInteger();
  const QString key = QString::number(order);
  const QStringList person{"11223344595", "--year", "2009"};

  // The person's own sum must not be 0 (CheckAddPaySumNotNull is on).
  TCliResult r = Run(QStringList{"payorder", "pay"} + person + QStringList{"--order", key, "--sum-org", "5"});
  // A sum for the employer alone leaves the person's sum at 0, which is refused.
  EXPECT_EQ(r.exitCode, 1);
  // Key 999 names no order.
  r = Run(QStringList{"payorder", "pay"} + person + QStringList{"--order", "999", "--sum", "5"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(U("не найдено"))) << r.err.toStdString();

  QJsonArray rows = Json(QStringList{"payorder", "pay"} + person + QStringList{"--order", key, "--sum", "100.10",
                                                                               "--sum-org", "50.20"});
  ASSERT_EQ(rows.size(), 1);
  // The row shows its order as " № 123", and the sum as "100.10".
  EXPECT_EQ(rows[0].toObject()["PayChargeView"].toString(), U(" № 123"));
  EXPECT_EQ(rows[0].toObject()["Sum"].toString(), "100.10");

  // The same order again for the year is refused.
  r = Run(QStringList{"payorder", "pay"} + person + QStringList{"--order", key, "--sum", "1"});
  // A second row under the same order in the same year is refused.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(U("Запись по указанному платежному поручению"))) << r.err.toStdString();
  // Editing the row under its own order is accepted.
  rows = Json(QStringList{"payorder", "pay"} + person + QStringList{"--row", "1", "--sum", "200"});
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].toObject()["Sum"].toString(), "200.00");
  EXPECT_EQ(rows[0].toObject()["SumOrg"].toString(), "50.20");

  // The register of the order: the person's line in the XML file.
  r = Run({"doc", "show", "--person", "11223344595", "--mode", "8", "--year", "2009", "--order", key});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  for (const char* s : {"<СуммаДСВРаботника>200.00</СуммаДСВРаботника>", "<СуммаДСВРаботодателя>50.20</СуммаДСВРаботодателя>",
                        "<НомерПоручения>123</НомерПоручения>", "<СуммаДСВОбщая>250.20</СуммаДСВОбщая>"})
    EXPECT_TRUE(r.out.contains(U(s))) << s << "\n" << r.out.toStdString();

  // "Удалить" asks; --yes answers.
  rows = Json(QStringList{"--yes", "payorder", "pay"} + person + QStringList{"--row", "1", "--delete"});
  EXPECT_TRUE(rows.isEmpty());
  EXPECT_TRUE(Json(QStringList{"payorder", "pays"} + person).isEmpty());
}

// The payment orders' editor without its window: an order is changed
// through the dialog's checks, and deleting it (after the question) takes
// every person's contribution rows under it along.
TEST_F(PayOrderCli, OrdersAreEditedAndDeletedLikeInTheEditor) {
  ASSERT_EQ(Run({"payorder", "add", "--number", "123", "--date", "01.04.2009", "--sum", "150.30"}).exitCode, 0);
  ASSERT_EQ(Run({"payorder", "add", "--number", "124", "--date", "01.04.2009", "--sum", "10"}).exitCode, 0);
  const QJsonArray orders = Json({"payorder", "list"});
  ASSERT_EQ(orders.size(), 2);
  // The key of the first listed order, number 123, which the edits below target.
  const QString key = QString::number(orders[0].toObject()["UniqNum"].toInteger());
  struct {
    QStringList args;
    int code;
    const char* error;
  } cases[] = {
      {{"--made", "31.03.2009"}, 1, "Дата исполнения платежного поручения не может быть меньше даты самого поручения!"},
      {{"--number", "12a"}, 1, "только цифры"},
      {{"--sum", "0"}, 1, "не заполнено"},
      {{}, 2, "--number"},
      {{"--number", "999", "--sum", "200"}, 0, ""},
  };
  // Refused edits must leave the order untouched: only the last case's number and sum show up
  // afterwards, and its PayDate is unchanged.
  for (const auto& c : cases) {
    const TCliResult r = Run(QStringList{"payorder", "edit", key} + c.args);
    EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(U(c.error))) << r.err.toStdString();
  }
  // Key 77777 names no order, so the edit is refused.
  EXPECT_EQ(Run({"payorder", "edit", "77777", "--sum", "1"}).exitCode, 1);
  QJsonObject changed = Json({"payorder", "list"})[0].toObject();
  EXPECT_EQ(changed["PayNum"].toString(), "999");
  EXPECT_EQ(changed["TotalSum"].toString(), "200.00");
  EXPECT_EQ(changed["PayDate"].toString(), "2009-04-01");

  const QStringList person{"11223344595", "--year", "2009"};
  // A contribution row under the order, so the delete below has a row to take along.
  ASSERT_EQ(Run(QStringList{"payorder", "pay"} + person + QStringList{"--order", key, "--sum", "5"}).exitCode, 0);
  // "--no" keeps both orders.
  TCliResult r = Run({"--no", "payorder", "delete", key});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Json({"payorder", "list"}).size(), 2);
  // "--yes" removes the order and its contribution row, leaving only order 124.
  r = Run({"--yes", "payorder", "delete", key});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray left = Json({"payorder", "list"});
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(left[0].toObject()["PayNum"].toString(), "124");
  EXPECT_TRUE(Json(QStringList{"payorder", "pays"} + person).isEmpty()) << "the person's row went with the order";
}

}  // namespace

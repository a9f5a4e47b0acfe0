/*
 * Prepares the printed forms of SZV-3, SZV-K, DSV-1 and DSV-3 from fixture rows and checks which
 * texts appear on them. Texts gathers the trimmed, non-blank text of every item on every page, and
 * ExpectShown requires each expected string to equal one whole item, not just part of one. Most
 * tests build the shared person with AddPerson, set the year, period or date on the document, go
 * to the record and prepare the current form. The DSV-3 test instead builds an export order, goes
 * to its first entry and wraps PrepareForm in BeforeForm and AfterForm.
 */
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "documents/doc_forms.h"
#include "documents/dsv_docs.h"
#include "documents/szv3.h"
#include "documents/szvk.h"
#include "storage/data_box.h"

namespace {

const QStringList kFolders{QStringLiteral(KVARIS_REPORTS_DIR)};

// Items whose text is only spaces are dropped, so a blank table row never counts as shown.
QStringList Texts(const TPreparedReport& r) {
  QStringList out;
  for (const auto& page : r.Pages())
    for (const auto& item : page.items)
      if (!item.text.trimmed().isEmpty()) out << item.text.trimmed();
  return out;
}

void ExpectShown(const TPreparedReport& form, std::initializer_list<const char*> shown) {
  const QStringList texts = Texts(form);
  for (const char* s : shown)
    EXPECT_TRUE(texts.contains(U(s))) << s << "\n" << form.Dump().toStdString();
}

// One person carries names, birthday, an application for additional payments, an address and
// living conditions, so each form finds its own fields filled. The tests that do not set a year
// use the fixture's default one.
qint64 AddPerson(TDocFixture& f) {
  return f.AddPerson({{"FAM", U("ИВАНОВ")}, {"NAME1", U("ПЁТР")}, {"NAME2", U("ИЛЬИЧ")}, {"PFNUM", "11223344595"},
                      {"BIRTHDAY", QDate(1950, 2, 1)}, {"DECLADDPAY", true}, {"DATEDECLAP", QDate(2009, 3, 10)},
                      {"F_INDEX", 101000}, {"F_CITY", U("МОСКВА")}, {"F_STREET", U("МИРА")}, {"F_HOUSE", "2"},
                      {"LIVECOND", U("РКС")}, {"DISTRKOEF", 1.4}});
}

// The SZV-3 form of 2001: the person's contract and sums, the months and
// the period of the first quarter.
TEST(OlderForms, Szv3FormShowsThePeriodOfTheQuarter) {
  TDocFixture f;
  f.SetYear(2001);
  const qint64 p = AddPerson(f);
  f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"FormType", U("ИСХД")}, {"ContrNo", "77"},
                                  {"ContrDate", QDate(2001, 1, 10)}, {"SumPayOrg", 5000.0}});
  // The month 2 payment lies in the first quarter and must print as 1 500,25. The month 4 payment
  // lies outside it, and its 9 999,00 must not appear.
  f.AddYearRow("Dbf_Pays", p, {{"MonthNo", 2}, {"Sum", 1500.25}, {"SumDis", 0.0}});
  f.AddYearRow("Dbf_Pays", p, {{"MonthNo", 4}, {"Sum", 9999.0}, {"SumDis", 0.0}});
  // The stage runs from 15.02 to 20.05, but the form shows it cut at the quarter's end,
  // 31.03.2001.
  f.AddStage(p, {{"PER_BEGIN", QDate(2001, 2, 15)}, {"PER_END", QDate(2001, 5, 20)}, {"SPEC_COND", "27-1"}});
  f.GoTo(p);
  TSZV3 doc(f.Box(), false);
  doc.SetInfoYear(2001);
  // Code 5 is the reporting period, the first quarter of 2001, and not a quarter's number; the
  // form then has index 2.
  doc.SetQuarter(5);
  doc.SetDateMade(QDateTime(QDate(2002, 1, 15), QTime()));
  const TPreparedReport form = DocForms::PrepareCurrent(doc, kFolders);
  EXPECT_EQ(doc.FormIndex(), 2);
  ExpectShown(form, {"ИВАНОВ", "77", "10.01.2001", "15.02.2001", "31.03.2001", "27-1", "1 500,25", "5 000,00"});
  EXPECT_FALSE(Texts(form).contains(U("9 999,00")));
}

// The pack holds the reporting period's code (0 for the year, 5 for the
// first quarter of 2001…), not a quarter's number: the form and the
// inventory show the quarters the period covers, never the code.
TEST(OlderForms, Szv1AndSzv3ShowTheQuartersOfTheirPeriod) {
  struct TCase {
    int year, code;
    const char* quarters;
  } cases[] = {{2000, 0, "1,2,3,4"}, {2001, 0, "1,2,3,4"}, {2001, 5, "1"}, {2001, 9, "2,3,4"}, {1996, 3, "1,2,3"},
               {1999, 4, "3,4"}};
  for (const TCase& c : cases) {
    // The trace joins year and code into one number, e.g. 2001 and 9 give 20019.
    SCOPED_TRACE(c.year * 10 + c.code);
    TDocFixture f;
    f.SetYear(c.year);
    const qint64 p = AddPerson(f);
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"FormType", U("ИСХД")}});
    f.GoTo(p);
    TSZV3 doc(f.Box(), false);
    doc.SetInfoYear(c.year);
    doc.SetQuarter(c.code);
    doc.SetDateMade(QDateTime(QDate(2002, 1, 15), QTime()));
    const QStringList texts = Texts(DocForms::PrepareCurrent(doc, kFolders));
    EXPECT_TRUE(texts.contains(U(c.quarters))) << texts.join('|').toStdString();
    // The absence of the code is checked only for codes above 4. A smaller code could equal one of
    // the listed quarter numbers.
    if (c.code > 4) EXPECT_FALSE(texts.contains(QString::number(c.code))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(U("квартал"))) << "no box of a quarter's number";
    QVariant listed;
    // The inventory's QUARTLIST must give the same list of quarters as the form.
    ASSERT_TRUE(doc.InventoryValue(QStringLiteral("QUARTLIST"), listed));
    EXPECT_EQ(listed.toString(), U(c.quarters));
  }
}

TEST(OlderForms, SzvkFormShowsPeriodsAndTotals) {
  TDocFixture f;
  const qint64 p = AddPerson(f);
  // The org row points to the person through UNIQLEV1. The stage row points to that org through
  // UNIQLEV1 = 1, the org's UNIQNUM.
  f.Add("Dbf_ConvOrg", {{"UNIQNUM", 1}, {"UNIQLEV1", p}, {"ORGAN", U("ЗАВОД")}, {"ACTCODE", U("РАБОТА")}});
  f.Add("Dbf_ConvStage", {{"UNIQNUM", 1}, {"UNIQLEV1", 1}, {"PER_BEGIN", QDate(1990, 1, 1)},
                          {"PER_END", QDate(1991, 6, 30)}, {"TER_COND", U("РКС")}, {"CRAFT", U("ТОКАРЬ")}});
  f.GoTo(p);
  TSZVK doc(f.Box(), false);
  doc.SetDateMade(QDateTime(QDate(2005, 1, 15), QTime()));
  const TPreparedReport form = DocForms::PrepareCurrent(doc, kFolders);
  // The stage from 01.01.1990 to 30.06.1991 is expected to print as a duration of 1 year and 6
  // months.
  ExpectShown(form, {"ИВАНОВ", "ЗАВОД", "ТОКАРЬ", "01.01.1990", "30.06.1991", "РКС", "1 л. 6 мес. 0 дн.", "X"});
}

TEST(OlderForms, Dsv1FormShowsTheApplication) {
  TDocFixture f;
  f.SetYear(2009);
  const qint64 p = AddPerson(f);
  f.GoTo(p);
  TDSV1 doc(f.Box(), false);
  doc.SetBodyName(U("УПФР В ЦАО"));
  const TPreparedReport form = DocForms::PrepareCurrent(doc, kFolders);
  ExpectShown(form, {"УПФР В ЦАО", "ИВАНОВ", "ПЁТР", "МИРА", "2"});
}

TEST(OlderForms, Dsv3FormListsTheRegister) {
  TDocFixture f;
  f.SetYear(2009);
  // UniqNum 7 ties this register to the persons' PayChargID rows and to SetPayChargeKey(7).
  f.Add("Dbf_PayCharges", {{"UniqNum", 7}, {"PayNum", "555"}, {"PayDate", QDate(2009, 4, 1)},
                           {"MakeDate", QDate(2009, 4, 2)}, {"TotalSum", 300.0}});
  for (const char* fam : {"АНТОНОВ", "БОРИСОВ"}) {
    const qint64 p = f.AddPerson({{"FAM", U(fam)}, {"PFNUM", "11223344595"}});
    // The expected 200,00 and 100,00 equal the two persons' Sum and SumOrg added up. The 300,00 is
    // the register's TotalSum.
    f.AddYearRow("Dbf_AddPays", p, {{"PayChargID", 7}, {"Sum", 100.0}, {"SumOrg", 50.0}});
  }
  TDSV3 doc(f.Box());
  doc.SetPayChargeKey(7);
  doc.SetInfoYear(2009);
  // The form is prepared only once, at the first entry of the order, and it must still show both
  // persons' names.
  doc.BuildExportOrder();
  doc.Order().First();
  ASSERT_TRUE(doc.GoToCurrent());
  doc.BeforeForm();
  const TPreparedReport form = DocForms::PrepareForm(doc, kFolders);
  doc.AfterForm();
  ExpectShown(form, {"АНТОНОВ", "БОРИСОВ", "555", "01.04.2009", "02.04.2009", "2009", "200,00", "100,00", "300,00"});
}

}  // namespace

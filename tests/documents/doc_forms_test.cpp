/*
 * Tests the printed forms prepared from report templates. A parametrised test gives one person
 * questionnaire, change, duplicate, contribution and period rows, prepares the current person's
 * form for each kind and looks for expected texts among the form's item texts. Further tests cover
 * a formed pack's inventory and list, the error for a missing template, and how dates are written
 * into form values. Templates are looked up only in the folders passed to DocForms.
 */
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "documents/adv_docs.h"
#include "documents/doc_forms.h"
#include "documents/form_texts.h"
#include "documents/szv4.h"
#include "storage/data_box.h"

namespace {

// The folder comes from a macro that the build defines.
const QStringList kFolders{QStringLiteral(KVARIS_REPORTS_DIR)};

// The texts a prepared form shows, one per item.
QStringList Texts(const TPreparedReport& r) {
  QStringList out;
  for (const auto& page : r.Pages())
    for (const auto& item : page.items)
      if (!item.text.trimmed().isEmpty()) out << item.text.trimmed();
  return out;
}

// make builds the document on the fixture's box. shown lists the texts that must each appear as a
// whole item of the prepared form.
struct TFormCase {
  const char* what;
  std::function<std::unique_ptr<TPFDoc>(TDataBox&)> make;
  std::vector<const char*> shown;
};

class PrintedForms : public ::testing::TestWithParam<TFormCase> {};

// Each kind's printed form shows the person's values from its rows.
TEST_P(PrintedForms, FormShowsThePersonsValues) {
  const TFormCase& c = GetParam();
  TDocFixture f;
  const qint64 key = f.AddPerson({{"FAM", U("ИВАНОВ")},        {"NAME1", U("ПЁТР")},
                                  {"NAME2", U("ИЛЬИЧ")},        {"PFNUM", "11223344595"},
                                  {"BIRTHDAY", QDate(1970, 2, 1)}, {"BSETTLE", U("МОСКВА")},
                                  {"BCOUNTRY", 643},           {"TDOC", 1},
                                  {"DOCNUM", "123456"},        {"CITY", U("ХИМКИ")},
                                  {"F_INDEX", 101000},         {"F_CITY", U("МОСКВА")},
                                  {"F_STREET", U("МИРА")},      {"F_HOUSE", "2"}});
  // The change, duplicate and contribution rows take InfoYear from the fixture's year, which is
  // 2004 here.
  f.AddYearRow("Dbf_Change", key, {{"FAM", U("ПЕТРОВ")}, {"CANCNAME", 1}, {"CITY", U("ТВЕРЬ")}});
  f.AddYearRow("Dbf_Dubl", key, {{"FAM", U("СИДОРОВ")}, {"DATAMARK", 2}});
  f.AddYearRow("Dbf_PersDue", key, {{"CATCODE", U("НР")}, {"INSURPART", 1234.5}, {"PrevIns", 10.0}});
  // A first-half-year period whose key links the privileged line added next.
  const qint64 stage = f.AddStage(key, {{"PER_BEGIN", QDate(2004, 1, 1)}, {"PER_END", QDate(2004, 6, 30)},
                                        {"SPEC_COND", "27-1"}, {"TER_COND", U("РКС")}, {"REGKOEF", 1.5}});
  f.AddPriv(stage, {{"SPEC_COND", "27-2"}});
  // GoTo puts the person table on the person and scopes the child tables to it. It must come
  // before the form is prepared, which reads the current person.
  f.GoTo(key);
  auto doc = c.make(f.Box());
  // The year is set to the year the rows were added with, and the date matches the one Form would
  // set.
  doc->ChangeOptions([&](TDocOptions& o) { o.year = TDocFixture::kYear; o.date = QDate(2005, 1, 15); });
  const TPreparedReport form = DocForms::PrepareCurrent(*doc, kFolders);
  ASSERT_GE(form.PageCount(), 1);
  // The document's sheet count is expected to agree with the pages actually prepared.
  EXPECT_EQ(doc->SheetsOfDocument(), form.PageCount());
  const QStringList texts = Texts(form);
  // On a miss, the whole prepared form is dumped to show what it does hold.
  for (const char* s : c.shown) EXPECT_TRUE(texts.contains(U(s))) << c.what << ": " << s << "\n" << form.Dump().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrintedForms,
    ::testing::Values(
        TFormCase{"adv1", [](TDataBox& b) { return std::make_unique<TADV1>(b, false); },
                  {"ИВАНОВ", "ПЁТР", "ИЛЬИЧ", "01.02.1970", "МОСКВА", "РОССИЯ", "ПАСПОРТ РОССИИ", "123456",
                   "ХИМКИ", "087-001-012345"}},
        TFormCase{"adv2", [](TDataBox& b) { return std::make_unique<TADV2>(b, false); },
                  {"ИВАНОВ", "ПЕТРОВ", "ОТМН", "ТВЕРЬ", "123456"}},
        TFormCase{"adv3", [](TDataBox& b) { return std::make_unique<TADV3>(b, false); },
                  {"ИВАНОВ", "СИДОРОВ", "БУДУТ", "01.02.1970"}},
        // Earlier accruals make the full form; the periods and their
        // privileged line are rows of the form's table.
        TFormCase{"szv41", [](TDataBox& b) { return std::make_unique<TSZV4>(b, false); },
                  {"ИВАНОВ", "1 234,50", "10,00", "01.01.2004", "30.06.2004", "27-1", "27-2", "РКС", "НР", "X"}}),
    [](const auto& info) { return std::string(info.param.what); });

// Two persons with 100.25 each: with roundSums off the inventory total is 100.25 + 100.25 =
// 200.50, shown as "200,50". startNumber 5 is expected to appear among the list's texts.
TEST(PrintedFormsPack, InventoryAndListOfAPack) {
  TDocFixture f;
  for (const char* fam : {"АНДРЕЕВ", "БОРИСОВ"}) {
    const qint64 p = f.AddPerson({{"FAM", U(fam)}, {"PFNUM", "11223344595"}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", 100.25}});
  }
  TSZV4 doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.roundSums = false; o.startNumber = 5; });
  const QList<QStringList> packs = f.Form(doc);
  ASSERT_EQ(packs.size(), 1);
  // After the pack the counters start over; the inventory is prepared at
  // the end of a pack, before that: here the totals of the last pack stay.
  const QStringList inventory = Texts(DocForms::PrepareInventory(doc, kFolders));
  // The inventory is prepared after Form has closed the pack, and the assertion needs the totals
  // still held from that pack.
  EXPECT_TRUE(inventory.contains(U("200,50"))) << inventory.join('|').toStdString();
  const QStringList list = Texts(DocForms::PrepareList(doc, kFolders));
  for (const char* s : {"АНДРЕЕВ", "БОРИСОВ", "112-233-445 95", "5"})
    EXPECT_TRUE(list.contains(U(s))) << s << "\n" << list.join('|').toStdString();
}

// The only folder given is the fixture's empty temporary directory, so no template can be found
// and PrepareCurrent must throw.
TEST(PrintedFormsPack, MissingTemplateIsRefusedWithItsName) {
  TDocFixture f;
  const qint64 key = f.AddPerson({{"FAM", U("ИВАНОВ")}});
  f.GoTo(key);
  TADV1 doc(f.Box(), false);
  try {
    DocForms::PrepareCurrent(doc, {f.dir.path()});
    FAIL() << "prepared without a template";
  } catch (const TKvError& e) {
    // The message begins with a fixed phrase and a newline and ends with the template's file name.
    EXPECT_TRUE(e.Text().startsWith(U("Не найден шаблон формы:\n"))) << e.Text().toStdString();
    EXPECT_TRUE(e.Text().endsWith(QStringLiteral("ADV1.frf")));
  }
}

}  // namespace

namespace {

// Dates of the printed forms' values are ISO dates, as Qt writes them,
// for every year; an invalid date is empty.
TEST(PrintedFormsValues, DatesAreIsoDates) {
  // Years of fewer or more than four digits, negative and year 1 are compared with whatever Qt's
  // own ISO output gives for them, so the rule holds for every year.
  for (const QDate& d : {QDate(2004, 1, 31), QDate(1000, 12, 1), QDate(9999, 12, 31), QDate(999, 5, 6), QDate(1, 1, 1),
                         QDate(-5, 1, 1), QDate(10000, 1, 1), QDate(1899, 12, 30)})
    EXPECT_EQ(FormTexts::Date(d), d.toString(Qt::ISODate)) << d.year();
  // An invalid QDate gives an empty string.
  EXPECT_EQ(FormTexts::Date(QDate()), QString());
}

}  // namespace

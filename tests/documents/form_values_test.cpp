// What the printed forms show in the places that carry a value, read from
// the prepared pages (the box a template gives the value) against the
// person's rows and the document's records.
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "doc_fixture.h"
#include "documents/adv11.h"
#include "documents/adv_docs.h"
#include "documents/doc_forms.h"
#include "documents/szv3.h"
#include "documents/szv4.h"
#include "documents/szvk.h"
#include "dues/statement_store.h"
#include "exchange/text/record_catalogue.h"
#include "storage/data_box.h"

namespace {

const QStringList kFolders{QStringLiteral(KVARIS_REPORTS_DIR)};

// The texts of the items that show the value `name`, page by page, row by
// row; blank rows of a table are left out.
QStringList ValuesOf(const TPreparedReport& r, const char* name) {
  QStringList out;
  for (const auto& page : r.Pages())
    for (const auto& item : page.items)
      for (const auto& seg : item.item->segments)
        if (seg.kind == TReportSegment::Value && seg.text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
          out << item.text;
          break;
        }
  return out;
}

// ---------------------------------------------------------------- SZV-4 type

struct TCorrCase {
  int corr;  // CORRTYPE of the contribution row
  const char* isxd;
  const char* korr;
  const char* otmn;
};

class SzvInformationType : public ::testing::TestWithParam<TCorrCase> {};

// The correction type of the pack marks its own box, and only that one.
TEST_P(SzvInformationType, MarksTheBoxOfThePacksCorrectionType) {
  const TCorrCase& c = GetParam();
  TDocFixture f;
  const qint64 key = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"PFNUM", "11223344595"}});
  TFields due{{"CATCODE", U("НР")}, {"INSURPART", 10.0}, {"PrevIns", 1.0}};
  if (c.corr) due["CORRTYPE"] = c.corr;
  f.AddYearRow("Dbf_PersDue", key, due);
  f.AddStage(key, {{"PER_BEGIN", QDate(2004, 1, 1)}, {"PER_END", QDate(2004, 6, 30)}});
  f.GoTo(key);
  TSZV4 doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.year = TDocFixture::kYear; });
  doc.ResetTypes();  // the pack's group codes, as a run sets them from its first person
  const TPreparedReport form = DocForms::PrepareCurrent(doc, kFolders);
  EXPECT_EQ(ValuesOf(form, "ISXD"), QStringList{U(c.isxd)}) << c.corr;
  EXPECT_EQ(ValuesOf(form, "KORR"), QStringList{U(c.korr)}) << c.corr;
  EXPECT_EQ(ValuesOf(form, "OTMN"), QStringList{U(c.otmn)}) << c.corr;
}

INSTANTIATE_TEST_SUITE_P(Types, SzvInformationType,
                         ::testing::Values(TCorrCase{0, "X", "", ""}, TCorrCase{1, "", "X", ""},
                                           TCorrCase{2, "", "", "X"}));

// ---------------------------------------------------------------- numbering

// The periods are numbered as the file numbers them; a privileged line
// belongs to its period and has no number of its own.
TEST(PrintedPeriods, PrivilegedLinesAreNotNumbered) {
  struct TCase {
    const char* what;
    std::function<std::unique_ptr<TPFDoc>(TDataBox&)> make;
    const char* numbers;  // of the table's rows, "|" between
  } cases[] = {
      {"szv41", [](TDataBox& b) { return std::make_unique<TSZV4>(b, false); }, "1||2|3"},
  };
  for (const TCase& c : cases) {
    TDocFixture f;
    const qint64 key = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"PFNUM", "11223344595"}});
    f.AddYearRow("Dbf_PersDue", key, {{"CATCODE", U("НР")}, {"INSURPART", 10.0}, {"PrevIns", 1.0}});
    const qint64 first = f.AddStage(key, {{"PER_BEGIN", QDate(2004, 1, 1)}, {"PER_END", QDate(2004, 3, 31)},
                                          {"SPEC_COND", "27-1"}});
    f.AddPriv(first, {{"SPEC_COND", "27-2"}});
    f.AddStage(key, {{"PER_BEGIN", QDate(2004, 4, 1)}, {"PER_END", QDate(2004, 6, 30)}});
    f.AddStage(key, {{"PER_BEGIN", QDate(2004, 7, 1)}, {"PER_END", QDate(2004, 9, 30)}});
    f.GoTo(key);
    auto doc = c.make(f.Box());
    doc->ChangeOptions([&](TDocOptions& o) { o.year = TDocFixture::kYear; });
    const TPreparedReport form = DocForms::PrepareCurrent(*doc, kFolders);
    const QStringList begins = ValuesOf(form, "PER_BEGIN");
    QStringList numbers = ValuesOf(form, "PER_NO");
    // The rows the table prints: up to the last period's.
    numbers = numbers.mid(0, 4);
    EXPECT_EQ(numbers.join('|'), QString::fromUtf8(c.numbers)) << c.what << "\n" << form.Dump().toStdString();
    EXPECT_EQ(begins.mid(0, 4).join('|'), U("01.01.2004||01.04.2004|01.07.2004")) << c.what;
  }
}

// ---------------------------------------------------------------- document kind

struct TDocNameCase {
  const char* what;
  std::function<std::unique_ptr<TPFDoc>(TDataBox&)> make;
  const char* value;  // the value name of the identity document's name
};

class PrintedIdDocument : public ::testing::TestWithParam<TDocNameCase> {};

// A document of the "other" kind prints the person's own name of it, as
// the record carries it; any other kind prints its code.
TEST_P(PrintedIdDocument, NameOfTheOtherKindIsThePersonsOwn) {
  const TDocNameCase& c = GetParam();
  const QString own = U("УДОСТОВЕРЕНИЕ ЛИЧНОСТИ ВОЕННОСЛУЖАЩЕГО");
  for (int kind : {9, 1}) {
    TDocFixture f;
    const qint64 key = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"TDOC", kind}, {"NDOC", own}, {"DOCNUM", "123456"}});
    f.AddYearRow("Dbf_Change", key, {{"FAM", U("ПЕТРОВ")}, {"TDOC", kind}, {"NDOC", own}});
    f.AddYearRow("Dbf_Dubl", key, {{"FAM", U("СИДОРОВ")}, {"DATAMARK", 2}});
    f.GoTo(key);
    auto doc = c.make(f.Box());
    doc->ChangeOptions([&](TDocOptions& o) { o.year = TDocFixture::kYear; });
    const TPreparedReport form = DocForms::PrepareCurrent(*doc, kFolders);
    const QStringList shown = ValuesOf(form, c.value);
    ASSERT_FALSE(shown.isEmpty()) << c.what;
    EXPECT_EQ(shown.front(), kind == 9 ? own : U("ПАСПОРТ РОССИИ")) << c.what << " kind " << kind;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrintedIdDocument,
    ::testing::Values(TDocNameCase{"adv1", [](TDataBox& b) { return std::make_unique<TADV1>(b, false); }, "DOCNAME"},
                      TDocNameCase{"adv2", [](TDataBox& b) { return std::make_unique<TADV2>(b, false); }, "DOCNAME"},
                      TDocNameCase{"adv3", [](TDataBox& b) { return std::make_unique<TADV3>(b, false); }, "DOCNAME"}),
    [](const auto& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------- sheets

// A document's sheet in the pack is counted from 1, as the list of insured
// persons counts it.
TEST(PrintedSheets, FirstSheetOfADocumentCountsFromOne) {
  TDocFixture f;
  const qint64 key = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"PFNUM", "11223344595"}});
  f.AddYearRow("Dbf_PersDue", key, {{"CATCODE", U("НР")}, {"INSURPART", 10.0}, {"PrevIns", 1.0}});
  f.GoTo(key);
  TSZV4 doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.year = TDocFixture::kYear; });
  const TPreparedReport first = DocForms::PrepareCurrent(doc, kFolders);
  EXPECT_TRUE(first.Dump().contains(U("Документ 1 в пачке, лист 1"))) << first.Dump().toStdString();
  // The first document took two sheets; the next one's form follows.
  doc.SetSheetsOfDocument(2);
  doc.CountDocument();
  doc.BeforeForm();
  const TPreparedReport second = DocForms::PrepareForm(doc, kFolders);
  doc.AfterForm();
  EXPECT_TRUE(second.Dump().contains(U("Документ 2 в пачке, лист 3"))) << second.Dump().toStdString();
}

// The date by the director's signature is the date the pack was formed.
TEST(PrintedInventory, DateBySignatureIsTheDateOfForming) {
  TDocFixture f;
  const qint64 key = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"PFNUM", "11223344595"}});
  f.AddYearRow("Dbf_PersDue", key, {{"CATCODE", U("НР")}, {"INSURPART", 10.0}});
  TSZV4 doc(f.Box(), false);
  f.Form(doc);
  const TPreparedReport inventory = DocForms::PrepareInventory(doc, kFolders);
  EXPECT_EQ(ValuesOf(inventory, "DateMadeShort"), QStringList{U("15.01.2005")}) << inventory.Dump().toStdString();
}

// ---------------------------------------------------------------- ADV-11

TDueRow Due(int year, qint64 ins, qint64 acc = 0, qint64 add = 0) {
  TDueRow r;
  r.year = year;
  r.ins = ins;
  r.acc = acc;
  r.add = add;
  return r;
}

// Each section of the statement prints its total, the one the ВУПЛ record
// carries, rounded as the record is.
TEST(PrintedStatement, EverySectionPrintsTheTotalOfTheRecord) {
  TClockPin today{QDate(2005, 1, 20)};
  for (bool roubles : {true, false}) {
    TDocFixture f;
    TStatement s;
    s.year = TDocFixture::kYear;
    s.catCode = U("НР");
    s.dateFill = QDate(2005, 1, 10);
    s.begDebt = {Due(2002, 1050, 7, 3), Due(2003, 40, 0, 1)};
    s.paid = {Due(2004, 50000, 20050), Due(2003, 12345, 101, 99)};
    s.endDebt = {Due(2004, 50055, 0, 1049), Due(2005, 0)};
    StatementStore::Save(f.Box(), s);
    StatementStore::TOnlyStatement only(f.Box(), s.uniqNum);
    ASSERT_TRUE(only.Ok());
    TADV11 doc(f.Box(), false);
    doc.SetRoundSums11(roubles);
    doc.ChangeOptions([&](TDocOptions& o) { o.year = TDocFixture::kYear; });
    doc.SetStatementDate(s.dateFill);
    const TRecord vupl = doc.MakeDocument().record;
    const TPreparedReport form = DocForms::PrepareCurrent(doc, kFolders);
    struct {
      const char* set;
      int field;
    } sections[] = {{"DebtStart", Vupl::DebtStartInsurance}, {"Payments", Vupl::PaidInsurance},
                    {"DebtEnd", Vupl::DebtEndInsurance}};
    for (const auto& sec : sections)
      for (int part = 0; part < 3; ++part) {
        static const char* const kParts[] = {"_INSPART", "_ACCPART", "_ADDTARIF"};
        const std::string name = std::string(sec.set) + kParts[part];
        const QString want = QString::number(vupl.Real(sec.field + part), 'f', 2).replace('.', ',');
        EXPECT_EQ(ValuesOf(form, name.c_str()), QStringList{want}) << name << " roubles " << roubles;
      }
  }
}

}  // namespace

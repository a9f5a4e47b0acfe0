// The values of the inventory ADV-6-1 that each kind gives at the end of a
// pack (before the next one begins), and the printed inventory prepared
// from them.
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "documents/adv11.h"
#include "documents/adv_docs.h"
#include "documents/dsv_docs.h"
#include "documents/doc_forms.h"
#include "documents/szv4.h"
#include "documents/szvk.h"

namespace {

using TValues = std::vector<std::pair<const char*, QString>>;

// Writes every person of the export order into one pack and stops where
// the engine prepares the inventory: after EndPackRecords.
void FormOnePack(TDocFixture& f, TPFDoc& doc) {
  // This lambda sets only date, year and start number. A case's earlier roundSums choice is left
  // to ChangeOptions. Start number 7 becomes BoundleNo "7", and the date becomes DateMade "15"
  // января 2005.
  doc.ChangeOptions([&](TDocOptions& o) {
    o.date = QDate(2005, 1, 15);
    o.year = TDocFixture::kYear;
    o.startNumber = 7;
  });
  // The order has to exist before the loop walks it with First, Eof and Next.
  doc.BuildExportOrder();
  TPackFile* pack = doc.PackFile();
  // The first person in the order opens the pack. The group key, types and counters are then taken
  // from that person, as a run takes them.
  bool open = false;
  for (doc.Order().First(); !doc.Order().Eof(); doc.Order().Next()) {
    // An ASSERT in this void helper leaves only FormOnePack. The calling test goes on and checks
    // whatever values were reached.
    ASSERT_TRUE(doc.GoToCurrent());
    if (!open) {
      doc.RememberGroupKey();
      doc.ResetTypes();
      doc.ResetPackCounters();
      ASSERT_TRUE(pack->OpenWrite(f.dir.filePath("work")));
      doc.BeginPackRecords();
      open = true;
    }
    // Each person counts as one sheet. The per-document steps run in this order before the
    // document is written to the pack.
    doc.SetSheetsOfDocument(1);
    doc.BeforeForm();
    doc.AfterForm();
    doc.CountDocument();
    doc.PutDocument();
    ASSERT_TRUE(pack->WriteDocument());
  }
  // The inventory values are read after this call and before any next pack would reset the
  // counters.
  doc.EndPackRecords();
  ASSERT_TRUE(pack->CloseWrite());
}

// Unknown names fail the test. Doubles print with two decimals and a dot, so 3000.75 gives
// "3000.75", while integers go through toString, so 3 gives "3".
QString Value(TPFDoc& doc, const char* name) {
  QVariant v;
  EXPECT_TRUE(doc.InventoryValue(QString::fromLatin1(name), v)) << name;
  return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString();
}

// These names are only asked whether they answer. InfoType and CorrType appear here but have no
// expected value in base.
const char* const kAllNames[] = {"BoundleNo",      "DateMade",       "InfoType",         "CorrType",
                                 "CalcYear",       "OldCalcYear",    "QUARTLIST",        "ADV_1_Amount",
                                 "ADV_2_Amount",   "ADV_3_Amount",   "SZV4_DocAmount",   "SZV4_PeopleAmount",
                                 "SZV3_DocAmount", "SZVK_DocAmount", "Other_DocAmount",  "OtherDocName",
                                 "InsurePartSum",  "AccumPartSum",   "AddTarifSum",      "TotalSal",
                                 "TotalIncap",     "DopCode",        "CatCode",          "TerrCond"};

// Every name answers; the base values unless the kind gives its own.
void ExpectValues(TPFDoc& doc, const TValues& own) {
  // These values describe a pack with none of the checked documents and no sums. Each case
  // overrides only the names its kind fills.
  const TValues base = {{"BoundleNo", "7"},        {"DateMade", U("\"15\" января 2005")},
                        {"CalcYear", "0"},         {"OldCalcYear", "0"},
                        {"QUARTLIST", ""},         {"ADV_1_Amount", "0"},
                        {"ADV_2_Amount", "0"},     {"ADV_3_Amount", "0"},
                        {"SZV4_DocAmount", "0"},   {"SZV4_PeopleAmount", "0"},
                        {"SZV3_DocAmount", "0"},   {"SZVK_DocAmount", "0"},
                        {"Other_DocAmount", "0"},  {"OtherDocName", ""},
                        {"InsurePartSum", "0"},    {"AccumPartSum", "0"},
                        {"AddTarifSum", "0"},      {"TotalSal", "0"},
                        {"TotalIncap", "0"},       {"DopCode", ""},
                        {"CatCode", ""},           {"TerrCond", ""}};
  // The last matching entry in own wins because the loop does not stop. For example, the SZV-4
  // cases turn CalcYear "0" into "2004".
  for (const auto& [name, value] : base) {
    QString expected = value;
    for (const auto& [n, v] : own)
      if (QLatin1String(n) == QLatin1String(name)) expected = v;
    EXPECT_EQ(Value(doc, name), expected) << name;
  }
  // The second pass only checks that every name in kAllNames answers. It covers InfoType and
  // CorrType, whose values are not compared.
  for (const char* n : kAllNames) {
    QVariant v;
    EXPECT_TRUE(doc.InventoryValue(QString::fromLatin1(n), v)) << n;
  }
}

TEST(InventoryValues, EveryKindGivesItsOwnCountsAndSums) {
  struct TCase {
    const char* what;
    std::function<std::unique_ptr<TPFDoc>(TDocFixture&)> make;
    TValues own;
  };
  // Makes n persons, each with a due row of 1000.25 and 100.50, a change row, a duplicate row and
  // one stage covering 2004. A letter appended to the surname makes each person's surname differ.
  const auto persons = [](TDocFixture& f, int n) {
    for (int i = 0; i < n; ++i) {
      const qint64 p = f.AddPerson({{"FAM", U("ИВАНОВ") + QString(QChar(0x0410 + i))},
                                    {"NAME1", U("ИВАН")},
                                    {"PFNUM", "11223344595"},
                                    {"BIRTHDAY", QDate(1970, 1, 1)},
                                    {"SEX", U("М")}});
      f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", 1000.25}, {"ACCUMPART", 100.50}});
      f.AddYearRow("Dbf_Change", p, {{"FAM", U("ПЕТРОВ")}});
      f.AddYearRow("Dbf_Dubl", p, {{"FAM", U("ИВАНОВ")}});
      f.AddStage(p, {{"PER_BEGIN", QDate(2004, 1, 1)}, {"PER_END", QDate(2004, 12, 31)}});
    }
  };
  const TCase cases[] = {
      {"ADV-1",
       [&](TDocFixture& f) {
         persons(f, 3);
         auto d = std::make_unique<TADV1>(f.Box(), false);
         d->SetCheckPFNum(false);
         return std::unique_ptr<TPFDoc>(std::move(d));
       },
       {{"ADV_1_Amount", "3"}}},
      {"ADV-2",
       [&](TDocFixture& f) {
         persons(f, 2);
         return std::unique_ptr<TPFDoc>(std::make_unique<TADV2>(f.Box(), false));
       },
       {{"ADV_2_Amount", "2"}}},
      {"ADV-3",
       [&](TDocFixture& f) {
         persons(f, 1);
         return std::unique_ptr<TPFDoc>(std::make_unique<TADV3>(f.Box(), false));
       },
       {{"ADV_3_Amount", "1"}}},
      {"DSV-1: applications only",
       [&](TDocFixture& f) {
         persons(f, 2);
         // The third person adds an application date. Only this application counts as another
         // document, since Other_DocAmount is expected to be 1.
         f.AddPerson({{"FAM", U("СИДОРОВ")}, {"PFNUM", "11223344595"}, {"DECLADDPAY", true},
                      {"DATEDECLAP", QDate(2004, 3, 10)}});
         return std::unique_ptr<TPFDoc>(std::make_unique<TDSV1>(f.Box(), false));
       },
       {{"Other_DocAmount", "1"}, {"OtherDocName", U("Заявление об уплате дополнительных взносов (ДСВ-1)")}}},
      {"SZV-K",
       [&](TDocFixture& f) {
         persons(f, 2);
         return std::unique_ptr<TPFDoc>(std::make_unique<TSZVK>(f.Box(), false));
       },
       {{"SZVK_DocAmount", "2"}}},
      // 3 x 1000.25 = 3000.75 -> 3001; 3 x 100.50 = 301.50 -> 302 (halves to even).
      {"SZV-4, sums in roubles",
       [&](TDocFixture& f) {
         persons(f, 3);
         auto d = std::make_unique<TSZV4>(f.Box(), false);
         d->ChangeOptions([&](TDocOptions& o) { o.roundSums = true; });
         return std::unique_ptr<TPFDoc>(std::move(d));
       },
       {{"SZV4_DocAmount", "3"},
        {"SZV4_PeopleAmount", "3"},
        {"CalcYear", "2004"},
        {"InsurePartSum", "3001.00"},
        {"AccumPartSum", "302.00"},
        {"AddTarifSum", "0.00"},
        {"CatCode", U("НР")}}},
      {"SZV-4, sums in kopecks",
       [&](TDocFixture& f) {
         persons(f, 3);
         auto d = std::make_unique<TSZV4>(f.Box(), false);
         // These are the same three persons, but the sums stay in kopecks: 3 x 1000.25 = 3000.75
         // and 3 x 100.50 = 301.50.
         d->ChangeOptions([&](TDocOptions& o) { o.roundSums = false; });
         return std::unique_ptr<TPFDoc>(std::move(d));
       },
       {{"SZV4_DocAmount", "3"},
        {"SZV4_PeopleAmount", "3"},
        {"CalcYear", "2004"},
        {"InsurePartSum", "3000.75"},
        {"AccumPartSum", "301.50"},
        {"AddTarifSum", "0.00"},
        {"CatCode", U("НР")}}},
  };
  // Each case gets a fresh fixture, so one case's persons never reach the next. SCOPED_TRACE
  // labels any failure with the case name.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TDocFixture f;
    std::unique_ptr<TPFDoc> doc = c.make(f);
    FormOnePack(f, *doc);
    ExpectValues(*doc, c.own);
    // Every kind in these cases has an inventory, unlike the DSV-3 and ADV-11 packs below.
    EXPECT_TRUE(doc->HasInventory());
  }
}

TEST(InventoryValues, PrintedInventoryShowsTheSums) {
  TDocFixture f;
  // Two persons at 1234.56 each give 2469.12. The printed inventory shows this as "2 469,12", with
  // a space between thousands and a comma before the kopecks.
  for (int i = 0; i < 2; ++i) {
    const qint64 p = f.AddPerson({{"FAM", U("ИВАНОВ") + QString(QChar(0x0410 + i))}, {"PFNUM", "11223344595"}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", 1234.56}, {"ADDTARIF", 0.0}});
    f.AddStage(p, {{"PER_BEGIN", QDate(2004, 1, 1)}, {"PER_END", QDate(2004, 12, 31)}});
  }
  TSZV4 doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.roundSums = false; });
  FormOnePack(f, doc);
  // The inventory is built from the values EndPackRecords left at the end of FormOnePack.
  const TPreparedReport inventory = DocForms::PrepareInventory(doc, {QStringLiteral(KVARIS_REPORTS_DIR)});
  EXPECT_EQ(inventory.PageCount(), 1);
  const QString text = inventory.Dump();
  EXPECT_TRUE(text.contains(U("2 469,12"))) << text.toStdString();
  EXPECT_TRUE(text.contains(U("\"15\" января 2005")));
}

TEST(InventoryValues, StatementAndRegisterPacksPrintNoInventory) {
  TDocFixture f;
  EXPECT_FALSE(TDSV3(f.Box()).HasInventory());
  TADV11 doc(f.Box(), false);
  EXPECT_FALSE(doc.HasInventory());
  QVariant v;
  // ADV-11 has no inventory, yet it still answers for InsurePartSum and gives 0.
  ASSERT_TRUE(doc.InventoryValue("InsurePartSum", v));
  EXPECT_EQ(v.toInt(), 0);
}

}  // namespace

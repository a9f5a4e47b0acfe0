/*
 * Tests the pension-fund document base TPFDoc and its ADV-1, ADV-2, ADV-3 and SZV-4 descendants
 * against persons that a TDocFixture puts into its data box. Each test adds persons and year rows,
 * moves the fixture onto a person with GoTo where the document reads one person, builds a document
 * on f.Box() and sets its options through ChangeOptions. The pack counters are driven through
 * SetSheetsOfDocument, CountDocument and AddListEntry, and the tests read back form, inventory and
 * list values, pack header records, the export order and the written records. A sheet count is set
 * before CountDocument, and the export order is built before GoToCurrent walks it.
 */
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "documents/adv_docs.h"
#include "documents/doc_values.h"
#include "documents/single_document.h"
#include "documents/szv4.h"
#include "storage/data_box.h"

namespace {

// Both limits go through the same rule: zero and negatives become 200, positives stay. One
// document is reused, so each case also shows that a later ChangeOptions replaces the earlier
// value. For example, after 1 is kept, a given 0 again reads back as 200 and not as 1.
TEST(PFDoc, LimitsOfZeroOrLessMeanTwoHundred) {
  TDocFixture f;
  TPFDoc doc(f.Box(), false);
  struct {
    int given, kept;
  } cases[] = {{0, 200}, {-5, 200}, {1, 1}, {150, 150}};
  for (const auto& c : cases) {
    // The callback edits the options in place, and the values read back from Options() are the
    // ones the document kept after checking them.
    doc.ChangeOptions([&](TDocOptions& o) { o.docLimit = c.given; o.sheetLimit = c.given; });
    EXPECT_EQ(doc.Options().docLimit, c.kept) << c.given;
    EXPECT_EQ(doc.Options().sheetLimit, c.kept) << c.given;
  }
}

TEST(PFDoc, OutOfRangeSortOrderAndListPositionKeepThePreviousOnes) {
  TDocFixture f;
  TPFDoc doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.sortOrder = 2; });
  // Eleven is the width of an insurance number as stored, such as "12345678901".
  EXPECT_EQ(doc.SortKeyWidth(), 11);  // PFNUM
  // Five is outside the accepted orders, so both the order and its key width stay as they were
  // after order 2.
  doc.ChangeOptions([&](TDocOptions& o) { o.sortOrder = 5; });
  EXPECT_EQ(doc.Options().sortOrder, 2);
  EXPECT_EQ(doc.SortKeyWidth(), 11);
  doc.ChangeOptions([&](TDocOptions& o) { o.sortOrder = 1; });
  // With order 1 the name fields make the key, so the width changes to 120.
  EXPECT_EQ(doc.SortKeyWidth(), 120);  // FAM, NAME1, NAME2
  doc.ChangeOptions([&](TDocOptions& o) { o.listPosition = 2; });
  // A position of 3 is refused, so 2 from the step before is what Options() keeps.
  doc.ChangeOptions([&](TDocOptions& o) { o.listPosition = 3; });
  EXPECT_EQ(doc.Options().listPosition, 2);
}

// With at most 2 documents and 5 sheets, a pack is full when the next document would break either
// limit. Case {1,4,2} gives 4 + 2 = 6 sheets, more than 5. Case {2,2,0} already holds two
// documents. Case {0,0,6} is a single document wider than the limit, so even an empty pack is
// full. Case {1,3,2} gives 3 + 2 = 5, which still fits.
TEST(PFDoc, PackIsFullByDocumentsOrBySheets) {
  TDocFixture f;
  TPFDoc doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.docLimit = 2; o.sheetLimit = 5; });
  struct {
    int docs, sheetsInPack, sheetsOfDoc;
    bool full;
  } cases[] = {
      {0, 0, 1, false}, {1, 3, 2, false},  // exactly at the sheet limit still fits
      {1, 4, 2, true},  {2, 2, 0, true},   {0, 0, 6, true},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty pack, so counts from the case before don't carry over.
    doc.ResetPackCounters();
    for (int i = 0; i < c.docs; ++i) {
      // Only the first counted document brings sheets, so the pack ends with sheetsInPack sheets
      // and exactly `docs` documents.
      doc.SetSheetsOfDocument(i == 0 ? c.sheetsInPack : 0);
      doc.CountDocument();
    }
    // This is the document about to be added. PackFull weighs it against what the pack already
    // holds.
    doc.SetSheetsOfDocument(c.sheetsOfDoc);
    EXPECT_EQ(doc.PackFull(), c.full) << c.docs << " " << c.sheetsInPack << " " << c.sheetsOfDoc;
  }
}

// Both lookups give the same text, even though the form and the inventory spell the name in
// different case. An unknown name returns false.
TEST(PFDoc, DateMadeIsTheDayInQuotesTheMonthInTheGenitiveAndTheYear) {
  TDocFixture f;
  TPFDoc doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.date = QDate(2005, 1, 5); });
  QVariant v;
  ASSERT_TRUE(doc.FormValue("datemade", v));
  EXPECT_EQ(v.toString(), U("\"5\" января 2005"));
  ASSERT_TRUE(doc.InventoryValue("DateMade", v));
  EXPECT_EQ(v.toString(), U("\"5\" января 2005"));
  EXPECT_FALSE(doc.FormValue("NoSuchValue", v));
}

// Trace: three documents are counted, of 2, 3 and 0 sheets, so F_DOCNO is 4 and ShiftPage is 2 + 3
// = 5. The person position 1 shows as F_MANNO 2, the sheet shift gives RShiftPage 2, the quarter
// becomes RepQuart and the start number becomes BoundleNo and PackNum. None of the counted
// documents adds to the ADV amounts, because a plain TPFDoc is of none of those kinds.
TEST(PFDoc, FormInventoryAndListValues) {
  TDocFixture f;
  const qint64 key = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"NAME1", U("ИВАН")}, {"PFNUM", "12345678901"}});
  TPFDoc doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.startNumber = 7; o.quarter = 3; o.year = 2004; });
  f.GoTo(key);
  doc.SetSheetsOfDocument(2);
  doc.CountDocument();
  doc.SetSheetsOfDocument(3);
  doc.CountDocument();
  doc.SetPersonPosition(1);
  doc.SetSheetShift(2);
  // The first list entry is taken after the 3-sheet document, so it records NumInPack 2 and
  // FirstList 5 - 3 + 1 = 3.
  doc.AddListEntry();
  doc.SetSheetsOfDocument(0);
  doc.CountDocument();
  doc.AddListEntry();

  const struct {
    const char* name;
    QVariant form;
  } forms[] = {{"CalcYear", 2004}, {"F_MANNO", 2}, {"RShiftPage", 2}, {"F_DOCNO", 4},
               {"ShiftPage", 5},   {"TotalPages", 0}, {"RepQuart", 3}};
  for (const auto& c : forms) {
    QVariant v;
    ASSERT_TRUE(doc.FormValue(c.name, v)) << c.name;
    EXPECT_EQ(v.toString(), c.form.toString()) << c.name;
  }
  const struct {
    const char* name;
    const char* value;
  } inventory[] = {{"BoundleNo", "7"}, {"DopCode", ""},      {"QUARTLIST", ""},    {"ADV_1_Amount", "0"},
                   {"TotalIncap", "0"}, {"InfoType", "0"},   {"CorrType", "0"},    {"SZV4_DocAmount", "0"}};
  for (const auto& c : inventory) {
    QVariant v;
    ASSERT_TRUE(doc.InventoryValue(c.name, v)) << c.name;
    EXPECT_EQ(v.toString(), QString::fromUtf8(c.value)) << c.name;
  }
  // Two entries: the first of 3 sheets ending at sheet 5, the second without sheets.
  ASSERT_EQ(doc.ListEntries().size(), 2u);
  const struct {
    const char* name;
    QVariant first, second;
  } list[] = {{"Fam", U("ИВАНОВ"), U("ИВАНОВ")}, {"PFNum", U("123-456-789 01"), U("123-456-789 01")},
              {"PackNum", 7, 7},                 {"NumInPack", 2, 3},
              {"FirstList", 3, 5},               {"ListCount", 3, 0},
              {"ManCount", 2, 2},                {"ManIndex", 0, 1}};
  for (const auto& c : list) {
    QVariant v;
    // For every name the cursor goes back to the first entry. ListNext and ListPrior return false
    // at either end and leave the cursor where it was, so the walk tests both bounds.
    doc.ListFirst();
    ASSERT_TRUE(doc.ListValue(c.name, v)) << c.name;
    EXPECT_EQ(v.toString(), c.first.toString()) << c.name;
    EXPECT_TRUE(doc.ListNext());
    ASSERT_TRUE(doc.ListValue(c.name, v));
    EXPECT_EQ(v.toString(), c.second.toString()) << c.name;
    EXPECT_FALSE(doc.ListNext());  // stays on the last entry
    EXPECT_TRUE(doc.ListPrior());
    EXPECT_FALSE(doc.ListPrior());
  }
}

// The header takes its number from startNumber and both years from the option year. The date is
// stored as yyyymmdd, here 20050115. The title and the registration lines come from the fixture's
// data.
TEST(PFDoc, BasePackRecordIsTheInventoryWithZeroSums) {
  TDocFixture f;
  f.AddPerson({{"FAM", U("ИВАНОВ")}});
  TPFDoc doc(f.Box(), false);
  doc.SetKind(RecType::ANKT);  // the base puts no document; only the header is read here
  doc.ChangeOptions([&](TDocOptions& o) { o.startNumber = 12; o.date = QDate(2005, 1, 15); o.year = 2004; });
  doc.BeginPackRecords();
  const TRecord& p = doc.Pachk();
  EXPECT_EQ(p.Int(Pachk::Number), 12);
  EXPECT_EQ(p.Str(Pachk::DocKindText), U("ОПИСЬ"));
  EXPECT_EQ(p.Str(Pachk::FormCode), U("ОП61"));
  EXPECT_EQ(p.Date(Pachk::Date), 20050115);
  EXPECT_EQ(p.Int(Pachk::One), 1);
  EXPECT_EQ(p.Int(Pachk::CalcYear), 2004);
  EXPECT_EQ(p.Int(Pachk::Year), 2004);
  for (int s : {Pachk::SumEarnings, Pachk::SumDisability, Pachk::SumInsurance, Pachk::SumFunded,
                Pachk::SumAddTariff})
    EXPECT_EQ(p.Real(s), 0.0);
  EXPECT_EQ(doc.Zglv().Str(Zglv::Version), QStringLiteral("04.00"));
  EXPECT_EQ(doc.Rbtd().Str(Rbtd::RegNum), QStringLiteral("087-001-012345"));
}

// The path points to a file that doesn't exist in the fixture folder. The call fails, slot 1 stays
// empty, and exactly one error text naming the path reaches the fixture's Io.
TEST(PFDoc, MissingTemplateIsReportedAndLeftUnset) {
  TDocFixture f;
  TPFDoc doc(f.Box(), false);
  const QString missing = f.dir.filePath("ADV1.frf");
  EXPECT_FALSE(doc.SetFormTemplate(1, missing));
  EXPECT_TRUE(doc.FormTemplate(1).isEmpty());
  EXPECT_EQ(f.db.Io().Texts("error"), QStringList{U("Не найден шаблон формы:\n") + missing});
}

// The export order: group key, then the sort key; equal keys keep the
// person list's order.
TEST(PFDoc, ExportOrderSortsByNameInsuranceNumberOrPersonnelNumber) {
  // Each case builds a new document, so the order starts clean. Order 2 compares the insurance
  // numbers 1, 2, 3. Without zero padding, order 3 would compare "100" < "12" < "7" and give the
  // reverse of the expected list.
  TDocFixture f;
  f.AddPerson({{"FAM", U("ЯКОВЛЕВ")}, {"PFNUM", "00000000003"}, {"CLOCKNUM", 12}});
  f.AddPerson({{"FAM", U("ЁЛКИН")}, {"PFNUM", "00000000001"}, {"CLOCKNUM", 7}});
  f.AddPerson({{"FAM", U("АНДРЕЕВ")}, {"PFNUM", "00000000002"}, {"CLOCKNUM", 100}});
  struct {
    int order;
    QStringList names;
  } cases[] = {
      // Ё stands after Я in the code page the keys compare in.
      {1, {U("АНДРЕЕВ"), U("ЯКОВЛЕВ"), U("ЁЛКИН")}},
      {2, {U("ЁЛКИН"), U("АНДРЕЕВ"), U("ЯКОВЛЕВ")}},
      // Personnel numbers are padded with zeros: 7 before 12 before 100.
      {3, {U("ЁЛКИН"), U("ЯКОВЛЕВ"), U("АНДРЕЕВ")}},
  };
  for (const auto& c : cases) {
    TPFDoc doc(f.Box(), false);
    doc.ChangeOptions([&](TDocOptions& o) { o.sortOrder = c.order; });
    doc.BuildExportOrder();
    QStringList names;
    // Order() is a cursor of its own. GoToCurrent moves the source table onto the person that the
    // cursor stands on, so GetString reads that person.
    for (doc.Order().First(); !doc.Order().Eof(); doc.Order().Next()) {
      ASSERT_TRUE(doc.GoToCurrent());
      names << doc.SourceTable().GetString("FAM").trimmed();
      // A plain TPFDoc puts everyone in one group, whose key is a single space.
      EXPECT_EQ(doc.IndexGroupKey(), QStringLiteral(" "));
    }
    EXPECT_EQ(names, c.names) << c.order;
  }
}

// With CheckPFNum set, ADV-1 keeps only persons without an insurance number, and a number of
// blanks counts as none. So "А" drops out and "Б" and "В" stay. Without the check and without a
// loop filter, all four persons stay.
TEST(PFDoc, ExportOrderLeavesOutWhatTheLoopOrTheKindRejects) {
  TDocFixture f;
  f.AddPerson({{"FAM", U("А")}, {"PFNUM", "00000000001"}});
  f.AddPerson({{"FAM", U("Б")}});
  f.AddPerson({{"FAM", U("В")}, {"PFNUM", "   "}});
  f.AddPerson({{"FAM", U("Г")}});
  TADV1 doc(f.Box(), false);
  doc.SetCheckPFNum(true);
  // The loop leaves out "Г" (say, unloaded already); ADV-1 the insured "А".
  doc.BuildExportOrder([&] { return doc.SourceTable().GetString("FAM").trimmed() == U("Г"); });
  QStringList names;
  for (doc.Order().First(); !doc.Order().Eof(); doc.Order().Next()) {
    ASSERT_TRUE(doc.GoToCurrent());
    names << doc.SourceTable().GetString("FAM").trimmed();
  }
  EXPECT_EQ(names, (QStringList{U("Б"), U("В")}));
  doc.SetCheckPFNum(false);
  doc.BuildExportOrder();
  EXPECT_EQ(doc.Order().Count(), 4);
}

// The reform order lists c before a, although a was added first. The export holds only those two,
// in the given order, and "Б" is absent.
TEST(PFDoc, ReformingWalksThePersonsOfThePackInTheirOrder) {
  TDocFixture f;
  const qint64 a = f.AddPerson({{"FAM", U("А")}});
  f.AddPerson({{"FAM", U("Б")}});
  const qint64 c = f.AddPerson({{"FAM", U("В")}});
  TPFDoc doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.sortOrder = 0; });
  doc.SetReformOrder({c, a});
  doc.BuildExportOrder();
  ASSERT_EQ(doc.Order().Count(), 2);
  doc.Order().First();
  EXPECT_EQ(doc.Order().Current().person, c);
  doc.Order().Next();
  EXPECT_EQ(doc.Order().Current().person, a);
}

// Each case adds a new person and builds a fresh TADV1 on it. With kind code 9 the kind is the
// fixed "other" text and the name comes from NDOC. With code 1 the kind and the name are both the
// passport title, and NDOC is not used.
TEST(AdvDoc, IdentityDocumentOfTheOtherKindIsNamedByNDoc) {
  TDocFixture f;
  struct {
    int tdoc;
    const char* kind;
    const char* name;
  } cases[] = {{9, "ПРОЧЕЕ", "ВОДИТЕЛЬСКОЕ УДОСТОВЕРЕНИЕ"}, {1, "ПАСПОРТ РОССИИ", "ПАСПОРТ РОССИИ"}};
  for (const auto& c : cases) {
    const qint64 key =
        f.AddPerson({{"FAM", U("ИВАНОВ")}, {"TDOC", c.tdoc}, {"NDOC", U("ВОДИТЕЛЬСКОЕ УДОСТОВЕРЕНИЕ")}});
    f.GoTo(key);
    TADV1 doc(f.Box(), false);
    const TRecord r = doc.MakeRecord();
    EXPECT_EQ(r.Str(Ankt::DocKind), U(c.kind));
    EXPECT_EQ(r.Str(Ankt::DocName), U(c.name));
  }
}

// The change and duplicate rows set the birth flags but carry no date or place, so ADV-2's birth
// kinds and patronymic cancel stay empty. ADV-3's birth kind and earlier mark (DATAMARK 0) stay
// empty as well.
TEST(AdvDoc, NewBirthDataWithoutDateOrPlaceLeaveTheirKindsEmpty) {
  TDocFixture f;
  const qint64 key = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"PFNUM", "12345678901"}});
  f.AddYearRow("Dbf_Change", key, {{"FAM", U("ПЕТРОВ")}, {"TBIRTHDAY", 1}, {"TBIRTHPL", 1}});
  f.AddYearRow("Dbf_Dubl", key, {{"FAM", U("ПЕТРОВ")}, {"TBIRTHDAY", 1}, {"DATAMARK", 0}});
  f.GoTo(key);
  TADV2 adv2(f.Box(), false);
  const TRecord r2 = adv2.MakeRecord();
  EXPECT_EQ(r2.Str(Obmn::BirthKind), QString());
  EXPECT_EQ(r2.Str(Obmn::BirthPlaceKind), QString());
  EXPECT_EQ(r2.Str(Obmn::PatronymicCancel), QString());
  TADV3 adv3(f.Box(), false);
  const TRecord r3 = adv3.MakeRecord();
  EXPECT_EQ(r3.Str(Dubl::BirthKind), QString());
  EXPECT_EQ(r3.Str(Dubl::EarlierMark), QString());
  // The certificate's block always has its kinds.
  EXPECT_EQ(r3.Str(Dubl::OldBirthKind), U("СТАНДАРТ"));
  EXPECT_EQ(r3.Str(Dubl::OldBirthPlaceKind), U("СТАНДАРТ"));
}

// Only marks 1 and 2 give a text, while 0 and 3 both give an empty one. Each case uses a new
// person, so earlier rows don't interfere.
TEST(AdvDoc, EarlierInformationMark) {
  TDocFixture f;
  struct {
    int mark;
    const char* text;
  } cases[] = {{0, ""}, {1, "ПРЕДСТАВЛ"}, {2, "БУДУТ"}, {3, ""}};
  for (const auto& c : cases) {
    const qint64 key = f.AddPerson({{"FAM", U("ИВАНОВ")}});
    f.AddYearRow("Dbf_Dubl", key, {{"DATAMARK", c.mark}});
    f.GoTo(key);
    TADV3 doc(f.Box(), false);
    EXPECT_EQ(doc.MakeRecord().Str(Dubl::EarlierMark), U(c.text)) << c.mark;
  }
}

// No document number is no number: the field stays empty (a "0" would
// come back as number 0).
TEST(AdvDoc, EmptyDocumentNumberStaysEmpty) {
  TDocFixture f;
  const qint64 key = f.AddPerson({{"FAM", U("ИВАНОВ")}});
  f.GoTo(key);
  TADV1 doc(f.Box(), false);
  // Lines writes the single document into the fixture's folder and returns its lines. `document`
  // holds one line per document of the person.
  const TDocumentLines lines = SingleDocument::Lines(doc, f.dir.path());
  ASSERT_EQ(lines.document.size(), 1);
  // kind, name, two series, number, issue date
  EXPECT_TRUE(lines.document[0].contains(U(",\"\",\"\",\"\",\"\",,\"\",\"\",")));
}

// Each kind is counted twice through a TPFDoc pointer. Only its own amount reaches 2, and the
// other two stay 0.
TEST(AdvDoc, InventoryCountsTheDocumentsOfItsKind) {
  TDocFixture f;
  const struct {
    int kind;
    const char* own;
  } cases[] = {{RecType::ANKT, "ADV_1_Amount"}, {RecType::OBMN, "ADV_2_Amount"}, {RecType::DUBL, "ADV_3_Amount"}};
  for (const auto& c : cases) {
    std::unique_ptr<TPFDoc> doc;
    if (c.kind == RecType::ANKT) doc = std::make_unique<TADV1>(f.Box(), false);
    else if (c.kind == RecType::OBMN) doc = std::make_unique<TADV2>(f.Box(), false);
    else doc = std::make_unique<TADV3>(f.Box(), false);
    doc->CountDocument();
    doc->CountDocument();
    for (const char* name : {"ADV_1_Amount", "ADV_2_Amount", "ADV_3_Amount"}) {
      QVariant v;
      ASSERT_TRUE(doc->InventoryValue(name, v));
      EXPECT_EQ(v.toInt(), QString::fromLatin1(name) == QLatin1String(c.own) ? 2 : 0) << name;
    }
  }
}

}  // namespace

namespace {

// BuildSingleOrder orders just the current person. One CountDocument before RecordDocument makes
// NUMINPACK 1. INFOTYPE and CORRTYPE are copied from the person's year row, and PACKNUM is the
// start number 17.
TEST(PFDoc, RecordDocumentRegistersTheWrittenDocument) {
  TDocFixture f;
  const qint64 key = f.AddPerson({{"FAM", U("ИВАНОВ")}});
  f.AddYearRow("Dbf_PersDue", key, {{"CATCODE", U("НР")}, {"CORRTYPE", 1}, {"INFOTYPE", 1}});
  f.GoTo(key);
  TSZV4 doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) {
    o.startNumber = 17;
    o.year = TDocFixture::kYear;
    o.date = QDate(2005, 1, 15);
  });
  doc.BuildSingleOrder();
  doc.Order().First();
  ASSERT_TRUE(doc.GoToCurrent());
  doc.ResetTypes();
  doc.CountDocument();
  doc.RecordDocument();
  // Read the file through a cursor of its own, free of the data module's view.
  Dbf::TDbfTable exp;
  exp.Open(f.db.T("Dbf_ExpPack").FilePath(), Dbf::TOpenMode::Shared, true);
  exp.First();
  ASSERT_FALSE(exp.Eof());
  EXPECT_EQ(exp.GetInt("UNIQLEV1"), key);
  EXPECT_EQ(exp.GetInt("InfoYear"), TDocFixture::kYear);
  EXPECT_EQ(exp.GetInt("PACKNUM"), 17);
  EXPECT_EQ(exp.GetDate("DATE"), QDate(2005, 1, 15));
  EXPECT_EQ(exp.GetString("DOCTYPE"), U("ИН42"));  // no periods: the short form
  EXPECT_EQ(exp.GetInt("INFOTYPE"), 1);
  EXPECT_EQ(exp.GetInt("CORRTYPE"), 1);
  EXPECT_EQ(exp.GetInt("NUMINPACK"), 1);
}

// A stored number wider than its record field: the field holds its
// largest value rather than the number cut to its low bits (300 years
// would otherwise be written as 44).
TEST(PFDoc, NumbersTheRecordCannotCarryStayAtTheFieldsLimit) {
  // The cases show the ranges: StgYears and Number hold 0 to 255, and WrkMonths holds 0 to 65535.
  // Values above the range become the maximum, and -1 becomes 0. Values inside the range, such as
  // 12 and 9999, are written unchanged.
  struct {
    int field;
    qint64 value, written;
  } cases[] = {{Stazh::StgYears, 300, 255},   {Stazh::StgYears, 12, 12},     {Stazh::StgYears, -1, 0},
               {Stazh::WrkMonths, 70000, 65535}, {Stazh::WrkMonths, 9999, 9999}, {Stazh::Number, 256, 255}};
  for (const auto& c : cases) {
    TRecord r(RecType::STAZH);
    DocValues::PutNumber(r, c.field, c.value);
    EXPECT_EQ(r.Int(c.field), c.written) << c.field << " " << c.value;
  }
}

}  // namespace

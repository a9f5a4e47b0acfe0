/*
 * Tests TAddressBlock's Compose, which turns the fields into one comma-separated line of ten
 * parts, and Split, which reads such a line back, reports success and keeps the input text. Each
 * Compose case starts from the block built by Full and changes a few fields, so one table covers
 * omitted parts, cleaning and empty results. SplitsBack first checks a full round trip, then
 * checks lines with a wrong part count or with a number that does not convert.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "exchange/text/address_block.h"

namespace {
// Every part is set, with a country other than Russia and a non-zero index, so the "every part"
// case fills all ten positions.
TAddressBlock Full() {
  TAddressBlock a;
  a.country = 398;
  a.index = 123456;
  a.region = QStringLiteral("МОСКОВСКАЯ");
  a.regionType = QStringLiteral("ОБЛ");
  a.district = QStringLiteral("ЛЕНИНСКИЙ");
  a.districtType = QStringLiteral("Р-Н");
  a.city = QStringLiteral("ВИДНОЕ");
  a.cityType = QStringLiteral("Г");
  a.settlement = QStringLiteral("ДРОЖЖИНО");
  a.settlementType = QStringLiteral("Д");
  a.street = QStringLiteral("НОВАЯ ЗАРЯ");
  a.streetType = QStringLiteral("УЛ");
  a.house = QStringLiteral("5А");
  a.building = QStringLiteral("2");
  a.flat = QStringLiteral("17");
  return a;
}
}  // namespace

TEST(AddressBlock, Composes) {
  struct {
    const char* what;
    std::function<void(TAddressBlock&)> change;
    const char* text;
  } cases[] = {
      {"every part", [](TAddressBlock&) {},
       "398,123456,МОСКОВСКАЯ ОБЛ,ЛЕНИНСКИЙ Р-Н,ВИДНОЕ Г,ДРОЖЖИНО Д,НОВАЯ ЗАРЯ УЛ,5А,2,17"},
      {"Russia and no index are left out",
       [](TAddressBlock& a) {
         // Country kRussia, like 643 in the last case, gives an empty first part, and index 0
         // gives an empty second part; the other eight parts are unchanged.
         a.country = TAddressBlock::kRussia;
         a.index = 0;
       },
       ",,МОСКОВСКАЯ ОБЛ,ЛЕНИНСКИЙ Р-Н,ВИДНОЕ Г,ДРОЖЖИНО Д,НОВАЯ ЗАРЯ УЛ,5А,2,17"},
      {"building 0 is none", [](TAddressBlock& a) { a.building = QStringLiteral("0"); },
       "398,123456,МОСКОВСКАЯ ОБЛ,ЛЕНИНСКИЙ Р-Н,ВИДНОЕ Г,ДРОЖЖИНО Д,НОВАЯ ЗАРЯ УЛ,5А,,17"},
      {"a name without type, a type without name",
       [](TAddressBlock& a) {
         // A region without a type gives just its name, with no trailing blank. A cleared district
         // leaves its part empty even though "Р-Н" remains, so a type never appears on its own.
         a.regionType.clear();
         a.district.clear();
       },
       "398,123456,МОСКОВСКАЯ,,ВИДНОЕ Г,ДРОЖЖИНО Д,НОВАЯ ЗАРЯ УЛ,5А,2,17"},
      {"commas and quotes dropped, blanks trimmed",
       [](TAddressBlock& a) {
         // Quotes and commas are removed and the outer blanks trimmed: " \"ЗАРЯ, НОВАЯ\" " becomes
         // "ЗАРЯ НОВАЯ", and the type is then appended; " 1,7 " becomes "17".
         a.street = QStringLiteral(" \"ЗАРЯ, НОВАЯ\" ");
         a.flat = QStringLiteral(" 1,7 ");
       },
       "398,123456,МОСКОВСКАЯ ОБЛ,ЛЕНИНСКИЙ Р-Н,ВИДНОЕ Г,ДРОЖЖИНО Д,ЗАРЯ НОВАЯ УЛ,5А,2,17"},
      {"a comma before a name leaves the blank after it",
       [](TAddressBlock& a) {
         // Trimming comes before the comma is dropped, so ", НОВАЯ" keeps its inner blank as "
         // НОВАЯ". The building "\"0\"" still counts as zero once its quotes are gone.
         a.street = QStringLiteral(", НОВАЯ");
         a.building = QStringLiteral("\"0\"");
       },
       "398,123456,МОСКОВСКАЯ ОБЛ,ЛЕНИНСКИЙ Р-Н,ВИДНОЕ Г,ДРОЖЖИНО Д, НОВАЯ УЛ,5А,,17"},
      {"nothing at all", [](TAddressBlock& a) { a = TAddressBlock(); }, ""},
      {"parts that clean to nothing",
       [](TAddressBlock& a) {
         // When every part cleans to nothing, the result is an empty string, not nine commas.
         a = TAddressBlock();
         a.house = QStringLiteral(" , ");
         a.flat = QStringLiteral("\"");
       },
       ""},
      {"only Russia", [](TAddressBlock& a) { a = TAddressBlock(); a.country = 643; }, ""},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh full block, so one case's changes do not carry into the next.
    TAddressBlock a = Full();
    c.change(a);
    EXPECT_EQ(a.Compose(), QString::fromUtf8(c.text)) << c.what;
  }
}

// Splitting the composed full line gives back every field. A street with more than one word loses
// its last word to the type; a single word has no type.
TEST(AddressBlock, SplitsBack) {
  const TAddressBlock full = Full();
  TAddressBlock a;
  ASSERT_TRUE(a.Split(full.Compose()));
  // Split stores its input in text, so only text differs from the original block.
  TAddressBlock expected = full;
  expected.text = full.Compose();
  EXPECT_EQ(a, expected);

  struct {
    const char* text;
    bool ok;
    int index;
    const char* street;
    const char* streetType;
    const char* flat;
  } cases[] = {
      {",,,,,,НОВАЯ ЗАРЯ УЛ,,,", true, 0, "НОВАЯ ЗАРЯ", "УЛ", ""},
      {",,,,,, ЛЕНИНА ,,,9 ", true, 0, "ЛЕНИНА", "", "9"},
      {",101000,,,,,ЛЕНИНА УЛ,,", false, 101000, "ЛЕНИНА", "УЛ", ""},          // nine parts
      {",101000,,,,,ЛЕНИНА УЛ,,,,", false, 101000, "ЛЕНИНА", "УЛ", ""},        // eleven
      {",10X000,,,,,ЛЕНИНА УЛ,,,1", false, 0, "", "", ""},                      // index fails
      {"РОССИЯ,101000,,,,,ЛЕНИНА УЛ,,,1", false, 0, "", "", ""},                // country fails
      {"", false, 0, "", "", ""},
  };
  // With nine or eleven parts, Split returns false but keeps the fields it read. When the index or
  // country fails to convert, those fields stay empty. The text is stored in every case, including
  // failures.
  for (const auto& c : cases) {
    TAddressBlock b;
    EXPECT_EQ(b.Split(QString::fromUtf8(c.text)), c.ok) << c.text;
    EXPECT_EQ(b.text, QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(b.index, c.index) << c.text;
    EXPECT_EQ(b.street, QString::fromUtf8(c.street)) << c.text;
    EXPECT_EQ(b.streetType, QString::fromUtf8(c.streetType)) << c.text;
    EXPECT_EQ(b.flat, QString::fromUtf8(c.flat)) << c.text;
  }
}

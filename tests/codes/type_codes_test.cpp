/*
 * Checks the translations between numeric codes, short code words and display names for the
 * information, correction and form types, the code words, the working conditions and the tariffs.
 * Reading a word ignores case and surrounding blanks but accepts only the exact short word, so a
 * long name or a word with extra characters reads as 0 or as empty text.
 */
#include "codes/type_codes.h"

#include <gtest/gtest.h>

#include <iterator>

#include "support/qt_printers.h"

using namespace Codes;

namespace {

// Decodes a UTF-8 literal, so the Cyrillic text in the tables compares as characters.
QString U(const char* s) { return QString::fromUtf8(s); }

TEST(TypeCodes, InfoAndCorrectionTypes) {
  const struct {
    int code;
    const char* info;
    const char* corr;
  } texts[] = {{0, "", ""}, {1, "ИСХД", "КОРР"}, {2, "ПЕНС", "ОТМН"},
               {3, "", ""}, {-1, "", ""}};
  // Codes other than 1 and 2, including negative ones, give empty text.
  for (const auto& t : texts) {
    EXPECT_EQ(InfoTypeText(t.code), U(t.info)) << t.code;
    EXPECT_EQ(CorrTypeText(t.code), U(t.corr)) << t.code;
  }
  const struct {
    const char* text;
    int info, corr;
  } reads[] = {{"ИСХД", 1, 0}, {" пенс ", 2, 0}, {"КОРР", 0, 1},
               {"отмн", 0, 2}, {"", 0, 0},      {"ИСХОДНАЯ", 0, 0}};
  for (const auto& r : reads) {
    // The information and correction words are distinct, so each word reads as a code in one
    // family and as 0 in the other.
    EXPECT_EQ(InfoTypeCode(U(r.text)), r.info) << r.text;
    EXPECT_EQ(CorrTypeCode(U(r.text)), r.corr) << r.text;
  }
  ASSERT_EQ(InfoTypeList().size(), 2u);
  EXPECT_EQ(InfoTypeList()[1].code, 2);
  EXPECT_EQ(InfoTypeList()[1].name, U("НАЗНАЧЕНИЕ/КОРР. ПЕНСИИ"));
  ASSERT_EQ(CorrTypeList().size(), 3u);
  // Code 0 of the correction list is named by a single blank rather than by empty text.
  EXPECT_EQ(CorrTypeList()[0].name, U(" "));
  EXPECT_EQ(CorrTypeList()[2].name, U("ОТМЕНЯЮЩИЕ"));
}

TEST(TypeCodes, FormTypes) {
  const struct {
    const char* text;
    int number;
  } cases[] = {{"ИСХД", 1}, {"КОРР", 2}, {"ОТМН", 3}, {"отмн", 3},
               {" ПЕНС ", 4}, {"", 0},   {"ХХХХ", 0}, {"1ИСХД", 0},
               {"ИСХОДНАЯ", 0}};
  // Form types are numbered 1 to 4; a leading digit as in 1ИСХД is enough to give 0.
  for (const auto& c : cases) EXPECT_EQ(FormTypeNumber(U(c.text)), c.number) << c.text;
  // Text and number convert back and forth for every valid number, while 0 and 5 give empty text.
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(FormTypeNumber(FormTypeText(n)), n);
  EXPECT_EQ(FormTypeText(0), "");
  EXPECT_EQ(FormTypeText(5), "");
  ASSERT_EQ(FormTypeList().size(), 4u);
  EXPECT_EQ(FormTypeList()[3].code, U("ПЕНС"));
  EXPECT_EQ(FormTypeList()[3].name, U("НАЗНАЧЕНИЕ ПЕНСИИ"));
}

// The choice lists row for row, as the person card and the pack dialog offer
// them.
TEST(TypeCodes, ChoiceListsInFull) {
  const struct {
    int code;
    const char* name;
  } info[] = {{1, "ИСХОДНЫЕ"}, {2, "НАЗНАЧЕНИЕ/КОРР. ПЕНСИИ"}},
    corr[] = {{0, " "}, {1, "КОРРЕКТИРУЮЩИЕ"}, {2, "ОТМЕНЯЮЩИЕ"}};
  ASSERT_EQ(InfoTypeList().size(), std::size(info));
  for (std::size_t i = 0; i < std::size(info); ++i) {
    EXPECT_EQ(InfoTypeList()[i].code, info[i].code) << i;
    EXPECT_EQ(InfoTypeList()[i].name, U(info[i].name)) << i;
  }
  ASSERT_EQ(CorrTypeList().size(), std::size(corr));
  for (std::size_t i = 0; i < std::size(corr); ++i) {
    EXPECT_EQ(CorrTypeList()[i].code, corr[i].code) << i;
    EXPECT_EQ(CorrTypeList()[i].name, U(corr[i].name)) << i;
  }
  const struct {
    const char* code;
    const char* name;
    int number;
  } form[] = {{"ИСХД", "ИСХОДНАЯ", 1},
              {"КОРР", "КОРРЕКТИРУЮЩАЯ", 2},
              {"ОТМН", "ОТМЕНЯЮЩАЯ", 3},
              {"ПЕНС", "НАЗНАЧЕНИЕ ПЕНСИИ", 4}};
  ASSERT_EQ(FormTypeList().size(), std::size(form));
  for (std::size_t i = 0; i < std::size(form); ++i) {
    EXPECT_EQ(FormTypeList()[i].code, U(form[i].code)) << i;
    EXPECT_EQ(FormTypeList()[i].name, U(form[i].name)) << i;
    EXPECT_EQ(FormTypeNumber(FormTypeList()[i].code), form[i].number) << i;
  }
}

TEST(TypeCodes, CodeWordsBothWays) {
  const struct {
    const char* shortWord;
    const char* longWord;
  } pairs[] = {{"ИСХД", "ИСХОДНАЯ"},        {"ПЕНС", "ПЕНСИОННАЯ"},
               {"КОРР", "КОРРЕКТИРУЮЩАЯ"},  {"ОТМН", "ОТМЕНЯЮЩАЯ"},
               {"СТАНДАРТ", "СТАНДАРТНОЕ"}, {"ОСОБОЕ", "ОСОБОЕ"},
               {"БУДУТ", "БУДУТ ПРЕДСТАВЛЕНЫ"},
               {"ПРЕДСТАВЛ", "ПРЕДСТАВЛЕНЫ РАНЕЕ"}};
  for (const auto& p : pairs) {
    // Each short word maps to its long word and back; ОСОБОЕ is the same in both forms.
    EXPECT_EQ(LongCodeWord(U(p.shortWord)), U(p.longWord));
    EXPECT_EQ(ShortCodeWord(U(p.longWord)), U(p.shortWord));
  }
  // Each direction accepts only its own form, so passing the other form gives empty text.
  EXPECT_EQ(LongCodeWord(U("ИСХОДНАЯ")), "");
  EXPECT_EQ(ShortCodeWord(U("ИСХД")), "");
  EXPECT_EQ(LongCodeWord(U("")), "");
  EXPECT_EQ(LongCodeWord(U(" корр ")), U("КОРРЕКТИРУЮЩАЯ"));
}

TEST(TypeCodes, ConditionsAndTariffs) {
  EXPECT_EQ(ConditionText(2), U("ОСОБАЯ"));
  // The second argument picks the neuter form for code 2; code 0 reads the same as 1.
  EXPECT_EQ(ConditionText(2, true), U("ОСОБОЕ"));
  EXPECT_EQ(ConditionText(1), U("СТАНДАРТ"));
  EXPECT_EQ(ConditionText(0, true), U("СТАНДАРТ"));
  EXPECT_EQ(ConditionCode(U(" стандарт ")), 1);
  EXPECT_EQ(ConditionCode(U("ОСОБАЯ")), 2);
  // Empty text reads as 2, not as 0.
  EXPECT_EQ(ConditionCode(U("")), 2);
  EXPECT_EQ(TariffText(1), U("АВИА"));
  EXPECT_EQ(TariffText(0), "");
  // Only tariff 1 has a name.
  EXPECT_EQ(TariffText(2), "");
  EXPECT_EQ(TariffCode(U("АВИА")), 1);
  EXPECT_EQ(TariffCode(U("авиа ")), 1);
  EXPECT_EQ(TariffCode(U("")), 0);
  EXPECT_EQ(TariffCode(U("ЛЕТНЫЙ")), 0);
}

}  // namespace

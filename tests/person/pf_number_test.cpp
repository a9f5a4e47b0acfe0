/*
 * Tests person-number validation and per-field input rules with parameterized cases. Each number
 * case keeps only the digits of the typed text with PfNumberDigits and expects PfNumberValid to
 * give the listed verdict. PfCheckNumber is also tried directly on nine-digit prefixes. Each input
 * case maps a field name to an input kind with InputKindOf and expects FirstRefused to return the
 * index of the first refused character, or -1.
 */
#include <gtest/gtest.h>

#include "person/input_rules.h"
#include "person/pf_number.h"
#include "support/qt_printers.h"

using namespace Person;

namespace {

struct TNumberCase {
  const char* typed;
  bool valid;
};

class PfNumber : public ::testing::TestWithParam<TNumberCase> {};

TEST_P(PfNumber, CheckNumberOfTheFirstNineDigits) {
  const TNumberCase& c = GetParam();
  // The dashes and space of the mask are not digits, so "112-233-445 95" passes like the bare
  // number. Ten or twelve digits fail, while empty text passes.
  EXPECT_EQ(PfNumberValid(PfNumberDigits(QString::fromUtf8(c.typed))), c.valid) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PfNumber,
    ::testing::Values(TNumberCase{"11223344595", true},      // weighted sum 95
                      TNumberCase{"11223344594", false},
                      TNumberCase{"112-233-445 95", true},   // as a mask shows it
                      TNumberCase{"1122334459", false},      // ten digits
                      TNumberCase{"112233445950", false},    // twelve
                      TNumberCase{"", true},                 // empty passes the check
                      TNumberCase{"92000000300", true},      // sum 100 needs 00
                      TNumberCase{"92000000400", true},      // sum 101 needs 00
                      TNumberCase{"92000000401", false},
                      TNumberCase{"92000000501", true},      // sum 102 needs 01
                      TNumberCase{"92000000502", false},
                      TNumberCase{"9200000050A", false},
                      TNumberCase{"99999999900", false},     // sum 405 -> 405 % 101 = 1
                      TNumberCase{"99999999901", true}));

// The sums noted in the cases agree with weighting the nine digits 9 down to 1. For example,
// 920000003 gives 81+16+3 = 100, then 100 % 101 = 100 and 100 % 100 = 0, so the check digits are
// 00; 920000005 gives 102, so they are 01. Eight digits give -1.
TEST(PfNumberCheck, SumIsTakenModulo101ThenModulo100) {
  EXPECT_EQ(PfCheckNumber("112233445"), 95);
  EXPECT_EQ(PfCheckNumber("920000003"), 0);
  EXPECT_EQ(PfCheckNumber("920000005"), 1);
  EXPECT_EQ(PfCheckNumber("92000000"), -1);
}

struct TKeyCase {
  const char* field;
  const char* typed;
  int refusedAt;  // -1: all accepted
};

class InputRules : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(InputRules, FirstRefusedCharacter) {
  const TKeyCase& c = GetParam();
  EXPECT_EQ(FirstRefused(InputKindOf(QString::fromUtf8(c.field)), QString::fromUtf8(c.typed)), c.refusedAt)
      << c.field << " " << c.typed;
}

// The index counts characters of the decoded text, so a Latin A among Cyrillic letters is refused
// at 2. DISTRKOEF takes a comma but refuses a second point at 3, and PHONE takes every character
// shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputRules,
    ::testing::Values(TKeyCase{"FAM", "ИВАНОВ-ПЕТРОВ", -1}, TKeyCase{"FAM", "ИВAНОВ", 2},  // Latin A
                      TKeyCase{"Name1", "ИВАН2", 4}, TKeyCase{"NATIONAL", "РОССИЯ", -1},
                      TKeyCase{"OFFICE", "ЦЕХ 2", -1}, TKeyCase{"OFFICE", "ЦЕХ B", 4},
                      TKeyCase{"F_STREET", "1-Я МАЙСКАЯ", -1}, TKeyCase{"STREET", "LENINA", 0},
                      TKeyCase{"HOUSE", "12/1", -1}, TKeyCase{"F_FLAT", "1\"", 1}, TKeyCase{"EXT", "A,", 1},
                      TKeyCase{"PFNUM", "123", -1}, TKeyCase{"CLOCKNUM", "12a", 2}, TKeyCase{"INDEX", "17000O", 5},
                      TKeyCase{"DISTRKOEF", "1,5", -1}, TKeyCase{"DISTRKOEF", "1Б5", -1},
                      TKeyCase{"DISTRKOEF", "1.5.", 3}, TKeyCase{"PHONE", "+7 (495) ABC", -1}));

}  // namespace

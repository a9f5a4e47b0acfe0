/*
 * Checks NormalizeName against a table of inputs, expected outputs and a reason that is printed
 * when a row fails, then checks the script of whole outputs. The table fixes the order of the
 * steps: blanks are trimmed and merged in a single pass before a lone N is judged and before
 * trailing hyphens are dropped, which is why "тест ---" keeps a blank at its end. A word made only
 * of letters found in both alphabets, or one whose Cyrillic and Latin letters tie, keeps what was
 * typed.
 */
#include "codes/name_normalizer.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

using namespace Codes;

namespace {

// Inputs are written with explicit escapes where Latin and Cyrillic
// look-alikes meet, so that the table says which is which.
TEST(NameNormalizer, Table) {
  const struct {
    const char* in;
    const char* out;
    const char* why;
  } cases[] = {
      {"ооо  \"ромашка - плюс\" n 15", "ООО 'РОМАШКА-ПЛЮС' № 15",
       "upper case, one blank, apostrophes, bare hyphen, number sign"},
      {"ДОМ N5", "ДОМ №5", "N before a digit"},
      {"n", "№", "a lone N"},
      {"N-5", "№-5", "N before a separator"},
      {"NN", "NN", "N beside a Latin capital"},
      {"AN 5", "AN 5", "N after a Latin capital"},
      {"N A", "N A", "N, blank and a letter"},
      {"ДОМ  N  7", "ДОМ № 7", "blanks collapse before the N is judged"},
      {"А   Б", "А  Б", "one pass: three blanks leave two"},
      {"ТЕСТ--", "ТЕСТ", "trailing hyphens go"},
      {"тест ---", "ТЕСТ ", "hyphens go after the blank pass"},
      {"  завод  ", "ЗАВОД", "trimmed"},
      // Cyrillic words: Latin look-alikes become Cyrillic.
      {"з\x61в\x6f\xd0\xb4", "ЗАВОД", "Latin a and o in a Cyrillic word"},
      {"ЗАО \"НОВАЯ ЛИ\x48ИЯ\"", "ЗАО 'НОВАЯ ЛИНИЯ'", "Latin H in ЛИНИЯ"},
      // Latin words: Cyrillic look-alikes become Latin.
      {"S\xd0\xbeny \xd0\x95lectronics", "SONY ELECTRONICS",
       "Cyrillic о and Е in Latin words"},
      // Undecided words keep what was typed.
      {"MOCKBA", "MOCKBA", "only look-alike letters"},
      {"Мо\x43\x4b\x42\x41", "МОCKBA", "Cyrillic М, о and Latin CKBA tie"},
      {"", "", "empty"},
  };
  // Both sides are decoded from UTF-8, so the escaped bytes in the table compare as the characters
  // they encode.
  for (const auto& c : cases)
    EXPECT_EQ(NormalizeName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
        << c.why;
}

TEST(NameNormalizer, LatinWordsComeOutAllLatin) {
  const QString out = NormalizeName(QString::fromUtf8("S\xd0\xbeny \xd0\x95lectronics"));
  // A code unit below 128 is ASCII, so a passing loop shows that no Cyrillic look-alike survived
  // in the Latin words.
  for (QChar ch : out) EXPECT_LT(ch.unicode(), 128) << out.toStdString();
}

TEST(NameNormalizer, CyrillicWordsComeOutAllCyrillic) {
  const QString out = NormalizeName(QString::fromUtf8("п\x6fчт\x61 р\x6f\x63сии"));
  EXPECT_EQ(out, QString::fromUtf8("ПОЧТА РОССИИ"));
  for (QChar ch : out) {
    if (ch != QLatin1Char(' ')) {
      // Blanks are skipped because they are ASCII; every other character must sit at or above
      // 0x400, where the Cyrillic block starts.
      EXPECT_GE(ch.unicode(), 0x400) << out.toStdString();
    }
  }
}

}  // namespace

/*
 * Checks Text's conversions between Unicode strings and the Cp866 and Cp1251 single-byte code
 * pages. A parameterised suite runs once per page. It requires every byte to decode to one
 * character and encode back unchanged, and it requires the Russian alphabet with the numero sign
 * to round-trip without any '?'. Plain tests pin single known bytes, the replacements used for
 * characters a page lacks, byte-to-byte recoding between the pages, Cyrillic case mapping and the
 * DOS-text heuristic.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

using Text::TCodePage;

class CodePageRoundTrip : public ::testing::TestWithParam<TCodePage> {};

TEST_P(CodePageRoundTrip, EveryByteSurvivesDecodeThenEncode) {
  QByteArray all;
  // Bytes 0 to 255 in order; char(b) wraps above 127, but QByteArray keeps the raw byte.
  for (int b = 0; b < 256; ++b) all.append(char(b));
  const QString s = Text::Decode(all, GetParam());
  // One UTF-16 unit per byte means the page maps every byte, the control range included; the
  // assert stops before a misaligned Encode comparison.
  ASSERT_EQ(s.size(), 256);
  EXPECT_EQ(Text::Encode(s, GetParam()), all);
}

TEST_P(CodePageRoundTrip, RussianAlphabetIsExact) {
  const QString abc = QString::fromUtf8("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя№");
  EXPECT_EQ(Text::Decode(Text::Encode(abc, GetParam()), GetParam()), abc);
  // '?' is what Encode writes for an unmappable character, as SubstitutionOfMissingCharacters
  // shows, so its absence proves every letter had its own byte.
  EXPECT_FALSE(Text::Encode(abc, GetParam()).contains('?'));
}

// Each TEST_P above runs once with Cp866 and once with Cp1251.
INSTANTIATE_TEST_SUITE_P(Both, CodePageRoundTrip, ::testing::Values(TCodePage::Cp866, TCodePage::Cp1251));

TEST(CodePages, KnownBytes) {
  EXPECT_EQ(Text::ToOem(QString::fromUtf8("А")), QByteArray("\x80"));
  EXPECT_EQ(Text::ToOem(QString::fromUtf8("я")), QByteArray("\xEF"));
  EXPECT_EQ(Text::ToOem(QString::fromUtf8("Ё")), QByteArray("\xF0"));
  EXPECT_EQ(Text::ToAnsi(QString::fromUtf8("А")), QByteArray("\xC0"));
  EXPECT_EQ(Text::ToAnsi(QString::fromUtf8("ё")), QByteArray("\xB8"));
  EXPECT_EQ(Text::ToAnsi(QString::fromUtf8("№")), QByteArray("\xB9"));
}

TEST(CodePages, SubstitutionOfMissingCharacters) {
  struct {
    const char* utf8;
    TCodePage cp;
    const char* expected;
  } cases[] = {
      {"«Рога»", TCodePage::Cp866, "\"\x90\xAE\xA3\xA0\""},
      {"«", TCodePage::Cp1251, "\xAB"},          // cp1251 holds it itself
      {"a—b–c", TCodePage::Cp866, "a-b-c"},
      {"‘x’", TCodePage::Cp866, "'x'"},
      {"€", TCodePage::Cp866, "?"},
      {"漢", TCodePage::Cp1251, "?"},
      {"┼", TCodePage::Cp1251, "?"},            // box drawing exists only in cp866
  };
  // Cp866 turns guillemets into ASCII double quotes, long and short dashes into '-', and curly
  // single quotes into apostrophes; a character with no near form in the target page becomes '?'.
  // Streaming c.utf8 names the failing case.
  for (const auto& c : cases)
    EXPECT_EQ(Text::Encode(QString::fromUtf8(c.utf8), c.cp), QByteArray(c.expected)) << c.utf8;
}

TEST(CodePages, ByteRecodingKeepsLength) {
  const QByteArray oem = Text::ToOem(QString::fromUtf8("Иванов Пётр ╬"));
  const QByteArray ansi = Text::OemToAnsi(oem);
  EXPECT_EQ(ansi.size(), oem.size());
  // The box character has no Cp1251 byte, so OemToAnsi writes '?' in its place while still
  // producing one byte per input byte.
  EXPECT_EQ(Text::FromAnsi(ansi), QString::fromUtf8("Иванов Пётр ?"));
  // Text that both pages hold gives the same bytes whether it is encoded directly or recoded from
  // the other page.
  EXPECT_EQ(Text::AnsiToOem(Text::ToAnsi(QString::fromUtf8("Иванов Пётр"))), Text::ToOem(QString::fromUtf8("Иванов Пётр")));
}

TEST(CodePages, CaseMapping) {
  // Ё and ё lie outside the contiguous А–я block in Unicode, so they are checked next to ordinary
  // Cyrillic and Latin letters.
  EXPECT_EQ(Text::Upper(QString::fromUtf8("ёлка Ёж abc яЯ")), QString::fromUtf8("ЁЛКА ЁЖ ABC ЯЯ"));
  EXPECT_EQ(Text::Lower(QString::fromUtf8("ЁЛКА ЁЖ ABC ЯЯ")), QString::fromUtf8("ёлка ёж abc яя"));
  EXPECT_EQ(Text::Upper(QString::fromUtf8("№1 ß")), QString::fromUtf8("№1 ß"));  // length kept
}

TEST(CodePages, DosTextDetection) {
  const QString sample = QString::fromUtf8("ИВАНОВ ПЕТР СЕРГЕЕВИЧ МОСКВА УЛИЦА ЛЕНИНА");
  EXPECT_TRUE(Text::LooksLikeDosText(Text::ToOem(sample)));
  // The same words encoded in Cp1251 must not pass, in upper case or in lower case.
  EXPECT_FALSE(Text::LooksLikeDosText(Text::ToAnsi(sample)));
  EXPECT_TRUE(Text::LooksLikeDosText(Text::ToOem(sample.toLower())));
  EXPECT_FALSE(Text::LooksLikeDosText(Text::ToAnsi(sample.toLower())));
  EXPECT_FALSE(Text::LooksLikeDosText(QByteArray("plain latin")));
  // Pseudo-graphics outweigh letters: DOS only when one box character dominates.
  EXPECT_TRUE(Text::LooksLikeDosText(QByteArray(10, char(0xB3)) + QByteArray(2, char(0xC4))));
  // Six different bytes, one of each, so no single box character dominates and the bytes are not
  // taken as DOS text.
  EXPECT_FALSE(Text::LooksLikeDosText(QByteArray("\xB0\xB1\xB2\xB3\xB4\xC0")));
}

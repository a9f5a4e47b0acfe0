/*
 * Tests TFullInfSet, a set of 128 bits stored as 32 hexadecimal characters, where each (mode,
 * year) pair maps to one bit position. The cases fix how positions are derived and where each bit
 * lies in the text. They also fix how short or damaged stored text is normalised, and that
 * positions outside 0..127 are refused without touching the text. The last test checks TFullInfSet
 * against TDataBox::CompletenessBit over many texts, modes and years, so that both readers agree.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "checks/full_inf_set.h"
#include "storage/data_box.h"

TEST(FullInfSet, Positions) {
  struct {
    int mode, year, position;
  } cases[] = {
      {1, 2002, 1},   {5, 2002, 5},   {5, 2003, 18},  {4, 1996, 4},   {4, 2001, 69},
      {7, 2008, 7},   {8, 2017, 125}, {1, 2011, 118}, {6, 2011, 123}, {12, 2011, 129},
      {0, 2002, 0},   {5, 2015, 174}, {7, 2007, -6},  {4, 1995, -9},
  };
  // The cases step 13 positions per year for one mode: mode 5 is 5 in 2002 and 18 in 2003, and
  // mode 4 is 4 in 1996 and 69 in 2001. Years before the start give negatives such as -6 and -9,
  // which Storable rejects just as it rejects 174.
  for (const auto& c : cases) {
    EXPECT_EQ(TFullInfSet::Position(c.mode, c.year), c.position) << c.mode << " " << c.year;
    EXPECT_EQ(TFullInfSet::Storable(c.position), c.position >= 0 && c.position < 128);
  }
}

TEST(FullInfSet, BitsLieInBytesOfTheHexText) {
  struct {
    int position;
    const char* text;
  } cases[] = {
      {0, "01000000000000000000000000000000"},
      {3, "08000000000000000000000000000000"},
      {7, "80000000000000000000000000000000"},
      {8, "00010000000000000000000000000000"},
      {18, "00000400000000000000000000000000"},
      {127, "00000000000000000000000000000080"},
  };
  // Bit p sits in byte p / 8 at bit p % 8, where byte i is the hex pair at characters 2i and 2i+1
  // and bit 0 is the lowest. Position 18 is byte 2, bit 2, value 04, so the text begins 000004.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    TFullInfSet s;
    EXPECT_TRUE(s.Set(c.position, true));
    EXPECT_EQ(s.Text(), QString::fromLatin1(c.text));
    // Reading the text back must set exactly that one bit, and clearing the bit must restore 32
    // zeros.
    const TFullInfSet back(s.Text());
    for (int p = 0; p < TFullInfSet::kBits; ++p) EXPECT_EQ(*back.Test(p), p == c.position) << p;
    EXPECT_TRUE(s.Set(c.position, false));
    EXPECT_EQ(s.Text(), QString(32, '0'));
  }
}

TEST(FullInfSet, ReadsWhatIsStored) {
  struct {
    const char* stored;
    const char* normalised;
  } cases[] = {
      {"", "00000000000000000000000000000000"},
      {"FF", "FF000000000000000000000000000000"},  // right-padded with "0"
      {"ab0c", "AB0C0000000000000000000000000000"},
      {"0123456789ABCDEF0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEF"},
      // Only the first 32 characters count.
      {"0123456789ABCDEF0123456789ABCDEFFF", "0123456789ABCDEF0123456789ABCDEF"},
      // A pair that is not hexadecimal reads as a byte 0.
      {"1 G2", "00000000000000000000000000000000"},
      {"1F2G33", "1F003300000000000000000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const TFullInfSet s{QString::fromLatin1(c.stored)};
    EXPECT_EQ(s.Text(), QString::fromLatin1(c.normalised));
  }
  // "05" is byte 0 holding bits 0 and 2.
  const TFullInfSet s(QStringLiteral("05"));
  EXPECT_EQ(s.Test(0), true);
  EXPECT_EQ(s.Test(1), false);
  EXPECT_EQ(s.Test(2), true);
}

TEST(FullInfSet, PositionsThatCannotBeStored) {
  const QString stored = QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
  for (int position : {128, 174, 1000, -1, -13}) {
    SCOPED_TRACE(position);
    TFullInfSet s(stored);
    EXPECT_FALSE(s.Set(position, false));
    EXPECT_FALSE(s.Set(position, true));
    EXPECT_EQ(s.Text(), stored);
    EXPECT_EQ(s.Test(position), std::nullopt);
  }
  // Mode 5 in 2015 lies beyond the field.
  TFullInfSet s;
  // Mode 5 in 2015 is position 174, so Set fails and the text stays all zeros.
  EXPECT_FALSE(s.Set(5, 2015, true));
  EXPECT_EQ(s.Test(5, 2015), std::nullopt);
  EXPECT_EQ(s.Text(), QString(32, '0'));
  // Neighbouring modes of one year do not disturb each other.
  EXPECT_TRUE(s.Set(5, 2005, true));
  EXPECT_TRUE(s.Set(6, 2005, true));
  EXPECT_TRUE(s.Set(5, 2005, false));
  EXPECT_EQ(s.Test(5, 2005), false);
  EXPECT_EQ(s.Test(6, 2005), true);
}

// The person list reads the marks through the data module; both readings
// must agree, a position that cannot be stored reading as not complete.
TEST(FullInfSet, ReadsAsThePersonListDoes) {
  const char* const texts[] = {"", "05", "ff", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "1F2G33", "0123456789abcdef",
                               "80808080808080808080808080808080FF", "zz11"};
  for (const char* t : texts) {
    const QString text = QString::fromLatin1(t);
    const TFullInfSet marks(text);
    // value_or(false) reads a position that cannot be stored as not complete, as the data module
    // does.
    for (int mode = 0; mode <= 12; ++mode)
      for (int year = 1995; year <= 2020; ++year)
        ASSERT_EQ(marks.Test(mode, year).value_or(false), TDataBox::CompletenessBit(text, mode, year))
            << t << " mode " << mode << " year " << year;
  }
}

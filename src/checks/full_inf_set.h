#pragma once
// The completeness marks of a person (PersInf.dbf FULLINFSET): 32
// hexadecimal digits read as 16 bytes, 128 bit positions. The mark of
// work mode m in reporting year y is bit (y - first year of m) * 13 + m,
// bit p being bit p % 8 of byte p / 8.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class TFullInfSet {
public:
  static constexpr int kDigits = 32;
  static constexpr int kBits = 128;
  static constexpr int kPositionsPerYear = 13;

  // From the stored text: its first 32 characters, right-padded with "0".
  // A pair of digits that is not hexadecimal reads as a byte 0.
  explicit TFullInfSet(const QString& text = QString());

  // The bit position of a mode's mark in a year; may lie outside 0..127.
  static int Position(int mode, int year);
  static bool Storable(int position) { return position >= 0 && position < kBits; }

  // The mark at a position; nullopt when the position cannot be stored,
  // since no answer was ever kept there.
  std::optional<bool> Test(int position) const;
  std::optional<bool> Test(int mode, int year) const { return Test(Position(mode, year)); }

  // Sets or clears a mark. A position that cannot be stored leaves the
  // marks as they are; the result says whether it could be stored.
  bool Set(int position, bool complete);
  bool Set(int mode, int year, bool complete) { return Set(Position(mode, year), complete); }

  // The marks as stored: 32 upper-case hexadecimal digits.
  QString Text() const;

private:
  std::array<std::uint8_t, kBits / 8> bytes_{};
};

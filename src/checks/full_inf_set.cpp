/*
 * Reads and rewrites FULLINFSET as 16 bytes. The constructor turns each pair of digits into one
 * byte, Position maps a mode and year to a bit, Test and Set act only inside 0..127, and Text
 * writes the bytes back. Lower-case digits are read, but they are written back in upper case.
 */
#include "checks/full_inf_set.h"

#include "codes/work_modes.h"

namespace {
// -1 for a character that is no hexadecimal digit.
int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}
}  // namespace

TFullInfSet::TFullInfSet(const QString& text) {
  // Example: the text "1F" becomes "1F" followed by 30 zeros, so byte 0 is 0x1F and every other
  // byte is 0.
  const QString digits = text.left(kDigits).leftJustified(kDigits, '0');
  for (int i = 0; i < kBits / 8; ++i) {
    const int hi = HexValue(digits[2 * i]);
    const int lo = HexValue(digits[2 * i + 1]);
    // A damaged byte holds no marks, as the person list reads it.
    bytes_[i] = hi < 0 || lo < 0 ? 0 : std::uint8_t(hi << 4 | lo);
  }
}

int TFullInfSet::Position(int mode, int year) {
  // Example: mode 2 one year after its first year gives 1*13+2 = 15, which is bit 7 of byte 1.
  return (year - Codes::FirstYear(mode)) * kPositionsPerYear + mode;
}

std::optional<bool> TFullInfSet::Test(int position) const {
  if (!Storable(position)) return std::nullopt;
  return (bytes_[position / 8] >> (position % 8) & 1) != 0;
}

bool TFullInfSet::Set(int position, bool complete) {
  if (!Storable(position)) return false;
  const std::uint8_t bit = std::uint8_t(1u << (position % 8));
  if (complete) bytes_[position / 8] |= bit;
  else bytes_[position / 8] &= std::uint8_t(~bit);
  return true;
}

QString TFullInfSet::Text() const {
  static const char hex[] = "0123456789ABCDEF";
  QString s;
  s.reserve(kDigits);
  // Byte 0 comes first and the high digit before the low one, the same order the constructor
  // reads.
  for (std::uint8_t b : bytes_) {
    s += QChar(hex[b >> 4]);
    s += QChar(hex[b & 15]);
  }
  return s;
}

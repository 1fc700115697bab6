/*
 * Converts between decimal text and 32-bit numbers in unsigned arithmetic, where too large a value
 * wraps modulo 2^32 instead of overflowing.
 */
#include "common/number_key.h"

#include "common/ascii.h"
#include "common/bit_length.h"

namespace qvx::internal {
int NumberKey::parse(const char* text, std::uint32_t& value, std::uint32_t& bitLength) const {
  const char* p = text;
  while (isSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  std::uint32_t number = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    number = number * 10u + static_cast<std::uint32_t>(*p - '0');
  }
  // Unsigned negation wraps: "-1" gives 4294967295 and so a bitLength of 32.
  if (negative) number = 0u - number;
  value = number;
  bitLength = bitLengthOf(number);
  return 1;
}

int NumberKey::format(std::uint32_t value, std::uint32_t width, char* out) const {
  // Shifting by 32 would be undefined, so full widths skip the mask.
  if (width < 32) value &= (std::uint32_t{1} << width) - 1u;
  char digits[10];
  int count = 0;
  const bool negative = (value & 0x80000000u) != 0;
  // The magnitude of a negative 32-bit number is its two's complement.
  std::uint32_t magnitude = negative ? 0u - value : value;
  // Runs at least once, so 0 still yields a digit. Digits arrive lowest first and are reversed
  // below.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  char* p = out;
  if (negative) *p++ = '-';
  while (count > 0) *p++ = digits[--count];
  *p = '\0';
  return 1;
}

}  // namespace qvx::internal

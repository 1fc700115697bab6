// NumberKey: decimal text to a 32-bit number and back.
//
// Parsing never fails and is defined for any text: digits are accumulated
// modulo 2^32 without an overflow check. The object holds no data.
#ifndef QVX_COMMON_NUMBER_KEY_H
#define QVX_COMMON_NUMBER_KEY_H

#include <cstdint>

namespace qvx::internal {

// Format's buffer: a sign, ten digits and the terminator.
inline constexpr std::uint32_t kNumberTextSize = 12;

class NumberKey {
 public:
  // The decimal number at the start of text, read as a text-to-long
  // conversion reads it: white space (space, \t \n \v \f \r) skipped, an
  // optional sign, then digits up to the first non-digit. No digits give 0.
  // The value is taken modulo 2^32 and negated (modulo 2^32) after a minus
  // sign. bitLength gets the number of significant bits of the value as an
  // unsigned number, 1 for 0. Returns 1. REQUIRES: text is zero-terminated.
  int parse(const char* text, std::uint32_t& value, std::uint32_t& bitLength) const;

  // The low width bits of value (all of them when width >= 32), written in
  // decimal as a signed 32-bit number and zero-terminated. Returns 1.
  // REQUIRES: out holds kNumberTextSize bytes.
  int format(std::uint32_t value, std::uint32_t width, char* out) const;
};

}  // namespace qvx::internal

#endif  // QVX_COMMON_NUMBER_KEY_H

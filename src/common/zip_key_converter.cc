/*
 * Reads and writes ZIP numbers through NumberKey, restoring the leading zeros that a number loses:
 * 501 becomes "00501".
 */
#include "common/zip_key_converter.h"

#include <cstring>

#include "common/number_key.h"

namespace qvx::internal {

int ZipKeyConverter::parse(const char* text, std::uint32_t& zip) const {
  std::uint32_t bitLength = 0;
  NumberKey().parse(text, zip, bitLength);
  return 1;
}

int ZipKeyConverter::format(const std::uint32_t* zip, char* out) const {
  char digits[kNumberTextSize];
  NumberKey().format(*zip, 32, digits);
  const std::size_t length = std::strlen(digits);
  // Refusing longer texts first keeps out untouched and the unsigned subtraction below from
  // wrapping.
  if (length > 5) return 0;
  const std::size_t padding = 5 - length;
  std::memset(out, '0', padding);
  std::memcpy(out + padding, digits, length + 1);
  return 1;
}

}  // namespace qvx::internal

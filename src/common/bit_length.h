// The number of binary digits of a value, the one width rule of the stored
// bit fields and of the numbers the domain keys parse.
#ifndef QVX_COMMON_BIT_LENGTH_H
#define QVX_COMMON_BIT_LENGTH_H

#include <bit>
#include <cstdint>

namespace qvx::internal {

// Binary digits of value; 1 for 0 (1 -> 1, 255 -> 8, 256 -> 9).
constexpr std::uint32_t bitLengthOf(std::uint32_t value) noexcept {
  return static_cast<std::uint32_t>(std::bit_width(value | 1u));
}

}  // namespace qvx::internal

#endif  // QVX_COMMON_BIT_LENGTH_H

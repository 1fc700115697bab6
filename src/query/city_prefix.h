// CityPrefix: the leading bits that every stored key of one city shares,
// whatever its state (NameCodec::compressCityPrefix gives them).
//
// Bits are numbered LSB first within each byte, as the coded keys store
// them. When the prefix is shorter than 8 bits, the first byte of a stored
// key also holds bits of the state's codes, so the keys of one city can lie
// in several city key directory buckets: every bucket whose number agrees
// with the prefix in its known low bits.
#ifndef QVX_QUERY_CITY_PREFIX_H
#define QVX_QUERY_CITY_PREFIX_H

#include <cstdint>
#include <cstring>

#include "codec/name_codec.h"

namespace qvx::internal {

struct CityPrefix {
  std::uint8_t bits[kCodedKeySize] = {};
  // Number of valid leading bits. Invariant: at most 8 * kCodedKeySize.
  std::uint32_t bitCount = 0;

  // Whether the 22-byte key begins with the prefix's bits.
  bool matches(const std::uint8_t* key) const {
    const std::uint32_t whole = bitCount / 8;
    if (std::memcmp(key, bits, whole) != 0) return false;
    const std::uint32_t rest = bitCount % 8;
    if (rest == 0) return true;
    return ((key[whole] ^ bits[whole]) & ((1u << rest) - 1)) == 0;
  }
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_CITY_PREFIX_H

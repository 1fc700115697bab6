// Little-endian integer coding. This is the only place where integers become
// bytes and bytes become integers; every other file calls these helpers.
// Values are built from shifts, never from casts of packed structs, so the
// helpers work on any host byte order and at any alignment.
#ifndef QVX_STORAGE_CODING_H
#define QVX_STORAGE_CODING_H

#include <cstdint>

namespace qvx::internal {

inline void encodeFixed16(std::uint8_t* dst, std::uint16_t value) {
  dst[0] = static_cast<std::uint8_t>(value);
  dst[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void encodeFixed32(std::uint8_t* dst, std::uint32_t value) {
  dst[0] = static_cast<std::uint8_t>(value);
  dst[1] = static_cast<std::uint8_t>(value >> 8);
  dst[2] = static_cast<std::uint8_t>(value >> 16);
  dst[3] = static_cast<std::uint8_t>(value >> 24);
}

inline std::uint16_t decodeFixed16(const std::uint8_t* src) {
  return static_cast<std::uint16_t>(src[0] | (src[1] << 8));
}

inline std::uint32_t decodeFixed32(const std::uint8_t* src) {
  return static_cast<std::uint32_t>(src[0]) | (static_cast<std::uint32_t>(src[1]) << 8) |
         (static_cast<std::uint32_t>(src[2]) << 16) | (static_cast<std::uint32_t>(src[3]) << 24);
}

// A little-endian number of 1 to 4 bytes.
inline std::uint32_t decodeFixedN(const std::uint8_t* src, unsigned bytes) {
  std::uint32_t value = 0;
  for (unsigned i = 0; i < bytes && i < 4; ++i)
    value |= static_cast<std::uint32_t>(src[i]) << (8 * i);
  return value;
}

}  // namespace qvx::internal

#endif  // QVX_STORAGE_CODING_H

// Little-endian coding of the companion file's integers. In host/geo this is
// the only place where integers become bytes and bytes become integers; the
// writer and the reader both call these helpers. Values are built from
// shifts, never from casts of packed structs, so they work at any alignment
// and on any host byte order.
#ifndef QVX_HOST_GEO_GEO_CODING_H
#define QVX_HOST_GEO_GEO_CODING_H

#include <cstdint>
#include <string>

namespace qvxhost::geo {

inline void putFixed16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

inline void putFixed32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

inline void putFixed64(std::string& out, std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Overwrites 4 bytes at pos. REQUIRES: pos + 4 <= out.size().
inline void setFixed32(std::string& out, std::size_t pos, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[pos + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::uint16_t getFixed16(const std::uint8_t* src) {
  return static_cast<std::uint16_t>(src[0] | (src[1] << 8));
}

inline std::uint32_t getFixed32(const std::uint8_t* src) {
  return static_cast<std::uint32_t>(src[0]) | (static_cast<std::uint32_t>(src[1]) << 8) |
         (static_cast<std::uint32_t>(src[2]) << 16) | (static_cast<std::uint32_t>(src[3]) << 24);
}

inline std::uint64_t getFixed64(const std::uint8_t* src) {
  return static_cast<std::uint64_t>(getFixed32(src)) |
         (static_cast<std::uint64_t>(getFixed32(src + 4)) << 32);
}

}  // namespace qvxhost::geo

#endif  // QVX_HOST_GEO_GEO_CODING_H

// BitSet: an array of bits over a ByteBuffer. Bit b is bit (b mod 8) of byte
// (b div 8), bit 0 being the least significant bit of a byte. One user at a
// time.
#ifndef QVX_STORAGE_BIT_SET_H
#define QVX_STORAGE_BIT_SET_H

#include <cstdint>

#include "storage/byte_buffer.h"

namespace qvx::internal {

class BitSet {
 public:
  BitSet() = default;
  BitSet(const BitSet&) = delete;
  BitSet& operator=(const BitSet&) = delete;

  // clear, then room for bitCount bits: bitCount div 8 + 1 bytes (one more
  // than needed when bitCount is a multiple of 8; 0 bits get 1 byte), all 0.
  // Raises std::bad_alloc; the set is then empty (byteCount 0).
  void allocate(std::uint32_t bitCount);
  void clear() noexcept;

  // Nonzero (the bit's mask within its byte, 1 to 128) when bit is set, else
  // 0. A bit outside the allocated bytes reads as 0 (an empty set, after a
  // failed allocation, reads all 0).
  std::uint32_t get(std::uint32_t bit) const {
    const std::uint32_t byte = bit >> 3;
    if (byte >= byteCount_) return 0;
    return bytes_.data()[byte] & (1u << (bit & 7u));
  }
  // Sets bit when value is nonzero, clears it otherwise; the other bits of
  // its byte stay. A bit outside the allocated bytes is ignored.
  void set(std::uint32_t bit, std::uint32_t value) {
    const std::uint32_t byte = bit >> 3;
    if (byte >= byteCount_) return;
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << (bit & 7u));
    std::uint8_t& target = bytes_.data()[byte];
    target = static_cast<std::uint8_t>(value != 0 ? (target | mask) : (target & ~mask));
  }

  std::uint32_t byteCount() const { return byteCount_; }
  // The bytes holding the bits; valid until the next allocate or clear.
  const std::uint8_t* bytes() const { return bytes_.data(); }

 private:
  ByteBuffer bytes_;
  std::uint32_t byteCount_ = 0;  // bytes allocated for bits; 0 while empty
};

}  // namespace qvx::internal

#endif  // QVX_STORAGE_BIT_SET_H

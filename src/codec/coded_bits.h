// CodedBits: reads the bits of coded bytes held in memory, least significant
// bit of each byte first (the bit order of bit_stream.h), and never past the
// bytes it was given: a read that needs a missing bit fails instead.
//
// It copies the bytes into its own zero-padded array, so a peek of up to 32
// bits is one 64-bit load whatever the position. One user at a time.
#ifndef QVX_CODEC_CODED_BITS_H
#define QVX_CODEC_CODED_BITS_H

#include <cassert>
#include <cstdint>
#include <cstring>

#include "storage/coding.h"

namespace qvx::internal {

class CodedBits {
 public:
  // The most bytes a reader holds: a text codec's whole work buffer.
  static constexpr std::uint32_t kMaxBytes = 256;

  // REQUIRES: byteCount <= kMaxBytes.
  CodedBits(const std::uint8_t* bytes, std::uint32_t byteCount) : limit_(8 * byteCount) {
    assert(byteCount <= kMaxBytes);
    if (byteCount > 0) std::memcpy(bytes_, bytes, byteCount);
    std::memset(bytes_ + byteCount, 0, kPadding);
  }
  CodedBits(const CodedBits&) = delete;
  CodedBits& operator=(const CodedBits&) = delete;

  // Bits not read yet.
  std::uint32_t remaining() const { return limit_ - position_; }
  std::uint32_t position() const { return position_; }

  // The next count bits (count <= 32) as a number, the next bit in bit 0;
  // bits past the end read as 0. Consumes nothing.
  std::uint32_t peek(std::uint32_t count) const {
    assert(count <= 32);
    const std::uint32_t byte = position_ >> 3;
    const std::uint64_t window =
        static_cast<std::uint64_t>(decodeFixed32(bytes_ + byte)) |
        (static_cast<std::uint64_t>(decodeFixed32(bytes_ + byte + 4)) << 32);
    const std::uint64_t mask = (std::uint64_t{1} << count) - 1;
    return static_cast<std::uint32_t>((window >> (position_ & 7u)) & mask);
  }
  // Consumes count bits. REQUIRES: count <= remaining().
  void skip(std::uint32_t count) {
    assert(count <= remaining());
    position_ += count;
  }
  // The next bit (0 or 1), or -1 when none is left.
  int readBit() {
    if (position_ == limit_) return -1;
    const int bit = (bytes_[position_ >> 3] >> (position_ & 7u)) & 1;
    ++position_;
    return bit;
  }

 private:
  // A peek at the last bit loads 8 bytes from that bit's byte on.
  static constexpr std::uint32_t kPadding = 8;

  std::uint8_t bytes_[kMaxBytes + kPadding];
  const std::uint32_t limit_;  // bits given
  std::uint32_t position_ = 0;
};

}  // namespace qvx::internal

#endif  // QVX_CODEC_CODED_BITS_H

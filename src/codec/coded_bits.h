// CodedBits: reads the bits of coded bytes held in memory, least significant
// bit of each byte first (the bit order of bit_stream.h), and never past the
// bytes it was given: a read that needs a missing bit fails instead.
//
// It copies the bytes into its own zero-padded array, so a peek of up to 32
// bits is one 64-bit load whatever the position. Reads take the position as
// an argument, so that a reader can keep it in a local variable; position()
// and seek() hold it between readers. One user at a time.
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

  // The read position: bits read so far.
  std::uint32_t position() const { return position_; }
  // Bits given.
  std::uint32_t limit() const { return limit_; }

  // count bits (count <= 32) from position on as a number, the bit at
  // position in bit 0; bits past the end read as 0.
  // REQUIRES: position <= limit().
  std::uint32_t peekAt(std::uint32_t position, std::uint32_t count) const {
    assert(count <= 32 && position <= limit_);
    const std::uint32_t byte = position >> 3;
    const std::uint64_t window =
        static_cast<std::uint64_t>(decodeFixed32(bytes_ + byte)) |
        (static_cast<std::uint64_t>(decodeFixed32(bytes_ + byte + 4)) << 32);
    const std::uint64_t mask = (std::uint64_t{1} << count) - 1;
    return static_cast<std::uint32_t>((window >> (position & 7u)) & mask);
  }
  // The bit at position (0 or 1), or -1 at the end.
  // REQUIRES: position <= limit().
  int bitAt(std::uint32_t position) const {
    assert(position <= limit_);
    if (position == limit_) return -1;
    return (bytes_[position >> 3] >> (position & 7u)) & 1;
  }
  // Moves to position. REQUIRES: position <= limit().
  void seek(std::uint32_t position) {
    assert(position <= limit_);
    position_ = position;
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

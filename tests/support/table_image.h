// Small stored tables written by hand, for the tests of the run-time tables
// (read them through support/vector_stream.h, which counts its reads).
#ifndef QVX_TESTS_SUPPORT_TABLE_IMAGE_H
#define QVX_TESTS_SUPPORT_TABLE_IMAGE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "storage/coding.h"

namespace qvx::internal::testing {

// A file image grown record by record.
class TableImage {
 public:
  std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
  void u8(std::uint8_t v) { raw(&v, 1); }
  void u16(std::uint16_t v) {
    std::uint8_t b[2];
    encodeFixed16(b, v);
    raw(b, 2);
  }
  void u32(std::uint32_t v) {
    std::uint8_t b[4];
    encodeFixed32(b, v);
    raw(b, 4);
  }
  // Every append grows the image first and then copies into it: g++ 12 at
  // -O3 misreads a vector's insert or push_back after a growth by insert as
  // a write past the new buffer (stringop-overflow, array-bounds).
  void raw(const void* data, std::size_t n) {
    if (n == 0) return;
    const std::size_t at = bytes_.size();
    bytes_.resize(at + n);
    std::memcpy(bytes_.data() + at, data, n);
  }
  void fill(std::size_t n, std::uint8_t v) {
    std::uint8_t chunk[64];
    std::memset(chunk, v, sizeof chunk);
    for (; n > sizeof chunk; n -= sizeof chunk) raw(chunk, sizeof chunk);
    raw(chunk, n);
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A 22-byte key whose first bytes are given and the rest zero.
inline std::vector<std::uint8_t> key22(std::initializer_list<std::uint8_t> lead) {
  std::vector<std::uint8_t> key(22, 0);
  std::size_t i = 0;
  for (std::uint8_t b : lead) key[i++] = b;
  return key;
}

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_SUPPORT_TABLE_IMAGE_H

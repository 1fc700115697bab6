// Small stored tables written by hand, and a stream that counts its reads,
// for the tests of the run-time tables.
#ifndef QVX_TESTS_QUERY_TABLE_IMAGE_H
#define QVX_TESTS_QUERY_TABLE_IMAGE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "storage/coding.h"
#include "storage/memory_stream.h"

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

// A read-only stream over an image that counts read calls and bytes read.
class CountingStream final : public Stream {
 public:
  explicit CountingStream(std::vector<std::uint8_t> bytes) : inner_(std::move(bytes)) {}
  void flush() override { inner_.flush(); }
  void close() override { inner_.close(); }
  void abort() noexcept override { inner_.abort(); }
  std::uint32_t seekRelative(std::int32_t d) override { return inner_.seekRelative(d); }
  void write(const void* data, std::uint32_t count) override { inner_.write(data, count); }
  std::uint32_t read(void* buffer, std::uint32_t count) override {
    ++reads;
    const std::uint32_t got = inner_.read(buffer, count);
    bytesRead += got;
    return got;
  }
  std::uint32_t seekAbsolute(std::uint32_t p) override { return inner_.seekAbsolute(p); }
  std::uint32_t tell() override { return inner_.tell(); }

  std::uint32_t reads = 0;
  std::uint64_t bytesRead = 0;

 private:
  MemoryStream inner_;
};

// A 22-byte key whose first bytes are given and the rest zero.
inline std::vector<std::uint8_t> key22(std::initializer_list<std::uint8_t> lead) {
  std::vector<std::uint8_t> key(22, 0);
  std::size_t i = 0;
  for (std::uint8_t b : lead) key[i++] = b;
  return key;
}

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_QUERY_TABLE_IMAGE_H

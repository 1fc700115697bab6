// VectorStream: the in-memory Stream of the tests, read and written like a
// file: reads stop at the end, writes past the end extend the bytes (a gap
// reads as zero bytes), a seek past the end is allowed and a seek before the
// start is a FileError. It counts the calls that tests check buffering and
// reading by.
#ifndef QVX_TESTS_SUPPORT_VECTOR_STREAM_H
#define QVX_TESTS_SUPPORT_VECTOR_STREAM_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "storage/coding.h"
#include "storage/stream.h"

namespace qvx::internal::testing {

class VectorStream : public Stream {
 public:
  VectorStream() = default;
  explicit VectorStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  void flush() override { ++flushes; }
  void close() override { ++closes; }
  void abort() noexcept override { ++aborts; }

  std::uint32_t seekRelative(std::int32_t distance) override {
    const std::int64_t target = static_cast<std::int64_t>(position_) + distance;
    if (target < 0) throw FileError();
    position_ = static_cast<std::uint32_t>(target);
    return position_;
  }
  void write(const void* data, std::uint32_t count) override {
    ++writes;
    if (bytes_.size() < static_cast<std::size_t>(position_) + count) {
      bytes_.resize(static_cast<std::size_t>(position_) + count, 0);
    }
    if (count > 0) std::memcpy(bytes_.data() + position_, data, count);
    position_ += count;
  }
  std::uint32_t read(void* buffer, std::uint32_t count) override {
    ++reads;
    if (position_ >= bytes_.size()) return 0;
    const auto n =
        static_cast<std::uint32_t>(std::min<std::size_t>(count, bytes_.size() - position_));
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    bytesRead += n;
    return n;
  }
  std::uint32_t seekAbsolute(std::uint32_t position) override {
    position_ = position;
    return position_;
  }
  std::uint32_t tell() override { return position_; }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

  int flushes = 0;
  int closes = 0;
  int aborts = 0;
  int writes = 0;
  int reads = 0;
  std::uint64_t bytesRead = 0;

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t position_ = 0;
};

// The bytes of words stored least significant byte first.
inline std::vector<std::uint8_t> storedWords(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> bytes(words.size() * 4);
  for (std::size_t i = 0; i < words.size(); ++i) encodeFixed32(bytes.data() + 4 * i, words[i]);
  return bytes;
}

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_SUPPORT_VECTOR_STREAM_H

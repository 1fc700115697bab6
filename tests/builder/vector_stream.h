// VectorStream: a read-write Stream over a growable byte vector, for tests
// that look at what the builder writes without touching the disk.
#ifndef QVX_TESTS_BUILDER_VECTOR_STREAM_H
#define QVX_TESTS_BUILDER_VECTOR_STREAM_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "storage/stream.h"

namespace qvx::internal::testing {

// Reads and writes share one position over one byte vector, so reading back what was just written
// takes a seek first; seeks may pass the end, since the vector grows in write.
class VectorStream : public Stream {
 public:
  void flush() override {}
  void close() override {}
  void abort() noexcept override {}
  std::uint32_t seekRelative(std::int32_t distance) override {
    // Summed signed in 64 bits, so a negative distance moves back: 10 and -4 give 6.
    position_ = static_cast<std::uint32_t>(static_cast<std::int64_t>(position_) + distance);
    return position_;
  }
  void write(const void* data, std::uint32_t count) override {
    // Grows only when the write ends past the current size: 4 bytes at 8 turn 10 into 12. Any gap
    // left by a seek fills with zeros.
    if (bytes.size() < position_ + std::size_t{count}) bytes.resize(position_ + std::size_t{count});
    if (count > 0) std::memcpy(bytes.data() + position_, data, count);
    position_ += count;
    ++writes;
  }
  std::uint32_t read(void* buffer, std::uint32_t count) override {
    // Must precede the unsigned subtraction, which would wrap for a position past the end.
    if (position_ >= bytes.size()) return 0;
    const std::uint32_t available = static_cast<std::uint32_t>(bytes.size() - position_);
    const std::uint32_t n = count < available ? count : available;
    std::memcpy(buffer, bytes.data() + position_, n);
    position_ += n;
    return n;
  }
  std::uint32_t seekAbsolute(std::uint32_t position) override { return position_ = position; }
  std::uint32_t tell() override { return position_; }

  std::vector<std::uint8_t> bytes;
  // Counts calls, including those of zero bytes.
  int writes = 0;

 private:
  std::uint32_t position_ = 0;
};

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_BUILDER_VECTOR_STREAM_H

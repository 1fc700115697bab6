// A StreamOpener over bytes held in memory: every path opens for reading as
// a MemoryStream of those bytes, which reads, seeks and ends exactly as a
// file of the same bytes would. A converter built on it reads an index with
// no file, no descriptor and no system call per read.
//
// Writing is refused: openForWriting and replace raise FileError, remove does
// nothing. One thread at a time.
#ifndef QVX_TESTS_FUZZ_MEMORY_OPENER_H
#define QVX_TESTS_FUZZ_MEMORY_OPENER_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "storage/stream.h"
#include "storage/stream_opener.h"

namespace qvx::fuzz {

class MemoryOpener : public internal::StreamOpener {
 public:
  // The bytes that later opens read, in place: no open copies them.
  // REQUIRES: they stay valid and unchanged while a stream opened on them
  // is in use.
  void assign(const std::uint8_t* data, std::size_t size) {
    data_ = data;
    size_ = size;
  }

  std::unique_ptr<internal::Stream> openForReading(const char* path) override;
  std::unique_ptr<internal::Stream> openForWriting(const char* path) override;
  void replace(const char* from, const char* to) override;
  void remove(const char*) noexcept override {}

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace qvx::fuzz

#endif  // QVX_TESTS_FUZZ_MEMORY_OPENER_H

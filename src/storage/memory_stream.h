// MemoryStream: a read-only Stream over a byte image it owns or borrows.
//
// It reads, seeks and tells exactly as a read-mode FileStream over a file
// holding the same bytes: a read that crosses the end returns the bytes up to
// it (0 at or past the end), a seek past the end succeeds, a seek before the
// start is a FileError, and every operation after close or abort is a
// FileError. write always raises FileError. Serves callers that read a whole
// file once and then look up many times, and tests that build files in memory.
//
// One caller at a time.
#ifndef QVX_STORAGE_MEMORY_STREAM_H
#define QVX_STORAGE_MEMORY_STREAM_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/stream.h"

namespace qvx::internal {

class MemoryStream : public Stream {
 public:
  // Opens a stream over bytes, at position 0.
  // REQUIRES: bytes.size() < 2^32 - 1 (the positions a Stream can name).
  explicit MemoryStream(std::vector<std::uint8_t> bytes);
  // Opens a stream over size bytes at data without copying them.
  // REQUIRES: they stay valid and unchanged for the life of the stream;
  // size < 2^32 - 1.
  MemoryStream(const std::uint8_t* data, std::size_t size);
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  // The whole file at path, read into a new open stream. Raises FileError when
  // the file cannot be opened or read (the cause as for FileStream::open), and
  // FormatError when it is too large for 32-bit positions.
  static std::unique_ptr<MemoryStream> loadFile(const char* path);

  // The image. Valid for the life of the stream, close included.
  const std::uint8_t* data() const { return data_; }
  std::uint32_t size() const { return size_; }

  void flush() override;  // nothing to commit: does nothing
  void close() override;
  void abort() noexcept override;
  std::uint32_t seekRelative(std::int32_t distance) override;
  void write(const void* data, std::uint32_t count) override;
  std::uint32_t read(void* buffer, std::uint32_t count) override;
  std::uint32_t seekAbsolute(std::uint32_t position) override;
  std::uint32_t tell() override;

 private:
  void requireOpen() const;

  std::vector<std::uint8_t> bytes_;  // the image when owned, else empty
  const std::uint8_t* data_;         // the image
  std::uint32_t size_;
  std::uint32_t position_ = 0;  // may lie past the end
  bool open_ = true;
};

}  // namespace qvx::internal

#endif  // QVX_STORAGE_MEMORY_STREAM_H

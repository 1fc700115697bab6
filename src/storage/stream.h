// Byte streams.
//
// Closable holds the finishing operations shared by every storage layer
// (Stream, WordBuffer, BitStream). An owner finishes a chain with flush (if it
// wrote), then close of each layer from the top down, and abort if anything
// failed; abort never fails. No layer owns the layer below it.
//
// Stream: positioned reads and writes of bytes. Positions and counts are
// unsigned 32-bit; relative seek distances are signed 32-bit.
#ifndef QVX_STORAGE_STREAM_H
#define QVX_STORAGE_STREAM_H

#include <cstdint>

namespace qvx::internal {

class Closable {
 public:
  virtual ~Closable() = default;
  // Commits what was written so far. Raises FileError.
  virtual void flush() = 0;
  // Finishes the layer. Raises FileError; the layer counts as closed anyway.
  virtual void close() = 0;
  // Closes without reporting anything. Never fails.
  virtual void abort() noexcept = 0;
};

class Stream : public Closable {
 public:
  // Moves by distance from the current position; returns the new position.
  // Raises FileError when the platform refuses (before the start, say) and
  // FormatError when the stream lands elsewhere than asked.
  virtual std::uint32_t seekRelative(std::int32_t distance) = 0;
  // Writes count bytes at the current position. A short write is a FileError.
  virtual void write(const void* data, std::uint32_t count) = 0;
  // Reads up to count bytes; returns how many were read (0 at or past the
  // end). A short count is not an error: callers compare it with count.
  virtual std::uint32_t read(void* buffer, std::uint32_t count) = 0;
  // Moves to position; returns it. Raises FormatError when it lands elsewhere.
  virtual std::uint32_t seekAbsolute(std::uint32_t position) = 0;
  virtual std::uint32_t tell() = 0;
};

}  // namespace qvx::internal

#endif  // QVX_STORAGE_STREAM_H

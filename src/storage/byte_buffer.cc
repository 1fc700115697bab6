#include "storage/byte_buffer.h"

#include <new>

#include "common/failure.h"

namespace qvx::internal {

std::uint8_t* ByteBuffer::allocate(std::uint32_t size) {
  std::uint8_t* bytes = tryAllocate(size);
  if (bytes == nullptr && size > 0) throw MemoryError();
  return bytes;
}

std::uint8_t* ByteBuffer::tryAllocate(std::uint32_t size) noexcept {
  clear();
  if (size == 0) return nullptr;
  // Zeroed: whatever reads a byte before it is written reads the same 0 on
  // every run.
  data_.reset(new (std::nothrow) std::uint8_t[size]());
  if (!data_) return nullptr;
  size_ = size;
  return data_.get();
}

void ByteBuffer::clear() noexcept {
  data_.reset();
  size_ = 0;
}

}  // namespace qvx::internal

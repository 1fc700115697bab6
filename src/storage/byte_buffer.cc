#include "storage/byte_buffer.h"

namespace qvx::internal {

std::uint8_t* ByteBuffer::allocate(std::uint32_t size) {
  clear();
  if (size == 0) return nullptr;
  // Zeroed: whatever reads a byte before it is written reads the same 0 on
  // every run.
  data_.reset(new std::uint8_t[size]());
  size_ = size;
  return data_.get();
}

void ByteBuffer::clear() noexcept {
  data_.reset();
  size_ = 0;
}

}  // namespace qvx::internal

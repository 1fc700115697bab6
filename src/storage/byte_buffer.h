// ByteBuffer: an owned array of bytes. One user at a time.
#ifndef QVX_STORAGE_BYTE_BUFFER_H
#define QVX_STORAGE_BYTE_BUFFER_H

#include <cstdint>
#include <memory>

namespace qvx::internal {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer() = default;

  // Frees the old bytes and allocates size bytes, all 0 (none for 0); returns
  // the new array (null for 0). Raises std::bad_alloc; the buffer is then
  // empty.
  std::uint8_t* allocate(std::uint32_t size);
  // Frees the bytes: data null, size 0.
  void clear() noexcept;

  // Valid until the next allocate or clear.
  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::uint32_t size() const { return size_; }

 private:
  std::unique_ptr<std::uint8_t[]> data_;  // null while size_ is 0
  std::uint32_t size_ = 0;
};

}  // namespace qvx::internal

#endif  // QVX_STORAGE_BYTE_BUFFER_H

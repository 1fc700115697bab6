// UintList: a read-only list of unsigned 32-bit values (slots: destroy,
// count, get). UintArray: the growable implementation, which also tracks a
// width: a high-water mark of the bit counts of the values stored.
//
// The bit count of v is 1 for 0, else the position of its highest set bit
// plus 1 (1 -> 1, 255 -> 8, 256 -> 9). clear sets width to 0 and fill
// recomputes it; set and add only raise it; nothing else lowers it. One user
// at a time.
#ifndef QVX_STORAGE_UINT_ARRAY_H
#define QVX_STORAGE_UINT_ARRAY_H

#include <algorithm>
#include <cstdint>
#include <memory>

#include "common/bit_length.h"

namespace qvx::internal {

class UintList {
 public:
  virtual ~UintList() = default;
  virtual std::uint32_t count() const = 0;
  // REQUIRES: index < count().
  virtual std::uint32_t get(std::uint32_t index) const = 0;
};

// Indices are not checked by get; set and add grow the array instead.
// Every operation that allocates raises MemoryError when memory runs out.
class UintArray : public UintList {
 public:
  UintArray() = default;
  UintArray(const UintArray&) = delete;
  UintArray& operator=(const UintArray&) = delete;
  ~UintArray() override = default;

  std::uint32_t count() const override { return count_; }
  std::uint32_t get(std::uint32_t index) const override { return data_[index]; }

  // Frees the values; count 0, width 0.
  void clear() noexcept;
  // n values of 0 (none for n = 0); with keep, the first min(count, n) old
  // values are copied over. width is unchanged. A failed allocation leaves
  // the array with no values (count 0) before MemoryError is raised.
  void resize(std::uint32_t n, bool keep);
  // Stores value at index, first growing to index + 1 values (keeping them)
  // when index >= count; width rises to value's bit count.
  void set(std::uint32_t index, std::uint32_t value);
  // Every value becomes value. width = 0 for value 0 or an empty array, else
  // value's bit count.
  void fill(std::uint32_t value);
  // Adds delta (mod 2^32) to value index, first setting it to 0 when index >=
  // count; width rises to the new value's bit count. Returns the new value.
  std::uint32_t add(std::uint32_t index, std::uint32_t delta) {
    if (index >= count_) set(index, 0);
    const std::uint32_t value = data_[index] + delta;
    data_[index] = value;
    width_ = std::max(width_, bitLengthOf(value));
    return value;
  }
  // resize to other's count without keeping, then set each value from other.
  // width is not cleared first. Assigning an array to itself does nothing.
  void assign(const UintList& other);

  std::uint32_t width() const { return width_; }
  // The values; valid until the next resize, set or add that grows, or clear.
  const std::uint32_t* data() const { return data_.get(); }

 private:
  std::unique_ptr<std::uint32_t[]> data_;  // null while count_ is 0
  std::uint32_t count_ = 0;
  std::uint32_t width_ = 0;  // high-water mark of bitLengthOf over stored values
};

}  // namespace qvx::internal

#endif  // QVX_STORAGE_UINT_ARRAY_H

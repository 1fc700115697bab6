/*
 * Keeps a growable array of 32-bit values whose storage is always exactly count_ long. Growth goes
 * through resize, which builds a new zeroed block and swaps it in, so pointers from data() go
 * stale. The width only follows values that pass through set, add or fill.
 */
#include "storage/uint_array.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "common/failure.h"

namespace qvx::internal {

void UintArray::clear() noexcept {
  data_.reset();
  count_ = 0;
  width_ = 0;
}

void UintArray::resize(std::uint32_t n, bool keep) {
  std::unique_ptr<std::uint32_t[]> grown;
  if (n > 0) {
    try {
      grown.reset(new std::uint32_t[n]());
    } catch (const std::bad_alloc&) {
      // The header promises an empty array after a failure.
      data_.reset();
      count_ = 0;
      throw;
    }
    if (keep && count_ > 0) {
      // The smaller count bounds the copy both when growing and when shrinking.
      std::memcpy(grown.get(), data_.get(), static_cast<std::size_t>(std::min(count_, n)) * 4);
    }
  }
  data_ = std::move(grown);
  count_ = n;
}

void UintArray::set(std::uint32_t index, std::uint32_t value) {
  if (index >= count_) {
    // 2^32 values cannot be counted in 32 bits.
    if (index == std::numeric_limits<std::uint32_t>::max()) throw MemoryError();
    // For example, set(4, 255) on 2 values leaves 5, with 0 at indexes 2 and 3, and a width of at
    // least 8.
    resize(index + 1, true);
  }
  data_[index] = value;
  width_ = std::max(width_, bitLengthOf(value));
}

void UintArray::fill(std::uint32_t value) {
  width_ = 0;
  if (count_ == 0) return;
  std::fill(data_.get(), data_.get() + count_, value);
  // Zero is left out because its bit length is 1, while a zero fill must give width 0.
  if (value != 0) width_ = bitLengthOf(value);
}

void UintArray::assign(const UintList& other) {
  if (&other == this) return;
  const std::uint32_t n = other.count();
  resize(n, false);
  for (std::uint32_t i = 0; i < n; ++i) set(i, other.get(i));
}

}  // namespace qvx::internal

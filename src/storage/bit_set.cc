/*
 * Sizes the bit array, emptying it first and recording byteCount_ only once the allocation has
 * succeeded.
 */
#include "storage/bit_set.h"

namespace qvx::internal {

void BitSet::allocate(std::uint32_t bitCount) {
  clear();
  const std::uint32_t byteCount = bitCount / 8 + 1;
  bytes_.allocate(byteCount);
  byteCount_ = byteCount;
}

void BitSet::clear() noexcept {
  bytes_.clear();
  byteCount_ = 0;
}

}  // namespace qvx::internal

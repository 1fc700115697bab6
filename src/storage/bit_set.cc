#include "storage/bit_set.h"

namespace qvx::internal {

void BitSet::allocate(std::uint32_t bitCount) noexcept {
  clear();
  const std::uint32_t byteCount = bitCount / 8 + 1;
  // A failed allocation leaves the set empty; get then reads 0 and set does
  // nothing, so the set stays safe to use.
  if (bytes_.tryAllocate(byteCount) != nullptr) byteCount_ = byteCount;
}

void BitSet::clear() noexcept {
  bytes_.clear();
  byteCount_ = 0;
}

}  // namespace qvx::internal

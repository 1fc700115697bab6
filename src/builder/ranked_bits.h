// RankedBits: a set of numbers below kSize, a bit each, that tells each
// member's rank: how many members are smaller. Add the members, call rank()
// once, then ask rankOf; the memory is fixed whatever the number of members.
// The members can also be walked in ascending order (firstFrom).
#ifndef QVX_BUILDER_RANKED_BITS_H
#define QVX_BUILDER_RANKED_BITS_H

#include <array>
#include <bit>
#include <cstdint>

namespace qvx::internal {

template <std::uint32_t kSize>
class RankedBits {
 public:
  void clear() { words_.fill(0); }

  // Adds number; false when it was a member already. REQUIRES: number < kSize.
  bool add(std::uint32_t number) {
    std::uint64_t& word = words_[number / 64];
    const std::uint64_t bit = std::uint64_t{1} << (number % 64);
    if ((word & bit) != 0) return false;
    word |= bit;
    return true;
  }
  // REQUIRES: number < kSize.
  bool contains(std::uint32_t number) const {
    return (words_[number / 64] >> (number % 64) & 1u) != 0;
  }

  // Counts the members below each word, after the last add. Returns the
  // number of members.
  std::uint32_t rank() {
    std::uint32_t count = 0;
    for (std::uint32_t w = 0; w < kWords; ++w) {
      below_[w] = count;
      count += static_cast<std::uint32_t>(std::popcount(words_[w]));
    }
    return count;
  }
  // The members smaller than number. REQUIRES: number < kSize; rank() was
  // called after the last add.
  std::uint32_t rankOf(std::uint32_t number) const {
    const std::uint64_t lower = words_[number / 64] & ((std::uint64_t{1} << (number % 64)) - 1);
    return below_[number / 64] + static_cast<std::uint32_t>(std::popcount(lower));
  }

  // The smallest member not below number, or kSize when there is none.
  std::uint32_t firstFrom(std::uint32_t number) const {
    if (number >= kSize) return kSize;
    std::uint32_t w = number / 64;
    std::uint64_t word = words_[w] & (~std::uint64_t{0} << (number % 64));
    while (word == 0) {
      if (++w == kWords) return kSize;
      word = words_[w];
    }
    return w * 64 + static_cast<std::uint32_t>(std::countr_zero(word));
  }

 private:
  static constexpr std::uint32_t kWords = (kSize + 63) / 64;
  std::array<std::uint64_t, kWords> words_ = {};
  std::array<std::uint32_t, kWords> below_ = {};  // members in the words before
};

}  // namespace qvx::internal

#endif  // QVX_BUILDER_RANKED_BITS_H

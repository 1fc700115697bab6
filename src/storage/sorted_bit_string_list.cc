/*
 * Keeps a list of bit strings in the order of compareBitStrings, so that lookups can use binary
 * search. find and insertSorted both rely on insertionPosition, which gives correct results only
 * while the entries are in order. The overrides that take data for an index chosen by the caller
 * leave the list untouched.
 */
#include "storage/sorted_bit_string_list.h"

#include <algorithm>

#include "common/failure.h"

namespace qvx::internal {

void SortedBitStringList::reset(bool wordMode, std::uint32_t /*count*/, std::uint32_t growStep) {
  BitStringList::reset(wordMode, 0, growStep);
}

void SortedBitStringList::assign(const BitStringTable& /*other*/) {}

void SortedBitStringList::setWord(std::uint32_t /*index*/, std::uint32_t /*value*/) {}

void SortedBitStringList::setAt(std::uint32_t /*index*/, const std::uint8_t* /*data*/,
                                std::uint32_t /*length*/) {}

void SortedBitStringList::setCount(std::uint32_t n) {
  // Only shrinking is possible: even n equal to the present count throws.
  if (n >= count_) throw UserError();
  truncate(n);
  maxLength_ = longestEntry();
}

std::uint32_t SortedBitStringList::insertSorted(const std::uint8_t* data, std::uint32_t length) {
  bool found = false;
  const std::uint32_t position = insertionPosition(data, length, &found);
  // Measured before the insertion, then combined with the new length. An equal entry does not stop
  // the insertion: the duplicate goes in front of the one found.
  const std::uint32_t longest = longestEntry();
  BitStringList::insertAt(position, data, length);
  maxLength_ = std::max(longest, length);
  return position;
}

bool SortedBitStringList::find(const std::uint8_t* data, std::uint32_t length,
                               std::uint32_t* position) const {
  bool found = false;
  *position = insertionPosition(data, length, &found);
  return found;
}

bool SortedBitStringList::isSorted() const {
  for (std::uint32_t i = 1; i < count_; ++i) {
    std::uint32_t length = 0;
    const std::uint8_t* before = entryData(i - 1, &length);
    if (compareWithEntry(before, length, i) > 0) return false;
  }
  return true;
}

int SortedBitStringList::compareWithEntry(const std::uint8_t* data, std::uint32_t length,
                                          std::uint32_t index) const {
  std::uint32_t entryLength = 0;
  const std::uint8_t* entry = entryData(index, &entryLength);
  return compareBitStrings(data, length, entry, entryLength);
}

// Binary search that narrows [lo, hi] until the two are adjacent (or an equal
// entry is met), then places the key against entry lo and entry hi.
std::uint32_t SortedBitStringList::insertionPosition(const std::uint8_t* data, std::uint32_t length,
                                                     bool* found) const {
  *found = false;
  if (count_ == 0) return 0;
  std::uint32_t lo = 0;
  std::uint32_t hi = count_ - 1;
  while (hi - lo > 1) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const int order = compareWithEntry(data, length, mid);
    if (order == 0) {
      // An equal entry ends the loop by making the bounds adjacent; the comparison with lo below
      // then reports the match. Since mid is below hi, mid + 1 stays a valid index.
      lo = mid;
      hi = mid + 1;
    } else if (order > 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const int atLo = compareWithEntry(data, length, lo);
  if (atLo <= 0) {
    *found = atLo == 0;
    return lo;
  }
  const int atHi = compareWithEntry(data, length, hi);
  // True only when hi is still the last index, so the key goes at the end; with one entry, lo and
  // hi are both 0 and the result is 1.
  if (atHi > 0) return hi + 1;
  *found = atHi == 0;
  return hi;
}

}  // namespace qvx::internal

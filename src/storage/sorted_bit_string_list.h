// SortedBitStringList: a BitStringList whose entries stay in non-decreasing
// compareBitStrings order as long as only its own operations are used. The
// editing operations that could break the order are replaced: setAt, setWord
// and assign do nothing, setCount only shortens, reset never creates entries.
// insertAt is inherited unchanged (the caller keeps the order).
//
// load reads the stored form of bit_string_list.h in stored order and does not
// sort; isSorted tells whether a loaded list is in order.
//
// Slots after BitStringList's: insertSorted replaces add's slot, then find,
// isSorted.
#ifndef QVX_STORAGE_SORTED_BIT_STRING_LIST_H
#define QVX_STORAGE_SORTED_BIT_STRING_LIST_H

#include <cstdint>

#include "storage/bit_string_list.h"

namespace qvx::internal {

class SortedBitStringList : public BitStringList {
 public:
  SortedBitStringList() = default;

  // As the base, but always with no entries (count is ignored).
  void reset(bool wordMode, std::uint32_t count, std::uint32_t growStep) override;
  // Does nothing.
  void assign(const BitStringTable& other) override;
  // Inserts data at its insertion position (see find) and returns that
  // position. maxLength becomes the longest of the entries present before,
  // 0 if none, then rises to length. Equal keys go before the equal entry
  // found.
  std::uint32_t insertSorted(const std::uint8_t* data, std::uint32_t length);
  // insertSorted: appending at the end could break the order.
  std::uint32_t add(const std::uint8_t* data, std::uint32_t length) override {
    return insertSorted(data, length);
  }
  // Do nothing.
  void setWord(std::uint32_t index, std::uint32_t value) override;
  void setAt(std::uint32_t index, const std::uint8_t* data, std::uint32_t length) override;
  // n >= count raises UserError; otherwise cuts to n entries and maxLength
  // becomes the longest of those left (0 if none).
  void setCount(std::uint32_t n) override;

  // Returns true when an entry equal to data exists. position (not null)
  // receives the insertion position: the index of an equal entry when one
  // exists (one of them if several), else of the first greater entry, else
  // count.
  bool find(const std::uint8_t* data, std::uint32_t length, std::uint32_t* position) const;
  // True when every entry compares not greater than the next.
  bool isSorted() const;

 private:
  std::uint32_t insertionPosition(const std::uint8_t* data, std::uint32_t length,
                                  bool* found) const;
  int compareWithEntry(const std::uint8_t* data, std::uint32_t length, std::uint32_t index) const;
};

}  // namespace qvx::internal

#endif  // QVX_STORAGE_SORTED_BIT_STRING_LIST_H

// BitStringList: the editable table of bit strings.
//
// Two modes, chosen by reset (or by load from the stored form):
// - word mode: every entry is one 32-bit word held in values(); no pool.
// - pool mode: every entry's bytes are appended to one growing byte pool and
//   values() holds the entry's byte offset in it. Entries never move inside
//   the pool: replacing one appends the new bytes and leaves the old ones
//   unreferenced until the next clear, reset or load.
//
// The pool grows in whole multiples of growStep bytes. With a growStep of 0
// (a list that was never reset) it grows to the larger of twice its capacity
// and what the append needs, so appends stay amortised constant time.
//
// Stored form (no padding; the caller positions and aligns the BitStream):
//   count         GroupCode
//   mode          1 bit: 1 word mode, 0 pool mode
//   word mode:    per entry, its value as a GroupCode (lengths are not stored)
//   pool mode:    pool size (GroupCode, poolUsed when stored), then per entry:
//                 sign (1 bit: 1 when shorter than the previous entry),
//                 delta (GroupCode: |length - previous length|, previous of the
//                 first entry 0), data (length bits; nothing for length 0).
//
// Slot order after BitStringTable's: reset, assign, add, insertAt, setWord,
// setAt, setCount. One user at a time.
#ifndef QVX_STORAGE_BIT_STRING_LIST_H
#define QVX_STORAGE_BIT_STRING_LIST_H

#include <cstdint>
#include <memory>
#include <vector>

#include "storage/bit_stream.h"
#include "storage/bit_string_table.h"

namespace qvx::internal {

class BitStringList : public BitStringTable {
 public:
  // Empty, pool mode, growStep 0, maxLength 32, no pool.
  BitStringList();
  BitStringList(const BitStringList&) = delete;
  BitStringList& operator=(const BitStringList&) = delete;
  ~BitStringList() override;

  // ---- BitStringTable ----
  std::uint32_t lengthOf(std::uint32_t index) const override;
  std::uint32_t maxLength() const override { return maxLength_; }
  std::uint32_t count() const override { return count_; }
  bool isWordMode() const override { return wordMode_; }
  void copyEntry(std::uint32_t index, std::uint8_t* dest, std::uint32_t* lengthOut) const override;
  const std::uint8_t* entryData(std::uint32_t index, std::uint32_t* lengthOut) const override;
  void store(BitStream& out) const override;
  // Reads the stored form; keeps growStep. Memory grows only with what the
  // stream actually delivers: a count is never allocated up front, and a pool
  // size above kEagerPoolBytes is allocated as the entries arrive. Raises
  // FormatError when an entry's length falls below 0 or passes 2^32 - 1, or
  // when the entries need more bytes than the stored pool size.
  void load(BitStream& in) override;

  // ---- BitStringList ----
  // clear; sets the mode and growStep; maxLength = 32 in word mode, 0 in pool
  // mode; creates count entries of value 0 and length 32 (word mode) or 0.
  virtual void reset(bool wordMode, std::uint32_t count, std::uint32_t growStep);
  // reset with other's mode and count and this list's growStep, then setAt
  // each entry from other's entryData and lengthOf. REQUIRES: &other != this.
  virtual void assign(const BitStringTable& other);
  // Appends an entry (setAt at count); returns its index.
  virtual std::uint32_t add(const std::uint8_t* data, std::uint32_t length);
  // Inserts an entry at index (0 .. count); later entries move up by one.
  // Stores the data as setAt does.
  void insertAt(std::uint32_t index, const std::uint8_t* data, std::uint32_t length);
  // setAt with the 4 bytes of value (least significant first) and length 32.
  virtual void setWord(std::uint32_t index, std::uint32_t value);
  // If index >= count, first setCount(index + 1). Word mode: the value
  // becomes the first 4 bytes of data as a little-endian word, whatever the
  // length (REQUIRES: data holds 4 bytes). Pool mode: ceil(length/8) bytes of
  // data are appended to the pool. The length becomes length; maxLength rises
  // to it.
  virtual void setAt(std::uint32_t index, const std::uint8_t* data, std::uint32_t length);
  // n < count raises UserError; n > count appends entries of value 0 and
  // length 32 (word mode) or 0 (pool mode); n == count does nothing.
  virtual void setCount(std::uint32_t n);

  // No entries, pool freed, poolCapacity and poolUsed 0, maxLength 32; the
  // mode and growStep stay.
  void clear();

  std::uint32_t growStep() const { return growStep_; }
  std::uint32_t poolUsed() const { return poolUsed_; }
  std::uint32_t poolCapacity() const { return poolCapacity_; }
  // The entry's word (word mode) or pool offset (pool mode).
  std::uint32_t valueAt(std::uint32_t index) const { return values_[index]; }

  // A stored pool size up to this is allocated whole before the entries are
  // read, so a loaded list has exactly the stored capacity; a larger one is
  // allocated only as the entries arrive.
  static constexpr std::uint32_t kEagerPoolBytes = 1u << 20;

 protected:
  // Makes room for bytes more bytes at poolUsed (growth rule above).
  void reservePool(std::uint32_t bytes);
  // Sets the pool's capacity to exactly capacity bytes (>= poolUsed).
  void resizePool(std::uint32_t capacity);
  // Appends data to the pool; returns its offset.
  std::uint32_t appendToPool(const std::uint8_t* data, std::uint32_t bytes);
  // Stores data as entry index's contents. REQUIRES: index < count.
  void storeEntry(std::uint32_t index, const std::uint8_t* data, std::uint32_t length);
  // The largest length of the entries present (0 if none).
  std::uint32_t longestEntry() const;
  // Ensures both arrays can take one more entry without allocating.
  void makeRoomForEntry();
  // Appends an entry of value and length (no pool bytes).
  void appendEntry(std::uint32_t value, std::uint32_t length);
  // Cuts the list to n entries. REQUIRES: n <= count.
  void truncate(std::uint32_t n);
  void loadWords(BitStream& in, std::uint32_t count);
  void loadPool(BitStream& in, std::uint32_t count);

  std::vector<std::uint32_t> values_;   // word, or pool offset; one per entry
  std::vector<std::uint32_t> lengths_;  // length in bits; one per entry
  bool wordMode_ = false;
  std::uint32_t count_ = 0;  // == values_.size() == lengths_.size()
  std::uint32_t maxLength_ = 32;
  std::unique_ptr<std::uint8_t[]> pool_;  // null while poolCapacity_ is 0
  std::uint32_t poolCapacity_ = 0;
  std::uint32_t growStep_ = 0;
  std::uint32_t poolUsed_ = 0;  // <= poolCapacity_; new bytes go here
};

// Bytes that a bit string of length bits occupies.
inline std::uint32_t bitStringBytes(std::uint32_t length) {
  return (length >> 3) + ((length & 7u) != 0 ? 1u : 0u);
}

}  // namespace qvx::internal

#endif  // QVX_STORAGE_BIT_STRING_LIST_H

#include "storage/bit_string_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "common/failure.h"
#include "storage/coding.h"
#include "storage/group_code.h"

namespace qvx::internal {

// entryData of a word-mode entry hands out the bytes of its word in memory;
// they are its stored order (least significant first) only on such hosts.
static_assert(std::endian::native == std::endian::little,
              "word-mode entries are exposed as the bytes of a host word");

namespace {

constexpr std::uint32_t kMaxEntries = std::numeric_limits<std::uint32_t>::max();

}  // namespace

BitStringList::BitStringList() = default;

BitStringList::~BitStringList() = default;

// ---- Reading entries ----

std::uint32_t BitStringList::lengthOf(std::uint32_t index) const { return lengths_[index]; }

void BitStringList::copyEntry(std::uint32_t index, std::uint8_t* dest,
                              std::uint32_t* lengthOut) const {
  const std::uint32_t length = lengths_[index];
  if (wordMode_) {
    encodeFixed32(dest, values_[index]);
  } else {
    const std::uint32_t bytes = bitStringBytes(length);
    if (bytes > 0) std::memcpy(dest, pool_.get() + values_[index], bytes);
  }
  if (lengthOut != nullptr) *lengthOut = length;
}

const std::uint8_t* BitStringList::entryData(std::uint32_t index, std::uint32_t* lengthOut) const {
  if (lengthOut != nullptr) *lengthOut = lengths_[index];
  if (wordMode_) return reinterpret_cast<const std::uint8_t*>(&values_[index]);
  return pool_ ? pool_.get() + values_[index] : nullptr;
}

std::uint32_t BitStringList::longestEntry() const {
  std::uint32_t longest = 0;
  for (std::uint32_t length : lengths_) longest = std::max(longest, length);
  return longest;
}

// ---- Pool ----

void BitStringList::resizePool(std::uint32_t capacity) {
  std::unique_ptr<std::uint8_t[]> grown;
  if (capacity > 0) {
    grown.reset(new std::uint8_t[capacity]);
    if (poolUsed_ > 0) std::memcpy(grown.get(), pool_.get(), poolUsed_);
  }
  pool_ = std::move(grown);
  poolCapacity_ = capacity;
}

void BitStringList::reservePool(std::uint32_t bytes) {
  const std::uint32_t free = poolCapacity_ - poolUsed_;
  if (free >= bytes) return;
  const std::uint64_t missing = bytes - free;
  std::uint64_t grow;
  if (growStep_ > 0) {
    grow = static_cast<std::uint64_t>(growStep_) * ((missing + growStep_ - 1) / growStep_);
  } else {
    grow = std::max<std::uint64_t>(missing, poolCapacity_);
  }
  const std::uint64_t capacity = poolCapacity_ + grow;
  if (capacity > std::numeric_limits<std::uint32_t>::max()) throw MemoryError();
  resizePool(static_cast<std::uint32_t>(capacity));
}

std::uint32_t BitStringList::appendToPool(const std::uint8_t* data, std::uint32_t bytes) {
  // data may point into the pool itself (an entry copied onto another), which
  // growing frees: remember it as an offset.
  const std::uint8_t* base = pool_.get();
  const bool inside = base != nullptr && data >= base && data < base + poolCapacity_;
  const std::uint32_t dataOffset = inside ? static_cast<std::uint32_t>(data - base) : 0;
  reservePool(bytes);
  if (inside) data = pool_.get() + dataOffset;
  const std::uint32_t offset = poolUsed_;
  if (bytes > 0) std::memcpy(pool_.get() + offset, data, bytes);
  poolUsed_ += bytes;
  return offset;
}

// ---- Editing ----

void BitStringList::clear() {
  values_.clear();
  values_.shrink_to_fit();
  lengths_.clear();
  lengths_.shrink_to_fit();
  count_ = 0;
  pool_.reset();
  poolCapacity_ = 0;
  poolUsed_ = 0;
  maxLength_ = 32;
}

void BitStringList::reset(bool wordMode, std::uint32_t count, std::uint32_t growStep) {
  clear();
  wordMode_ = wordMode;
  maxLength_ = wordMode ? 32 : 0;
  growStep_ = growStep;
  BitStringList::setCount(count);
}

void BitStringList::assign(const BitStringTable& other) {
  reset(other.isWordMode(), other.count(), growStep_);
  for (std::uint32_t i = 0; i < other.count(); ++i) {
    std::uint32_t length = 0;
    const std::uint8_t* data = other.entryData(i, &length);
    setAt(i, data, length);
  }
}

std::uint32_t BitStringList::add(const std::uint8_t* data, std::uint32_t length) {
  const std::uint32_t index = count_;
  setAt(index, data, length);
  return index;
}

void BitStringList::setCount(std::uint32_t n) {
  if (n < count_) throw UserError();
  if (n == count_) return;
  // Both arrays are grown before either changes, so they keep one size;
  // geometrically, so that appending one entry at a time stays linear.
  if (n > values_.capacity() || n > lengths_.capacity()) {
    const std::size_t room = std::max<std::size_t>(n, 2 * values_.size());
    values_.reserve(room);
    lengths_.reserve(room);
  }
  values_.resize(n, 0);
  lengths_.resize(n, wordMode_ ? 32 : 0);
  count_ = n;
}

void BitStringList::storeEntry(std::uint32_t index, const std::uint8_t* data,
                               std::uint32_t length) {
  values_[index] = wordMode_ ? decodeFixed32(data) : appendToPool(data, bitStringBytes(length));
  lengths_[index] = length;
  maxLength_ = std::max(maxLength_, length);
}

void BitStringList::setAt(std::uint32_t index, const std::uint8_t* data, std::uint32_t length) {
  if (index >= count_) {
    if (index == kMaxEntries) throw UserError();
    // The data may be another entry's word, which growing moves: read it first.
    if (wordMode_) {
      std::uint8_t word[4];
      std::memcpy(word, data, 4);
      BitStringList::setCount(index + 1);
      storeEntry(index, word, length);
      return;
    }
    BitStringList::setCount(index + 1);
  }
  storeEntry(index, data, length);
}

void BitStringList::insertAt(std::uint32_t index, const std::uint8_t* data, std::uint32_t length) {
  if (index > count_ || count_ == kMaxEntries) throw UserError();
  const std::uint32_t value =
      wordMode_ ? decodeFixed32(data) : appendToPool(data, bitStringBytes(length));
  makeRoomForEntry();
  values_.insert(values_.begin() + index, value);
  lengths_.insert(lengths_.begin() + index, length);
  ++count_;
  maxLength_ = std::max(maxLength_, length);
}

void BitStringList::setWord(std::uint32_t index, std::uint32_t value) {
  std::uint8_t word[4];
  encodeFixed32(word, value);
  setAt(index, word, 32);
}

void BitStringList::makeRoomForEntry() {
  // Both arrays are grown together before either changes, so an allocation
  // failure leaves them the same size.
  if (values_.size() < values_.capacity() && lengths_.size() < lengths_.capacity()) return;
  const std::size_t room = std::max<std::size_t>(16, 2 * values_.size());
  values_.reserve(room);
  lengths_.reserve(room);
}

void BitStringList::appendEntry(std::uint32_t value, std::uint32_t length) {
  makeRoomForEntry();
  values_.push_back(value);
  lengths_.push_back(length);
  ++count_;
}

void BitStringList::truncate(std::uint32_t n) {
  values_.resize(n);
  lengths_.resize(n);
  count_ = n;
}

// ---- Stored form ----
//
//   count                 GroupCode
//   mode                  1 bit (1 word mode, 0 pool mode)
//   word mode, per entry: value                      GroupCode
//   pool mode:            pool size                  GroupCode
//              per entry: sign (1: shorter than the previous entry)   1 bit
//                         |length - previous length|  GroupCode
//                         data, bit 0 first           length bits

void BitStringList::store(BitStream& out) const {
  GroupCode::write(out, count_);
  out.writeBit(wordMode_);
  if (wordMode_) {
    for (std::uint32_t value : values_) GroupCode::write(out, value);
    return;
  }
  GroupCode::write(out, poolUsed_);
  std::uint32_t previous = 0;
  for (std::uint32_t i = 0; i < count_; ++i) {
    const std::uint32_t length = lengths_[i];
    const bool shorter = length < previous;
    out.writeBit(shorter);
    GroupCode::write(out, shorter ? previous - length : length - previous);
    if (length > 0) out.writeBits(pool_.get() + values_[i], length);
    previous = length;
  }
}

// A count or a pool size read from the stream is a claim, not a promise: the
// entries are appended as they arrive instead of being allocated up front, so
// a damaged count costs no more memory than the data that backs it, and the
// stream's end (FormatError) stops the load.
void BitStringList::load(BitStream& in) {
  clear();
  const std::uint32_t count = GroupCode::read(in);
  wordMode_ = in.readBit() != 0;
  if (wordMode_) {
    loadWords(in, count);
  } else {
    loadPool(in, count);
  }
}

namespace {

// Entries reserved before the first is read; more only as they arrive.
constexpr std::uint32_t kInitialLoadEntries = 1024;
// Bits read into the pool per step: growth follows the data delivered.
constexpr std::uint32_t kLoadChunkBits = 1u << 19;

}  // namespace

void BitStringList::loadWords(BitStream& in, std::uint32_t count) {
  values_.reserve(std::min(count, kInitialLoadEntries));
  lengths_.reserve(std::min(count, kInitialLoadEntries));
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t value = GroupCode::read(in);
    appendEntry(value, 32);
  }
}

void BitStringList::loadPool(BitStream& in, std::uint32_t count) {
  const std::uint32_t poolSize = GroupCode::read(in);
  if (poolSize <= kEagerPoolBytes) resizePool(poolSize);
  values_.reserve(std::min(count, kInitialLoadEntries));
  lengths_.reserve(std::min(count, kInitialLoadEntries));
  std::uint32_t previous = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const bool shorter = in.readBit() != 0;
    const std::uint32_t delta = GroupCode::read(in);
    if (shorter ? delta > previous : delta > kMaxEntries - previous) {
      throw FormatError("bit-string length out of range");
    }
    const std::uint32_t length = shorter ? previous - delta : previous + delta;
    const std::uint32_t bytes = bitStringBytes(length);
    if (bytes > poolSize - poolUsed_) throw FormatError("bit strings overrun their pool");
    // Read the bits straight to the end of the pool, growing it (never past
    // poolSize) only as far as the bits read so far need.
    for (std::uint32_t done = 0; done < length;) {
      const std::uint32_t step = std::min(length - done, kLoadChunkBits);
      const std::uint32_t at = poolUsed_ + done / 8;
      const std::uint32_t needed = at + bitStringBytes(step);
      if (needed > poolCapacity_) {
        const std::uint64_t doubled = 2 * static_cast<std::uint64_t>(poolCapacity_);
        resizePool(static_cast<std::uint32_t>(
            std::min<std::uint64_t>(poolSize, std::max<std::uint64_t>(needed, doubled))));
      }
      in.readBits(pool_.get() + at, step);
      done += step;
    }
    appendEntry(poolUsed_, length);
    poolUsed_ += bytes;
    maxLength_ = std::max(maxLength_, length);
    previous = length;
  }
}

}  // namespace qvx::internal

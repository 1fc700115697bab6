/*
 * Pairs two parallel lists by index: a key's position in the sorted keys is also its value's
 * index, which lookup, insertion and loading all rely on.
 */
#include "storage/bit_string_map.h"

#include "common/failure.h"

namespace qvx::internal {

bool BitStringMap::lookup(const std::uint8_t* key, std::uint32_t keyLength, std::uint8_t* dest,
                          std::uint32_t* valueLengthOut) const {
  if (keys_.count() == 0) return false;
  std::uint32_t position = 0;
  if (!keys_.find(key, keyLength, &position)) return false;
  // A key without a value (a failed insert) is as good as absent.
  if (position >= values_.count()) return false;
  copyValue(position, dest, valueLengthOut);
  return true;
}

void BitStringMap::copyValue(std::uint32_t index, std::uint8_t* dest,
                             std::uint32_t* valueLengthOut) const {
  values_.copyEntry(index, dest, valueLengthOut);
}

void BitStringMap::init(std::uint32_t /*unused*/) {
  // Pool mode starts with maxLength 0, so maxValueLength reports 0 until a longer value is stored.
  values_.reset(false, 0, kGrowStep);
  keys_.reset(false, 0, kGrowStep);
}

void BitStringMap::insert(const std::uint8_t* key, std::uint32_t keyLength,
                          const std::uint8_t* value, std::uint32_t valueLength) {
  // The key goes first because its position places the value: at position 1, the old values from 1
  // on move up to 2 onwards.
  const std::uint32_t position = keys_.insertSorted(key, keyLength);
  values_.insertAt(position, value, valueLength);
}

void BitStringMap::setValue(std::uint32_t index, const std::uint8_t* value,
                            std::uint32_t valueLength) {
  // Replaced bytes stay in the pool, so repeated calls grow it until init or load.
  values_.setAt(index, value, valueLength);
}

void BitStringMap::store(BitStream& out) const {
  // Nothing stored tells the lists apart, so load must read keys first too.
  keys_.store(out);
  values_.store(out);
}

void BitStringMap::load(BitStream& in) {
  keys_.load(in);
  values_.load(in);
  if (keys_.count() != values_.count()) throw FormatError("map keys and values differ in count");
}

}  // namespace qvx::internal

// Maps from bit-string keys to bit-string values.
//
// BitStringLookup is the read side that the codec's users see (slots:
// destroy, count, maxValueLength, lookup, copyValue). BitStringMap is the one
// implementation: a SortedBitStringList of keys and a BitStringList of values,
// the value of key i being entry i of the values. Duplicate keys are allowed;
// a new key equal to one present goes before the equal key found.
//
// Stored form: the stored form of the keys list, then that of the values list
// (bit_string_list.h). One user at a time.
#ifndef QVX_STORAGE_BIT_STRING_MAP_H
#define QVX_STORAGE_BIT_STRING_MAP_H

#include <cstdint>

#include "storage/bit_stream.h"
#include "storage/bit_string_list.h"
#include "storage/sorted_bit_string_list.h"

namespace qvx::internal {

class BitStringLookup {
 public:
  virtual ~BitStringLookup() = default;
  virtual std::uint32_t count() const = 0;
  // The longest value length, in bits (the values list's maxLength).
  virtual std::uint32_t maxValueLength() const = 0;
  // Finds the key; returns false (dest untouched) when it is absent or the
  // map is empty, else copies its value as copyValue does and returns true.
  virtual bool lookup(const std::uint8_t* key, std::uint32_t keyLength, std::uint8_t* dest,
                      std::uint32_t* valueLengthOut) const = 0;
  // copyEntry of value index. REQUIRES: index < count(); dest holds its bytes.
  virtual void copyValue(std::uint32_t index, std::uint8_t* dest,
                         std::uint32_t* valueLengthOut) const = 0;
};

// Usable after init or load.
class BitStringMap : public BitStringLookup {
 public:
  BitStringMap() = default;
  BitStringMap(const BitStringMap&) = delete;
  BitStringMap& operator=(const BitStringMap&) = delete;
  ~BitStringMap() override = default;

  std::uint32_t count() const override { return keys_.count(); }
  std::uint32_t maxValueLength() const override { return values_.maxLength(); }
  bool lookup(const std::uint8_t* key, std::uint32_t keyLength, std::uint8_t* dest,
              std::uint32_t* valueLengthOut) const override;
  void copyValue(std::uint32_t index, std::uint8_t* dest,
                 std::uint32_t* valueLengthOut) const override;

  // True when the keys are in order (a loaded map may not be).
  bool isSorted() const { return keys_.isSorted(); }
  // Empties both lists and puts them in pool mode with a growStep of 1024.
  // The argument is ignored.
  void init(std::uint32_t unused = 0);
  // Inserts the key in order and its value at the same index.
  void insert(const std::uint8_t* key, std::uint32_t keyLength, const std::uint8_t* value,
              std::uint32_t valueLength);
  // Replaces value index (setAt of the values list).
  void setValue(std::uint32_t index, const std::uint8_t* value, std::uint32_t valueLength);
  // The keys' stored form, then the values'.
  void store(BitStream& out) const;
  // Reads the keys, then the values. Raises FormatError as the lists' load
  // does, and also when the two lists have different counts (a map needs one
  // value per key); the map is then not usable until the next init or load.
  void load(BitStream& in);

  const SortedBitStringList& keys() const { return keys_; }
  const BitStringList& values() const { return values_; }

  // Growth step of the pools after init.
  static constexpr std::uint32_t kGrowStep = 1024;

 private:
  SortedBitStringList keys_;
  BitStringList values_;
};

}  // namespace qvx::internal

#endif  // QVX_STORAGE_BIT_STRING_MAP_H

// PackedRecord: a SourceRecord reduced to one 64-bit number whose parts
// order as the record's fields do, so that the builder can run its sequence
// of sorts on 8-byte items instead of 30-byte records.
//
//   bits   size  part
//    0-16    17  zip (at most 99999)
//   17-32    16  key rank: the key's place among the distinct keys
//   33-40     8  CSTATE rank: the code's place among the distinct CSTATEs
//   41-48     8  ZSTATE rank: the place of the CSTATE equal to the ZSTATE
//
// Two records compare in any order exactly as their packed numbers compare
// part by part (ranks are equal exactly when the fields are, and order as
// they do), so the sort routine permutes packed numbers exactly as it would
// permute the records.
#ifndef QVX_BUILDER_PACKED_RECORD_H
#define QVX_BUILDER_PACKED_RECORD_H

#include <cassert>
#include <cstdint>

#include "builder/source_record_comparator.h"
#include "storage/table_layout.h"

namespace qvx::internal {

inline constexpr std::uint32_t kMaxKeyRank = 0xFFFF;
inline constexpr std::uint32_t kMaxStateRank = 0xFF;

// REQUIRES: zip <= kMaxZip, keyRank <= kMaxKeyRank, both state ranks <=
// kMaxStateRank.
inline std::uint64_t packRecord(std::uint32_t zip, std::uint32_t keyRank,
                                std::uint32_t cityStateRank, std::uint32_t zipStateRank) {
  assert(zip <= kMaxZip && keyRank <= kMaxKeyRank);
  assert(cityStateRank <= kMaxStateRank && zipStateRank <= kMaxStateRank);
  return std::uint64_t{zip} | std::uint64_t{keyRank} << 17 | std::uint64_t{cityStateRank} << 33 |
         std::uint64_t{zipStateRank} << 41;
}

inline std::uint32_t packedZip(std::uint64_t item) {
  return static_cast<std::uint32_t>(item & 0x1FFFF);
}
inline std::uint32_t packedKeyRank(std::uint64_t item) {
  return static_cast<std::uint32_t>(item >> 17 & kMaxKeyRank);
}
inline std::uint32_t packedCityStateRank(std::uint64_t item) {
  return static_cast<std::uint32_t>(item >> 33 & kMaxStateRank);
}
inline std::uint32_t packedZipStateRank(std::uint64_t item) {
  return static_cast<std::uint32_t>(item >> 41 & kMaxStateRank);
}

// The fields of packed numbers, for compareInOrder.
struct PackedFields {
  static std::int32_t zip(std::uint64_t a, std::uint64_t b) {
    return compare(packedZip(a), packedZip(b));
  }
  static std::int32_t key(std::uint64_t a, std::uint64_t b) {
    return compare(packedKeyRank(a), packedKeyRank(b));
  }
  static std::int32_t cityState(std::uint64_t a, std::uint64_t b) {
    return compare(packedCityStateRank(a), packedCityStateRank(b));
  }
  static std::int32_t zipState(std::uint64_t a, std::uint64_t b) {
    return compare(packedZipStateRank(a), packedZipStateRank(b));
  }

 private:
  static std::int32_t compare(std::uint32_t x, std::uint32_t y) { return (x > y) - (x < y); }
};

// The fields of order kOrder (OrderKey, OrderZipState or OrderKeyCityState)
// as one number: two packed numbers compare in the order as these numbers
// of theirs do.
template <std::uint32_t kOrder>
std::int32_t packedOrderKey(std::uint64_t item) {
  if constexpr (kOrder == OrderKey) {
    return static_cast<std::int32_t>(packedKeyRank(item));
  } else if constexpr (kOrder == OrderZipState) {
    return static_cast<std::int32_t>(packedZipStateRank(item));
  } else {
    static_assert(kOrder == OrderKeyCityState);
    return static_cast<std::int32_t>(packedKeyRank(item) << 8 | packedCityStateRank(item));
  }
}

}  // namespace qvx::internal

#endif  // QVX_BUILDER_PACKED_RECORD_H

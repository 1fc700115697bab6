// The packed numbers of the table builder: every layout that puts several
// parts of a record into one integer, drawn once, with its pack and unpack
// functions. Code elsewhere in builder/ packs and unpacks only through these;
// no call site shifts the parts itself.
//
// Each layout sorts as its parts do from its most significant part down, so
// that sorting the numbers sorts what they stand for. Parts are unsigned.
#ifndef QVX_BUILDER_PACKED_LAYOUTS_H
#define QVX_BUILDER_PACKED_LAYOUTS_H

#include <cassert>
#include <cstdint>

#include "builder/source_record_comparator.h"
#include "storage/table_layout.h"

namespace qvx::internal {

inline constexpr std::uint32_t kMaxKeyRank = 0xFFFF;
inline constexpr std::uint32_t kMaxStateRank = 0xFF;
inline constexpr std::uint32_t kMaxPlace = 0xFFFF;  // a record's place in the array

// ---------------------------------------------------------------------------
// StateCodeNumber (16 bits): a two-byte state code, first byte high, so that
// the numbers order as the codes' bytes do.
//
//   bits   size  part
//    8-15     8  first byte
//    0-7      8  second byte
inline std::uint32_t stateCodeNumber(const std::uint8_t* code) {
  return std::uint32_t{code[0]} << 8 | code[1];
}

// ---------------------------------------------------------------------------
// KeyPlace (64 bits): a record's key prefix and its place, sorted to rank
// the keys (record_ranks.cc).
//
//   bits   size  part
//   16-63    48  the first six bytes of the key, big-endian
//    0-15    16  place
//
// The place is below the part that is sorted on (kPlaceBytes).
inline constexpr unsigned kPlaceBytes = 2;

// REQUIRES: place <= kMaxPlace; key points to kCodedKeySize bytes.
inline std::uint64_t packKeyPlace(const std::uint8_t* key, std::uint32_t place) {
  assert(place <= kMaxPlace);
  return source_record_detail::keyChunk(key, 0) >> 16 << 16 | place;
}
inline std::uint64_t keyPlacePrefix(std::uint64_t item) { return item >> 16; }
inline std::uint32_t keyPlacePlace(std::uint64_t item) {
  return static_cast<std::uint32_t>(item & kMaxPlace);
}

// ---------------------------------------------------------------------------
// Order16Number (64 bits): a record in order 16 (CSTATE, key, zip), with
// its place; sorting these numbers sorts the records in order 16.
//
//   bits   size  part
//   57-63     7  0
//   49-56     8  CSTATE rank
//   33-48    16  key rank
//   16-32    17  zip (a zip above 0x1FFFF counts as 0x1FFFF)
//    0-15    16  place
//
// The place is below the part that is sorted on (kPlaceBytes).
inline constexpr std::uint32_t kMaxOrder16Zip = 0x1FFFF;

// REQUIRES: stateRank <= kMaxStateRank, keyRank <= kMaxKeyRank,
// place <= kMaxPlace.
inline std::uint64_t packOrder16(std::uint32_t stateRank, std::uint32_t keyRank, std::uint32_t zip,
                                 std::uint32_t place) {
  assert(stateRank <= kMaxStateRank && keyRank <= kMaxKeyRank && place <= kMaxPlace);
  const std::uint64_t clampedZip = zip < kMaxOrder16Zip ? zip : kMaxOrder16Zip;
  return std::uint64_t{stateRank} << 49 | std::uint64_t{keyRank} << 33 | clampedZip << 16 | place;
}
inline std::uint32_t order16StateRank(std::uint64_t item) {
  return static_cast<std::uint32_t>(item >> 49 & kMaxStateRank);
}
inline std::uint32_t order16KeyRank(std::uint64_t item) {
  return static_cast<std::uint32_t>(item >> 33 & kMaxKeyRank);
}
inline std::uint32_t order16Place(std::uint64_t item) {
  return static_cast<std::uint32_t>(item & kMaxPlace);
}
// The (CSTATE rank, key rank) pair as one number: equal exactly when both
// ranks are.
inline std::uint32_t order16Pair(std::uint64_t item) {
  return static_cast<std::uint32_t>(item >> 33);
}

// ---------------------------------------------------------------------------
// PackedRecord (64 bits): a SourceRecord reduced to one number whose parts
// order as the record's fields do, so that the builder runs its sequence of
// sorts on 8-byte items instead of 30-byte records.
//
//   bits   size  part
//   49-63    15  0
//   41-48     8  ZSTATE rank: the place of the CSTATE equal to the ZSTATE
//   33-40     8  CSTATE rank: the code's place among the distinct CSTATEs
//   17-32    16  key rank: the key's place among the distinct keys
//    0-16    17  zip (at most 99999)
//
// Two records compare in any order exactly as their packed numbers compare
// part by part (ranks are equal exactly when the fields are, and order as
// they do), so the sort routine permutes packed numbers exactly as it would
// permute the records.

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
//
//   OrderKey           key rank
//   OrderZipState      ZSTATE rank
//   OrderKeyCityState  key rank (bits 8-23), CSTATE rank (bits 0-7)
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

// ---------------------------------------------------------------------------
// ZipLinks (32 bits): what a ZIP record links to, kept by ZIP until the ZIP
// table is written.
//
//   bits   size  part
//   24-31     8  0
//   16-23     8  ZSTATE rank (the record's state index)
//    0-15    16  key rank (the record's city index)

// REQUIRES: zipStateRank <= kMaxStateRank, keyRank <= kMaxKeyRank.
inline std::uint32_t packZipLinks(std::uint32_t zipStateRank, std::uint32_t keyRank) {
  assert(zipStateRank <= kMaxStateRank && keyRank <= kMaxKeyRank);
  return zipStateRank << 16 | keyRank;
}
inline std::uint32_t zipLinksStateRank(std::uint32_t links) { return links >> 16 & kMaxStateRank; }
inline std::uint32_t zipLinksKeyRank(std::uint32_t links) { return links & kMaxKeyRank; }

}  // namespace qvx::internal

#endif  // QVX_BUILDER_PACKED_LAYOUTS_H

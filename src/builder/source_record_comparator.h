// SourceRecordComparator: the sixteen numbered orders of SourceRecords.
//
// Each order compares a list of fields lexicographically, each ascending:
// zip as an unsigned 32-bit number, key (22 bytes) and the state codes (2
// bytes) as unsigned bytes, first byte most significant. ZSTATE takes part in
// order 4 only.
//
// Reference path: the comparator class serves the record array's own sorts
// and lookups (record_array.h), which the tests compare the fast path with.
// compareInOrder is shared: the ranks and the packed records (packed_layouts.h)
// of an index run order by it too.
#ifndef QVX_BUILDER_SOURCE_RECORD_COMPARATOR_H
#define QVX_BUILDER_SOURCE_RECORD_COMPARATOR_H

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "builder/record_comparator.h"
#include "builder/source_record.h"

namespace qvx::internal {

enum SortOrder : std::uint32_t {
  OrderNone = 0,           // every pair compares equal (also every order above 16)
  OrderZip = 1,            // zip
  OrderKey = 2,            // key
  OrderCityState = 3,      // CSTATE
  OrderZipState = 4,       // ZSTATE
  OrderZipKey = 5,         // zip, key
  OrderZipCityState = 6,   // zip, CSTATE
  OrderKeyZip = 7,         // key, zip
  OrderKeyCityState = 8,   // key, CSTATE
  OrderCityStateZip = 9,   // CSTATE, zip
  OrderCityStateKey = 10,  // CSTATE, key
  OrderZipKeyCityState = 11,
  OrderZipCityStateKey = 12,
  OrderKeyZipCityState = 13,
  OrderKeyCityStateZip = 14,
  OrderCityStateZipKey = 15,
  OrderCityStateKeyZip = 16,
};

inline constexpr std::uint32_t kLastSortOrder = 16;

// True when records sorted in order `previous` are already sorted in order
// `next`: the field list of previous begins with the whole field list of
// next. False for next 0 or above 16 (which have no fields).
bool orderProvides(std::uint32_t previous, std::uint32_t next);

// The comparison of two SourceRecords in order: negative when a comes first,
// 0 when equal in that order (always for 0 and above 16), positive otherwise.
inline std::int32_t compareSourceRecords(std::uint32_t order, const std::uint8_t* a,
                                         const std::uint8_t* b);

// The comparison of two items in order, for any representation of the four
// fields: Fields provides static zip, key, cityState and zipState, each
// comparing one field of two Items (negative, 0 or positive).
template <typename Fields, typename Item>
std::int32_t compareInOrder(std::uint32_t order, const Item& a, const Item& b);

class SourceRecordComparator : public RecordComparator {
 public:
  std::int32_t compare(const std::uint8_t* a, const std::uint8_t* b) const override {
    return compareSourceRecords(order, a, b);
  }

  // The current order; 0 at construction.
  std::uint32_t order = OrderNone;
};

// ---------------------------------------------------------------------------

namespace source_record_detail {

inline std::int32_t byZip(const std::uint8_t* a, const std::uint8_t* b) {
  const std::uint32_t x = recordZip(a), y = recordZip(b);
  return (x > y) - (x < y);
}
// The key's 22 bytes as three big-endian 64-bit numbers (bytes 0-7, 8-15 and
// 14-21; the overlap is equal by then), which order as the bytes do.
inline std::uint64_t keyChunk(const std::uint8_t* key, std::uint32_t offset) {
  std::uint64_t chunk;
  std::memcpy(&chunk, key + offset, 8);
  if constexpr (std::endian::native == std::endian::little) chunk = __builtin_bswap64(chunk);
  return chunk;
}
inline std::int32_t byKey(const std::uint8_t* a, const std::uint8_t* b) {
  const std::uint8_t* x = recordKey(a);
  const std::uint8_t* y = recordKey(b);
  std::uint64_t u = keyChunk(x, 0), v = keyChunk(y, 0);
  if (u == v) {
    u = keyChunk(x, 8);
    v = keyChunk(y, 8);
    if (u == v) {
      u = keyChunk(x, kCodedKeySize - 8);
      v = keyChunk(y, kCodedKeySize - 8);
    }
  }
  return (u > v) - (u < v);
}
inline std::int32_t byCode(const std::uint8_t* a, const std::uint8_t* b) {
  return (a[0] != b[0]) ? a[0] - b[0] : a[1] - b[1];
}
inline std::int32_t byCityState(const std::uint8_t* a, const std::uint8_t* b) {
  return byCode(recordCityState(a), recordCityState(b));
}
inline std::int32_t byZipState(const std::uint8_t* a, const std::uint8_t* b) {
  return byCode(recordZipState(a), recordZipState(b));
}

struct SourceFields {
  static std::int32_t zip(const std::uint8_t* a, const std::uint8_t* b) { return byZip(a, b); }
  static std::int32_t key(const std::uint8_t* a, const std::uint8_t* b) { return byKey(a, b); }
  static std::int32_t cityState(const std::uint8_t* a, const std::uint8_t* b) {
    return byCityState(a, b);
  }
  static std::int32_t zipState(const std::uint8_t* a, const std::uint8_t* b) {
    return byZipState(a, b);
  }
};

}  // namespace source_record_detail

template <typename Fields, typename Item>
[[gnu::always_inline]] inline std::int32_t compareInOrder(std::uint32_t order, const Item& a,
                                                          const Item& b) {
  std::int32_t r = 0;
  switch (order) {
    case OrderZip:
      return Fields::zip(a, b);
    case OrderKey:
      return Fields::key(a, b);
    case OrderCityState:
      return Fields::cityState(a, b);
    case OrderZipState:
      return Fields::zipState(a, b);
    case OrderZipKey:
      return (r = Fields::zip(a, b)) != 0 ? r : Fields::key(a, b);
    case OrderZipCityState:
      return (r = Fields::zip(a, b)) != 0 ? r : Fields::cityState(a, b);
    case OrderKeyZip:
      return (r = Fields::key(a, b)) != 0 ? r : Fields::zip(a, b);
    case OrderKeyCityState:
      return (r = Fields::key(a, b)) != 0 ? r : Fields::cityState(a, b);
    case OrderCityStateZip:
      return (r = Fields::cityState(a, b)) != 0 ? r : Fields::zip(a, b);
    case OrderCityStateKey:
      return (r = Fields::cityState(a, b)) != 0 ? r : Fields::key(a, b);
    case OrderZipKeyCityState:
      if ((r = Fields::zip(a, b)) != 0) return r;
      return (r = Fields::key(a, b)) != 0 ? r : Fields::cityState(a, b);
    case OrderZipCityStateKey:
      if ((r = Fields::zip(a, b)) != 0) return r;
      return (r = Fields::cityState(a, b)) != 0 ? r : Fields::key(a, b);
    case OrderKeyZipCityState:
      if ((r = Fields::key(a, b)) != 0) return r;
      return (r = Fields::zip(a, b)) != 0 ? r : Fields::cityState(a, b);
    case OrderKeyCityStateZip:
      if ((r = Fields::key(a, b)) != 0) return r;
      return (r = Fields::cityState(a, b)) != 0 ? r : Fields::zip(a, b);
    case OrderCityStateZipKey:
      if ((r = Fields::cityState(a, b)) != 0) return r;
      return (r = Fields::zip(a, b)) != 0 ? r : Fields::key(a, b);
    case OrderCityStateKeyZip:
      if ((r = Fields::cityState(a, b)) != 0) return r;
      return (r = Fields::key(a, b)) != 0 ? r : Fields::zip(a, b);
    default:
      return 0;
  }
}

[[gnu::always_inline]] inline std::int32_t compareSourceRecords(std::uint32_t order,
                                                                const std::uint8_t* a,
                                                                const std::uint8_t* b) {
  return compareInOrder<source_record_detail::SourceFields>(order, a, b);
}

}  // namespace qvx::internal

#endif  // QVX_BUILDER_SOURCE_RECORD_COMPARATOR_H

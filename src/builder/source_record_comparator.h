// SourceRecordComparator: the sixteen numbered orders of SourceRecords.
//
// Each order compares a list of fields lexicographically, each ascending:
// zip as an unsigned 32-bit number, key (22 bytes) and the state codes (2
// bytes) as unsigned bytes, first byte most significant. ZSTATE takes part in
// order 4 only.
#ifndef QVX_BUILDER_SOURCE_RECORD_COMPARATOR_H
#define QVX_BUILDER_SOURCE_RECORD_COMPARATOR_H

#include <cstdint>

#include "builder/record_comparator.h"

namespace qvx::internal {

enum SortOrder : std::uint32_t {
  OrderNone = 0,          // every pair compares equal (also every order above 16)
  OrderZip = 1,           // zip
  OrderKey = 2,           // key
  OrderCityState = 3,     // CSTATE
  OrderZipState = 4,      // ZSTATE
  OrderZipKey = 5,        // zip, key
  OrderZipCityState = 6,  // zip, CSTATE
  OrderKeyZip = 7,        // key, zip
  OrderKeyCityState = 8,  // key, CSTATE
  OrderCityStateZip = 9,  // CSTATE, zip
  OrderCityStateKey = 10, // CSTATE, key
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

class SourceRecordComparator : public RecordComparator {
 public:
  std::int32_t compare(const std::uint8_t* a, const std::uint8_t* b) const override;

  // The current order; 0 at construction.
  std::uint32_t order = OrderNone;
};

}  // namespace qvx::internal

#endif  // QVX_BUILDER_SOURCE_RECORD_COMPARATOR_H

// The orders of the builder's output tables: state records by code, city
// records by key (both as unsigned bytes, first byte most significant), ZIP
// records by zip as unsigned 32-bit numbers.
#ifndef QVX_BUILDER_TABLE_COMPARATORS_H
#define QVX_BUILDER_TABLE_COMPARATORS_H

#include <cstdint>
#include <cstring>

#include "builder/record_comparator.h"
#include "storage/table_layout.h"

namespace qvx::internal {

class StateRecordComparator final : public RecordComparator {
 public:
  std::int32_t compare(const std::uint8_t* a, const std::uint8_t* b) const override {
    return std::memcmp(a + kStateRecordCode, b + kStateRecordCode, 2);
  }
};

class CityRecordComparator final : public RecordComparator {
 public:
  std::int32_t compare(const std::uint8_t* a, const std::uint8_t* b) const override {
    return std::memcmp(a + kCityRecordKey, b + kCityRecordKey, kCityKeyEntrySize);
  }
};

class ZipRecordComparator final : public RecordComparator {
 public:
  std::int32_t compare(const std::uint8_t* a, const std::uint8_t* b) const override {
    const std::uint32_t x = decodeFixed32(a + kZipRecordZip);
    const std::uint32_t y = decodeFixed32(b + kZipRecordZip);
    return (x > y) - (x < y);
  }
};

}  // namespace qvx::internal

#endif  // QVX_BUILDER_TABLE_COMPARATORS_H

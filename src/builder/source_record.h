// SourceRecord: the 30-byte intermediate record that the index creator keeps
// for every record of the data source.
//
//   offset  size  field
//        0     4  zip     ZIP number, unsigned 32-bit little-endian
//        4    22  key     coded city-plus-state key, zero-filled
//       26     2  CSTATE  the city's state code, upper-cased
//       28     2  ZSTATE  the ZIP code's own state code, upper-cased
//
// Records are raw bytes (no struct is overlaid on them); these accessors read
// and write the fields in place.
#ifndef QVX_BUILDER_SOURCE_RECORD_H
#define QVX_BUILDER_SOURCE_RECORD_H

#include <cstdint>

#include "storage/coding.h"
#include "storage/table_layout.h"

namespace qvx::internal {

inline constexpr std::uint32_t kSourceRecordSize = 30;
inline constexpr std::uint32_t kStateCodeSize = 2;

inline constexpr std::uint32_t kZipOffset = 0;
inline constexpr std::uint32_t kKeyOffset = 4;
inline constexpr std::uint32_t kCityStateOffset = 26;
inline constexpr std::uint32_t kZipStateOffset = 28;

inline std::uint32_t recordZip(const std::uint8_t* record) {
  return decodeFixed32(record + kZipOffset);
}
inline void setRecordZip(std::uint8_t* record, std::uint32_t zip) {
  encodeFixed32(record + kZipOffset, zip);
}
inline const std::uint8_t* recordKey(const std::uint8_t* record) { return record + kKeyOffset; }
inline std::uint8_t* recordKey(std::uint8_t* record) { return record + kKeyOffset; }
inline const std::uint8_t* recordCityState(const std::uint8_t* record) {
  return record + kCityStateOffset;
}
inline std::uint8_t* recordCityState(std::uint8_t* record) { return record + kCityStateOffset; }
inline const std::uint8_t* recordZipState(const std::uint8_t* record) {
  return record + kZipStateOffset;
}
inline std::uint8_t* recordZipState(std::uint8_t* record) { return record + kZipStateOffset; }

}  // namespace qvx::internal

#endif  // QVX_BUILDER_SOURCE_RECORD_H

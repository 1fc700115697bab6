// The fixed-size records of the stored tables that follow the codec model in
// an index file: the table builder writes them, the converter reads them.
// All integers little-endian; records packed with no gaps. The header gives
// each table's offset and count; sizes and offsets here are the format's.
//
//   ZipTable record (7 bytes), ascending by zip:
//     0  u32  zip         ZIP number
//     4  u8   stateIndex  StateRecordTable index of the ZIP code's own state
//     5  u16  cityIndex   CityTable index of the record's city key
//   CityTable record (27 bytes), ascending by key:
//     0  22   key         coded city-plus-state key
//    22  u8   stateIndex  StateRecordTable index of the city's state
//    23  u16  zipFirst    first index of the city's run in ZipsByCity
//    25  u16  zipCount    length of that run
//   StateRecordTable record (10 bytes), ascending by code:
//     0  2    code        two-letter state code
//     2  u16  zipFirst    run in ZipsByState
//     4  u16  zipCount
//     6  u16  cityFirst   run in CityKeyTable
//     8  u16  cityCount
//   ZipsByCity, ZipsByState: u32 ZIP numbers (4 bytes each).
//   CityKeyTable: 22-byte keys.
//   DirectoryEntry (4 bytes): u16 first, u16 count; a directory is 256 of them.
// The whole file, every region in one place: doc/format.md.
#ifndef QVX_STORAGE_TABLE_LAYOUT_H
#define QVX_STORAGE_TABLE_LAYOUT_H

#include <cstdint>

#include "qvxconv.h"
#include "storage/coding.h"

namespace qvx::internal {

// A coded city-plus-state key (codec/name_codec.h).
inline constexpr std::uint32_t kCodedKeySize = 22;
inline constexpr std::uint32_t kZipRecordSize = 7;
inline constexpr std::uint32_t kCityRecordSize = 27;
inline constexpr std::uint32_t kStateRecordSize = 10;
inline constexpr std::uint32_t kZipListEntrySize = 4;
inline constexpr std::uint32_t kDirectoryEntrySize = 4;
inline constexpr std::uint32_t kDirectoryEntries = 256;
inline constexpr std::uint32_t kDirectorySize = kDirectoryEntries * kDirectoryEntrySize;

// Field offsets.
inline constexpr std::uint32_t kZipRecordZip = 0;
inline constexpr std::uint32_t kZipRecordStateIndex = 4;
inline constexpr std::uint32_t kZipRecordCityIndex = 5;
inline constexpr std::uint32_t kCityRecordKey = 0;
inline constexpr std::uint32_t kCityRecordStateIndex = 22;
inline constexpr std::uint32_t kCityRecordZipFirst = 23;
inline constexpr std::uint32_t kCityRecordZipCount = 25;
inline constexpr std::uint32_t kStateRecordCode = 0;
inline constexpr std::uint32_t kStateRecordZipFirst = 2;
inline constexpr std::uint32_t kStateRecordZipCount = 4;
inline constexpr std::uint32_t kStateRecordCityFirst = 6;
inline constexpr std::uint32_t kStateRecordCityCount = 8;

// Format limits: link fields are 16 bits, state indexes 8 bits, ZIP numbers
// five decimal digits (the ZIP directory needs them below 2^17). The record
// limit is part of the public contract of a build, so it lives in qvxconv.h.
inline constexpr std::uint32_t kMaxTableRecords = qvx::kMaxIndexRecords;
inline constexpr std::uint32_t kMaxStates = 256;
inline constexpr std::uint32_t kMaxZip = 99999;

// The ZIP directory bucket of a ZIP number: bits 9 to 16 of a 17-bit number.
inline constexpr std::uint32_t kZipBits = 17;
inline constexpr std::uint32_t kBucketBits = 8;
inline std::uint32_t zipBucket(std::uint32_t zip24) {
  return (zip24 >> (kZipBits - kBucketBits)) & ((1u << kBucketBits) - 1u);
}

}  // namespace qvx::internal

#endif  // QVX_STORAGE_TABLE_LAYOUT_H

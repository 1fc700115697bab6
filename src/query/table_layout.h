// Record layouts of the stored tables that the converter reads, and the
// window size of its record windows. These are constants of the reader, not
// fields of the file: the header gives only each table's offset and count.
//
//   DirectoryEntry   (4 bytes)  0: u16 first   2: u16 count
//   StateRecordTable (10 bytes) 0: code[2]  2: u16 zipFirst  4: u16 zipCount
//                               6: u16 cityFirst  8: u16 cityCount
//   CityTable        (27 bytes) 0: key[22]  22: u8 stateIndex
//                               23: u16 zipFirst  25: u16 zipCount
//   ZipTable         (7 bytes)  0: u32 zip  4: u8 stateIndex  5: u16 cityIndex
//   CityKeyTable     (22 bytes) a coded key
//   ZipsByState, ZipsByCity (4 bytes) a u32 ZIP number
#ifndef QVX_QUERY_TABLE_LAYOUT_H
#define QVX_QUERY_TABLE_LAYOUT_H

#include <cstdint>

namespace qvx::internal {

// Least number of records a windowed table reads at a time.
inline constexpr std::uint32_t kWindowRecords = 16;

inline constexpr std::uint32_t kDirectoryEntrySize = 4;
inline constexpr std::uint32_t kDirectoryEntries = 256;

inline constexpr std::uint32_t kStateRecordSize = 10;
inline constexpr std::uint32_t kStateCodeOffset = 0;
inline constexpr std::uint32_t kStateZipFirstOffset = 2;
inline constexpr std::uint32_t kStateZipCountOffset = 4;
inline constexpr std::uint32_t kStateCityFirstOffset = 6;
inline constexpr std::uint32_t kStateCityCountOffset = 8;

inline constexpr std::uint32_t kCityRecordSize = 27;
inline constexpr std::uint32_t kCityKeyOffset = 0;
inline constexpr std::uint32_t kCityStateIndexOffset = 22;
inline constexpr std::uint32_t kCityZipFirstOffset = 23;
inline constexpr std::uint32_t kCityZipCountOffset = 25;

inline constexpr std::uint32_t kZipRecordSize = 7;
inline constexpr std::uint32_t kZipNumberOffset = 0;
inline constexpr std::uint32_t kZipStateIndexOffset = 4;
inline constexpr std::uint32_t kZipCityIndexOffset = 5;

inline constexpr std::uint32_t kCityKeyRecordSize = 22;
inline constexpr std::uint32_t kZipListRecordSize = 4;

// A run of records of a stored table: records first .. first + count - 1.
struct RecordRun {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_TABLE_LAYOUT_H

// The companion file's record sizes, bit fields and grid, shared by the
// writer (geo_writer.cc, where the layout is drawn) and the reader
// (geo_file.cc). doc/format.md describes the same layout.
#ifndef QVX_HOST_GEO_GEO_LAYOUT_H
#define QVX_HOST_GEO_GEO_LAYOUT_H

#include <cstdint>

namespace qvxhost::geo::layout {

inline constexpr char kMagic[4] = {'Q', 'V', 'G', '\0'};
inline constexpr std::uint32_t kVersion = 1;

// Header: magic, version, index length, index hash, file length, then one
// {offset, count} pair per region, in the order of Region.
enum Region : int {
  kCells,
  kPoints,
  kZipOrder,
  kCounties,
  kOtherNames,
  kUnplaced,
  kSources,
  kStrings,
  kRegionCount
};
inline constexpr std::uint32_t kRegionTableAt = 28;
inline constexpr std::uint32_t kHeaderSize = kRegionTableAt + 8 * kRegionCount;  // 92
// Bytes per record of each region; the strings region counts bytes.
inline constexpr std::uint32_t kRecordSize[kRegionCount] = {8, 8, 4, 10, 10, 4, 20, 1};
inline constexpr const char* kRegionName[kRegionCount] = {
    "cell directory",     "points",  "ZIP order", "counties", "other names",
    "unplaced ZIP codes", "sources", "strings"};

// Positions are whole micro-degrees. The grid cuts the globe into cells of
// one degree: band b holds latitudes [b - 90, b - 89) degrees and column c
// longitudes [c - 180, c - 179); latitude 90 and longitude 180 fall into the
// last band and column, at offset 0.
inline constexpr std::int32_t kMicro = 1000000;
inline constexpr std::int32_t kBands = 181;
inline constexpr std::int32_t kColumns = 361;
inline constexpr std::uint32_t kCellKeyLimit = kBands * kColumns;

inline constexpr std::uint32_t cellKey(std::int32_t band, std::int32_t column) {
  return static_cast<std::uint32_t>(band * kColumns + column);
}
inline constexpr std::int32_t bandOf(std::int32_t latitudeE6) {
  return (latitudeE6 + 90 * kMicro) / kMicro;
}
inline constexpr std::int32_t columnOf(std::int32_t longitudeE6) {
  return (longitudeE6 + 180 * kMicro) / kMicro;
}

// Point record, one little-endian u64; its value orders the points of a cell
// by longitude, then latitude, then ZIP code:
//   bits  0..16 zip, 17..36 latitude offset, 37..56 longitude offset, 57..63 zero
// Offsets are micro-degrees from the cell's south-west corner, below kMicro.
inline constexpr int kZipBits = 17;
inline constexpr int kOffsetBits = 20;
inline constexpr std::uint64_t kZipMask = (1u << kZipBits) - 1;
inline constexpr std::uint64_t kOffsetMask = (1u << kOffsetBits) - 1;
inline constexpr int kLatitudeShift = kZipBits;
inline constexpr int kLongitudeShift = kZipBits + kOffsetBits;
inline constexpr int kPointUsedBits = kZipBits + 2 * kOffsetBits;  // 57

inline constexpr std::uint64_t packPoint(std::uint32_t zip, std::uint32_t latitudeOffset,
                                         std::uint32_t longitudeOffset) {
  return zip | (static_cast<std::uint64_t>(latitudeOffset) << kLatitudeShift) |
         (static_cast<std::uint64_t>(longitudeOffset) << kLongitudeShift);
}
inline constexpr std::uint32_t pointZip(std::uint64_t point) {
  return static_cast<std::uint32_t>(point & kZipMask);
}
inline constexpr std::uint32_t pointLatitudeOffset(std::uint64_t point) {
  return static_cast<std::uint32_t>((point >> kLatitudeShift) & kOffsetMask);
}
inline constexpr std::uint32_t pointLongitudeOffset(std::uint64_t point) {
  return static_cast<std::uint32_t>((point >> kLongitudeShift) & kOffsetMask);
}

// ZIP order record, one u32, ascending by the ZIP code of its point:
//   bits 0..16 point number, 17..31 county number (kNoCounty: none)
inline constexpr int kPointNumberBits = 17;
inline constexpr std::uint32_t kPointNumberMask = (1u << kPointNumberBits) - 1;
inline constexpr std::uint32_t kNoCounty = 0x7FFF;
inline constexpr std::uint32_t kMaxCounties = kNoCounty;  // county numbers 0 .. 0x7FFE

// A text: bits 0..23 its offset in the strings region, 24..31 its length.
inline constexpr std::uint32_t kMaxTextLength = 255;
inline constexpr std::uint32_t kMaxStringBytes = 1u << 24;
inline constexpr std::uint32_t textRef(std::uint32_t offset, std::uint32_t length) {
  return offset | (length << 24);
}

// County FIPS code stored as its number, or kNoFips.
inline constexpr std::uint32_t kNoFips = 0xFFFFFFFF;
inline constexpr std::uint32_t kMaxZip = 99999;

}  // namespace qvxhost::geo::layout

#endif  // QVX_HOST_GEO_GEO_LAYOUT_H

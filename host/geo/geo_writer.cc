// The companion file (.qvxgeo): positions, counties and other names of the
// ZIP codes of one index. All integers little-endian (geo_coding.h), no gaps;
// the regions follow the header in the order below and end at the file's end.
// doc/format.md describes the same layout.
//
// Header (92 bytes):
//   offset size field
//        0    4 magic            "QVG\0"
//        4    4 version          1; readers refuse anything above
//        8    8 indexLength      identity of the index this file belongs to:
//       16    8 indexHash          its length, FNV-1a 64 of its first 100 bytes
//       24    4 fileLength       the whole file
//       28   64 8 x {u32 offset, u32 count}, one per region:
//
// Region          record  order and content
//   cells          8      ascending cellKey: u32 cellKey (band * 361 + column),
//                         u32 firstPoint (strictly ascending, the first is 0;
//                         a cell's points run to the next cell's first)
//   points         8      u64: zip (bits 0-16), latitude offset (17-36),
//                         longitude offset (37-56), 0 (57-63); offsets in
//                         micro-degrees from the cell's corner, below 10^6;
//                         ascending as u64 within a cell
//   zipOrder       4      u32: point number (bits 0-16), county (17-31,
//                         0x7FFF none); ascending by the point's zip
//   counties      10      state[2], u32 fips (or FFFFFFFF), u32 name text;
//                         ascending by (state, fips, name bytes)
//   otherNames    10      u32 zip, state[2], u32 name text; ascending by
//                         (zip, name bytes); each zip is one of the points
//   unplaced       4      u32 zip known without a position; ascending, none
//                         of them a point
//   sources       20      u32 name text, u16 year, u8 month, u8 day,
//                         u32 rowCount, u32 licence text, u32 credit text
//   strings        1      the texts' bytes; a text is u32 offset (bits 0-23)
//                         and length (24-31) within this region
//
// Band b holds latitudes [b-90, b-89) degrees, column c longitudes
// [c-180, c-179); 90 and 180 fall into band 180 and column 360 at offset 0.
// The cells are the file's spatial order: a radius query reads only the cells
// that its bounding box touches, and within a cell a longitude range.
#include "host/geo/geo_writer.h"

#include <algorithm>
#include <map>
#include <new>

#include "host/geo/atomic_file.h"
#include "host/geo/geo_coding.h"
#include "host/geo/geo_layout.h"
#include "host/geo/geo_tables.h"

namespace qvxhost::geo {
namespace {

using namespace layout;

struct SpatialPoint {
  std::uint32_t cell;
  std::uint64_t packed;
  std::uint32_t row;  // in GeoTables::placed
};

// The texts of the strings region, each stored once.
class StringPool {
 public:
  std::uint32_t add(const std::string& text) {
    auto [it, added] = offsets_.emplace(text, static_cast<std::uint32_t>(bytes_.size()));
    if (added) bytes_ += text;
    return textRef(it->second, static_cast<std::uint32_t>(text.size()));
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::map<std::string, std::uint32_t> offsets_;
  std::string bytes_;
};

std::vector<SpatialPoint> spatialOrder(const std::vector<PlacedZip>& placed) {
  std::vector<SpatialPoint> points;
  points.reserve(placed.size());
  for (std::uint32_t row = 0; row < placed.size(); ++row) {
    const PlacedZip& zip = placed[row];
    const std::int32_t band = bandOf(zip.latitudeE6);
    const std::int32_t column = columnOf(zip.longitudeE6);
    const auto latOffset = static_cast<std::uint32_t>(zip.latitudeE6 + 90 * kMicro - band * kMicro);
    const auto lonOffset =
        static_cast<std::uint32_t>(zip.longitudeE6 + 180 * kMicro - column * kMicro);
    points.push_back({cellKey(band, column), packPoint(zip.zip, latOffset, lonOffset), row});
  }
  std::sort(points.begin(), points.end(), [](const SpatialPoint& a, const SpatialPoint& b) {
    return a.cell != b.cell ? a.cell < b.cell : a.packed < b.packed;
  });
  return points;
}

void putState(std::string& out, const std::string& state) {
  out.push_back(state[0]);
  out.push_back(state[1]);
}

// The regions' bytes, each in its own buffer, in Region order.
void encodeRegions(const GeoTables& tables, std::string (&regions)[kRegionCount],
                   std::uint32_t (&counts)[kRegionCount]) {
  const std::vector<SpatialPoint> points = spatialOrder(tables.placed);
  std::vector<std::uint32_t> pointOfRow(points.size());
  for (std::uint32_t i = 0; i < points.size(); ++i) {
    if (i == 0 || points[i].cell != points[i - 1].cell) {
      putFixed32(regions[kCells], points[i].cell);
      putFixed32(regions[kCells], i);
      ++counts[kCells];
    }
    putFixed64(regions[kPoints], points[i].packed);
    pointOfRow[points[i].row] = i;
  }
  counts[kPoints] = counts[kZipOrder] = static_cast<std::uint32_t>(points.size());
  for (std::uint32_t row = 0; row < tables.placed.size(); ++row) {
    putFixed32(regions[kZipOrder],
               pointOfRow[row] | (tables.placed[row].county << kPointNumberBits));
  }
  StringPool pool;
  for (const StoredCounty& county : tables.counties) {
    putState(regions[kCounties], county.state);
    putFixed32(regions[kCounties], county.fips);
    putFixed32(regions[kCounties], pool.add(county.name));
  }
  for (const StoredOtherName& name : tables.otherNames) {
    putFixed32(regions[kOtherNames], name.zip);
    putState(regions[kOtherNames], name.state);
    putFixed32(regions[kOtherNames], pool.add(name.name));
  }
  for (std::uint32_t zip : tables.unplaced) putFixed32(regions[kUnplaced], zip);
  for (const StoredSource& source : tables.sources) {
    std::string& out = regions[kSources];
    putFixed32(out, pool.add(source.name));
    putFixed16(out, source.year);
    out.push_back(static_cast<char>(source.month));
    out.push_back(static_cast<char>(source.day));
    putFixed32(out, source.rowCount);
    putFixed32(out, pool.add(source.licence));
    putFixed32(out, pool.add(source.credit));
  }
  counts[kCounties] = static_cast<std::uint32_t>(tables.counties.size());
  counts[kOtherNames] = static_cast<std::uint32_t>(tables.otherNames.size());
  counts[kUnplaced] = static_cast<std::uint32_t>(tables.unplaced.size());
  counts[kSources] = static_cast<std::uint32_t>(tables.sources.size());
  regions[kStrings] = pool.bytes();
  counts[kStrings] = static_cast<std::uint32_t>(pool.bytes().size());
}

WriteResult encodeTables(const GeoTables& tables, const IndexIdentity& index, std::string& out) {
  std::string regions[kRegionCount];
  std::uint32_t counts[kRegionCount] = {};
  encodeRegions(tables, regions, counts);
  if (regions[kStrings].size() >= kMaxStringBytes) return {false, "texts above 16 MiB in all"};
  out.clear();
  out.append(kMagic, sizeof kMagic);
  putFixed32(out, kVersion);
  putFixed64(out, index.length);
  putFixed64(out, index.headerHash);
  putFixed32(out, 0);  // fileLength, set below
  std::uint64_t offset = kHeaderSize;
  for (int region = 0; region < kRegionCount; ++region) {
    putFixed32(out, static_cast<std::uint32_t>(offset));
    putFixed32(out, counts[region]);
    offset += regions[region].size();
  }
  for (const std::string& region : regions) out += region;
  setFixed32(out, 24, static_cast<std::uint32_t>(out.size()));
  WriteResult result{true, {}, out.size()};
  result.placed = counts[kPoints];
  result.unplaced = counts[kUnplaced];
  return result;
}

}  // namespace

WriteResult encodeGeoFile(const std::vector<GeoRow>& rows, const std::vector<GeoSource>& sources,
                          const IndexIdentity& index, std::string& out) {
  try {
    GeoTables tables;
    if (std::string problem = prepareGeoTables(rows, sources, tables); !problem.empty()) {
      return {false, problem};
    }
    return encodeTables(tables, index, out);
  } catch (const std::bad_alloc&) {
    return {false, "out of memory"};
  }
}

WriteResult writeGeoFile(const std::string& path, const std::vector<GeoRow>& rows,
                         const std::vector<GeoSource>& sources, const IndexIdentity& index) {
  std::string bytes;
  WriteResult result = encodeGeoFile(rows, sources, index, bytes);
  if (!result.ok) {
    result.error = path + ": " + result.error;
    return result;
  }
  if (std::string problem = replaceFileAtomically(path, bytes); !problem.empty()) {
    return {false, problem};
  }
  return result;
}

}  // namespace qvxhost::geo

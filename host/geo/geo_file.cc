/*
 * Opens a companion file and answers lookups straight from its bytes. openBeside finds the path
 * and the index's identity, open reads the file, and openBytes checks the image and compares
 * identities before a GeoFile exists. After that, a lookup turns a record number into an address
 * through the region offsets and decodes the integers there. A ZIP code's position takes the
 * longest path: its row in the ZIP order, the point number in that row, the cell whose run holds
 * the point, then the point's offsets added to the cell's south-west corner.
 */
#include "host/geo/geo_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "host/geo/geo_coding.h"
#include "host/geo/index_identity.h"

namespace qvxhost::geo {
namespace {

using namespace layout;

// Sixteen digits and the terminating zero take 17 of the 19 bytes; leading zeros are kept, so two
// hashes in a message line up.
std::string hex(std::uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The whole file in one read. Empty text on success, else why not.
std::string readWholeFile(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::strerror(errno);
  struct stat info;
  std::string problem;
  if (::fstat(::fileno(file), &info) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if (info.st_size > 0xFFFFFFFF) {
    problem = "larger than a geography file can be (4 GiB)";
  } else {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    // A short count also catches a file that shrank after fstat.
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
      problem = "read failed";
    }
  }
  std::fclose(file);
  return problem;
}

OpenResult refused(GeoOpenStatus status, std::string error) {
  return {status, std::move(error), nullptr};
}

}  // namespace

GeoFile::GeoFile(std::string bytes, const std::uint32_t (&offsets)[kRegionCount],
                 const std::uint32_t (&counts)[kRegionCount], IndexIdentity index)
    : bytes_(std::move(bytes)), index_(index) {
  std::copy(std::begin(offsets), std::end(offsets), offsets_);
  std::copy(std::begin(counts), std::end(counts), counts_);
}

OpenResult GeoFile::openBeside(const std::string& indexPath) {
  const std::string path = companionPathFor(indexPath);
  struct stat info {};
  // Just ENOENT counts as missing; a stat that fails for another reason goes on to the steps
  // below, which report their own errors.
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
    OpenResult result;
    result.status = GeoOpenStatus::missing;
    result.error = "no positions in this index (no " + path + " beside it)";
    return result;
  }
  const IdentityResult identity = readIndexIdentity(indexPath);
  if (!identity.ok) {
    OpenResult result;
    // The status stays at OpenResult's default, fileError.
    result.error = identity.error;
    return result;
  }
  return open(path, identity.identity);
}

OpenResult GeoFile::open(const std::string& path, const IndexIdentity& index) {
  try {
    std::string bytes;
    if (std::string problem = readWholeFile(path, bytes); !problem.empty()) {
      return refused(GeoOpenStatus::fileError,
                     path + ": cannot read the geography file: " + problem);
    }
    return openBytes(std::move(bytes), index, path);
  } catch (const std::bad_alloc&) {
    return refused(GeoOpenStatus::outOfMemory, path + ": out of memory");
  }
}

OpenResult GeoFile::openBytes(std::string bytes, const IndexIdentity& index,
                              const std::string& name) {
  try {
    GeoRegions regions;
    bool newer = false;
    if (std::string problem = checkGeoImage(bytes, regions, newer); !problem.empty()) {
      return refused(newer ? GeoOpenStatus::newerVersion : GeoOpenStatus::formatError,
                     name + ": damaged geography file: " + problem);
    }
    if (regions.index != index) {
      return refused(GeoOpenStatus::wrongIndex,
                     name + ": geography file of another index (built for an index of " +
                         std::to_string(regions.index.length) + " bytes, header hash " +
                         hex(regions.index.headerHash) + "; this index has " +
                         std::to_string(index.length) + " bytes, header hash " +
                         hex(index.headerHash) + "): build it again for this index");
    }
    OpenResult result{GeoOpenStatus::ok, {}, nullptr};
    // The constructor is private, which rules out make_unique. The offsets are distances from the
    // start of the image, not pointers, so they still hold after the bytes move.
    result.file.reset(new GeoFile(std::move(bytes), regions.offsets, regions.counts, index));
    return result;
  } catch (const std::bad_alloc&) {
    return refused(GeoOpenStatus::outOfMemory, name + ": out of memory");
  }
}

// No bounds check here: record must be below the region's count. Record 3 of the counties, at 10
// bytes each, starts 30 bytes into its region.
const std::uint8_t* GeoFile::at(Region region, std::uint32_t record) const {
  return reinterpret_cast<const std::uint8_t*>(bytes_.data()) + offsets_[region] +
         static_cast<std::size_t>(record) * kRecordSize[region];
}

// The low 24 bits are the offset and the high 8 the length: 0x05000010 gives 5 bytes from byte 16
// of the strings.
std::string_view GeoFile::text(std::uint32_t ref) const {
  return std::string_view(bytes_).substr(offsets_[kStrings] + (ref & 0xFFFFFF), ref >> 24);
}

GeoCell GeoFile::cellAt(std::uint32_t cell) const {
  const std::uint8_t* record = at(kCells, cell);
  GeoCell result;
  result.key = getFixed32(record);
  result.first = getFixed32(record + 4);
  // A run ends where the next cell's begins; record + 12 is the first-point field of the next
  // 8-byte record, which the last cell does not have.
  result.end = cell + 1 < cellCount() ? getFixed32(record + 12) : pointCount();
  // Key 47000 is band 130 (47000 / 361) and column 70 (the remainder), so the corner is at 40
  // degrees latitude and -110 longitude. The casts make the subtraction signed.
  result.southE6 = static_cast<std::int32_t>(result.key / kColumns) * kMicro - 90 * kMicro;
  result.westE6 = static_cast<std::int32_t>(result.key % kColumns) * kMicro - 180 * kMicro;
  return result;
}

std::uint32_t GeoFile::lowerBoundCell(std::uint32_t key) const {
  std::uint32_t low = 0, high = cellCount();
  while (low < high) {
    const std::uint32_t mid = low + (high - low) / 2;
    if (getFixed32(at(kCells, mid)) < key)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

// Cell low always starts at or before point, which holds at 0 because the first cell starts at
// point 0. With first points 0, 4, 9 and point 6, mid 1 raises low to 1, mid 2 lowers high to 2,
// and cell 1 is the answer.
std::uint32_t GeoFile::cellOfPoint(std::uint32_t point) const {
  // The last cell whose first point is not above point.
  std::uint32_t low = 0, high = cellCount();
  while (high - low > 1) {
    const std::uint32_t mid = low + (high - low) / 2;
    if (getFixed32(at(kCells, mid) + 4) <= point)
      low = mid;
    else
      high = mid;
  }
  return low;
}

std::uint64_t GeoFile::packedPoint(std::uint32_t point) const {
  return getFixed64(at(kPoints, point));
}

// A point record holds no absolute position: a south edge of 40000000 and an offset of 250000 give
// 40250000, or 40.25 degrees.
StoredPosition GeoFile::pointIn(const GeoCell& cell, std::uint32_t point) const {
  const std::uint64_t packed = packedPoint(point);
  return {pointZip(packed), cell.southE6 + static_cast<std::int32_t>(pointLatitudeOffset(packed)),
          cell.westE6 + static_cast<std::int32_t>(pointLongitudeOffset(packed))};
}

// The ZIP order stores point numbers, not ZIP codes, so each probe goes through the point to read
// its ZIP code.
std::optional<std::uint32_t> GeoFile::zipRow(std::uint32_t zip) const {
  std::uint32_t low = 0, high = pointCount();
  while (low < high) {
    const std::uint32_t mid = low + (high - low) / 2;
    const std::uint32_t found = pointZip(packedPoint(zipRowPoint(mid)));
    if (found == zip) return mid;
    if (found < zip)
      low = mid + 1;
    else
      high = mid;
  }
  return std::nullopt;
}

std::uint32_t GeoFile::zipRowPoint(std::uint32_t row) const {
  return getFixed32(at(kZipOrder, row)) & kPointNumberMask;
}

// The upper 15 bits; when all are set the result equals kNoCounty.
std::uint32_t GeoFile::zipRowCounty(std::uint32_t row) const {
  return getFixed32(at(kZipOrder, row)) >> kPointNumberBits;
}

StoredPosition GeoFile::positionOfZipRow(std::uint32_t row) const {
  const std::uint32_t point = zipRowPoint(row);
  return pointIn(cellAt(cellOfPoint(point)), point);
}

// Unlike the ZIP order, this region holds the ZIP codes themselves, ascending, so one read per
// probe is enough.
bool GeoFile::isUnplaced(std::uint32_t zip) const {
  std::uint32_t low = 0, high = count(kUnplaced);
  while (low < high) {
    const std::uint32_t mid = low + (high - low) / 2;
    const std::uint32_t found = getFixed32(at(kUnplaced, mid));
    if (found == zip) return true;
    if (found < zip)
      low = mid + 1;
    else
      high = mid;
  }
  return false;
}

StoredCountyView GeoFile::countyAt(std::uint32_t county) const {
  const std::uint8_t* record = at(kCounties, county);
  // The FIPS code sits at byte 2 and the name reference at byte 6, not aligned for a u32;
  // getFixed32 reads byte by byte, so that does not matter.
  return {std::string_view(reinterpret_cast<const char*>(record), 2), getFixed32(record + 2),
          text(getFixed32(record + 6))};
}

StoredOtherNameView GeoFile::otherNameAt(std::uint32_t i) const {
  const std::uint8_t* record = at(kOtherNames, i);
  return {getFixed32(record), std::string_view(reinterpret_cast<const char*>(record + 4), 2),
          text(getFixed32(record + 6))};
}

std::vector<GeoSource> GeoFile::sources() const {
  std::vector<GeoSource> result;
  for (std::uint32_t i = 0; i < count(kSources); ++i) {
    const std::uint8_t* record = at(kSources, i);
    // Even the widest values the fields can hold, 65535-255-255, take 14 bytes with the
    // terminator.
    char date[16];
    std::snprintf(date, sizeof date, "%04u-%02u-%02u", unsigned{getFixed16(record + 4)},
                  unsigned{record[6]}, unsigned{record[7]});
    result.push_back({std::string(text(getFixed32(record))), date, getFixed32(record + 8),
                      std::string(text(getFixed32(record + 12))),
                      std::string(text(getFixed32(record + 16)))});
  }
  return result;
}

}  // namespace qvxhost::geo

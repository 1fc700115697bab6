// GeoFile: an open companion file, read into memory in one read and checked
// whole before use (geo_file_check.cc), so that no later read can leave it.
// Its accessors hand out decoded records; views of texts point into the
// file's bytes and stay valid as long as the GeoFile. A GeoFile does not
// change after open: any number of threads may read it at once.
#ifndef QVX_HOST_GEO_GEO_FILE_H
#define QVX_HOST_GEO_GEO_FILE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/geo/geo_layout.h"
#include "host/geo/geo_types.h"

namespace qvxhost::geo {

class GeoFile;

enum class GeoOpenStatus {
  ok,
  fileError,    // cannot be opened or read
  formatError,  // not a companion file, or damaged or truncated
  newerVersion,
  wrongIndex,  // built for another index
  outOfMemory,
  missing,  // no companion file beside the index
};

struct OpenResult {
  GeoOpenStatus status = GeoOpenStatus::fileError;
  std::string error;  // names the file, when status != ok
  std::unique_ptr<GeoFile> file;
};

// One cell of the grid and its run of points [first, end).
struct GeoCell {
  std::uint32_t key = 0;
  std::uint32_t first = 0;
  std::uint32_t end = 0;
  std::int32_t southE6 = 0;  // latitude of the cell's south edge, micro-degrees
  std::int32_t westE6 = 0;   // longitude of its west edge
};

struct StoredPosition {
  std::uint32_t zip = 0;
  std::int32_t latitudeE6 = 0;
  std::int32_t longitudeE6 = 0;
};

struct StoredCountyView {
  std::string_view state;
  std::uint32_t fips = layout::kNoFips;
  std::string_view name;
};

struct StoredOtherNameView {
  std::uint32_t zip = 0;
  std::string_view state;
  std::string_view name;
};

class GeoFile {
 public:
  // Reads and checks the file at path; it must have been built for index.
  static OpenResult open(const std::string& path, const IndexIdentity& index);
  // The companion file beside the index at indexPath (companionPathFor),
  // which must have been built for that index. When there is none, the
  // status is `missing` and the error says that the index has no positions.
  static OpenResult openBeside(const std::string& indexPath);
  // The same checks over bytes already in memory; name stands for the file
  // in messages.
  static OpenResult openBytes(std::string bytes, const IndexIdentity& index,
                              const std::string& name);

  GeoFile(const GeoFile&) = delete;
  GeoFile& operator=(const GeoFile&) = delete;

  IndexIdentity index() const { return index_; }
  std::size_t byteSize() const { return bytes_.size(); }

  std::uint32_t cellCount() const { return count(layout::kCells); }
  // REQUIRES: cell < cellCount().
  GeoCell cellAt(std::uint32_t cell) const;
  // The first cell whose key is not below key (cellCount() when none).
  std::uint32_t lowerBoundCell(std::uint32_t key) const;
  // The cell that holds point. REQUIRES: point < pointCount().
  std::uint32_t cellOfPoint(std::uint32_t point) const;

  std::uint32_t pointCount() const { return count(layout::kPoints); }
  // REQUIRES: cell.first <= point < cell.end.
  StoredPosition pointIn(const GeoCell& cell, std::uint32_t point) const;
  // The raw u64 of a point, for searches on its longitude offset.
  std::uint64_t packedPoint(std::uint32_t point) const;

  // The place of zip in the ZIP order, if it has a position.
  std::optional<std::uint32_t> zipRow(std::uint32_t zip) const;
  // REQUIRES: row < pointCount().
  std::uint32_t zipRowPoint(std::uint32_t row) const;
  std::uint32_t zipRowCounty(std::uint32_t row) const;  // or layout::kNoCounty
  StoredPosition positionOfZipRow(std::uint32_t row) const;
  // Whether zip is known to the data without a position.
  bool isUnplaced(std::uint32_t zip) const;

  std::uint32_t countyCount() const { return count(layout::kCounties); }
  StoredCountyView countyAt(std::uint32_t county) const;  // REQUIRES: < countyCount()
  std::uint32_t otherNameCount() const { return count(layout::kOtherNames); }
  StoredOtherNameView otherNameAt(std::uint32_t i) const;  // REQUIRES: < otherNameCount()
  std::vector<GeoSource> sources() const;

 private:
  GeoFile(std::string bytes, const std::uint32_t (&offsets)[layout::kRegionCount],
          const std::uint32_t (&counts)[layout::kRegionCount], IndexIdentity index);
  const std::uint8_t* at(layout::Region region, std::uint32_t record) const;
  std::uint32_t count(layout::Region region) const { return counts_[region]; }
  std::string_view text(std::uint32_t ref) const;

  std::string bytes_;  // the whole file
  std::uint32_t offsets_[layout::kRegionCount];
  std::uint32_t counts_[layout::kRegionCount];
  IndexIdentity index_;
};

// The region table of a file image, filled by checkGeoImage.
struct GeoRegions {
  std::uint32_t offsets[layout::kRegionCount] = {};
  std::uint32_t counts[layout::kRegionCount] = {};
  IndexIdentity index;
};

// Checks every field of image; empty when it is a whole, valid companion
// file, else what is wrong (without the file's name). Sets newer when the
// version is above this reader's.
std::string checkGeoImage(std::string_view image, GeoRegions& regions, bool& newer);

}  // namespace qvxhost::geo

#endif  // QVX_HOST_GEO_GEO_FILE_H

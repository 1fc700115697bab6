// The plain values that the companion file's writer and queries take and
// give: rows, sources, the identity of an index, outcomes and distances.
// Front ends (the tool, Python, the web service) build and read these
// directly; nothing here owns a file.
#ifndef QVX_HOST_GEO_GEO_TYPES_H
#define QVX_HOST_GEO_GEO_TYPES_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvxhost::geo {

// What ties a companion file to the index it was built with: the index
// file's length and the 64-bit FNV-1a hash of its first 100 bytes (the
// header, which holds every table's offset and count and the data date).
struct IndexIdentity {
  std::uint64_t length = 0;
  std::uint64_t headerHash = 0;
  bool operator==(const IndexIdentity&) const = default;
};

// One ZIP code handed to the writer. A row without a position (either
// coordinate missing, or both 0) is kept only as "known, no position".
struct GeoRow {
  std::uint32_t zip = 0;                // 0 .. 99999, unique among the rows
  std::optional<double> latitude;       // degrees, -90 .. 90
  std::optional<double> longitude;      // degrees, -180 .. 180
  std::string state;                    // two letters; needed with a county or other names
  std::string county;                   // county name, may be empty
  std::string countyFips;               // five digits (state + county), or empty
  std::vector<std::string> otherNames;  // older city names, usually none
};

// One source of the data, listed by `qvx info` and the other front ends.
struct GeoSource {
  std::string name;
  std::string date;  // YYYY-MM-DD, a real calendar day
  std::uint32_t rowCount = 0;
  std::string licence;
  std::string credit;
};

struct GeoPoint {
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
};

enum class DistanceUnit { miles, kilometres };

// The outcome of a query. noKnownPosition: the ZIP code is known to the
// data but has no position, so it has no distance and no neighbours.
enum class GeoOutcome {
  ok,
  notFound,
  noKnownPosition,
  invalidArgument,
  outOfMemory,
};
const char* describeOutcome(GeoOutcome outcome) noexcept;

struct ZipDistance {
  std::uint32_t zip = 0;
  double distance = 0;  // in the unit asked for
  bool operator==(const ZipDistance&) const = default;
};

struct DistanceResult {
  GeoOutcome outcome = GeoOutcome::ok;
  double distance = 0;
};

// ZIP codes sorted by distance, then by ZIP code.
struct NearResult {
  GeoOutcome outcome = GeoOutcome::ok;
  std::vector<ZipDistance> zips;
};

struct ZipListResult {
  GeoOutcome outcome = GeoOutcome::ok;
  std::vector<std::uint32_t> zips;  // ascending
};

struct County {
  std::string state;  // two upper-case letters
  std::string name;   // may be empty when only the code is known
  std::string fips;   // five digits, or empty
};

struct CountyResult {
  GeoOutcome outcome = GeoOutcome::ok;
  County county;
};

struct OtherNamesResult {
  GeoOutcome outcome = GeoOutcome::ok;
  std::vector<std::string> names;  // ascending by bytes
};

}  // namespace qvxhost::geo

#endif  // QVX_HOST_GEO_GEO_TYPES_H

// Any byte string opened as a geography companion file. Opening it ends with
// a refusal or an open file, never a crash, a leak or a read outside the
// bytes; an open file answers every question with an outcome, and its fast
// radius and nearest answers equal the plain scan's, sorted by distance and
// ZIP code, each within the radius.
//
// Input: the file's bytes. It is opened for the index identity its own
// header names (so that the identity check does not stop every input), and
// once more for another identity, which must be refused.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "host/geo/geo_file.h"
#include "host/geo/geo_queries.h"
#include "host/geo/reference_scan.h"

namespace {

using namespace qvxhost::geo;
using qvx::fuzz::check;

IndexIdentity identityNamedIn(const std::string& bytes) {
  IndexIdentity identity;
  for (int i = 0; i < 8 && 8 + i < static_cast<int>(bytes.size()); ++i) {
    identity.length |= std::uint64_t{static_cast<std::uint8_t>(bytes[8 + i])} << (8 * i);
  }
  for (int i = 0; i < 8 && 16 + i < static_cast<int>(bytes.size()); ++i) {
    identity.headerHash |= std::uint64_t{static_cast<std::uint8_t>(bytes[16 + i])} << (8 * i);
  }
  return identity;
}

void checkSorted(const NearResult& result, double radius, const char* what) {
  for (std::size_t i = 0; i < result.zips.size(); ++i) {
    check(result.zips[i].distance <= radius && result.zips[i].zip <= 99999, what, "out of range");
    if (i == 0) continue;
    const ZipDistance& a = result.zips[i - 1];
    const ZipDistance& b = result.zips[i];
    check(a.distance < b.distance || (a.distance == b.distance && a.zip < b.zip), what,
          "not sorted");
  }
}

void askAround(const GeoFile& file, const GeoQueries& queries, std::uint32_t zip) {
  const PositionResult from = queries.position(zip);
  check(from.outcome == GeoOutcome::ok, "position of a stored ZIP code");
  for (double miles : {0.0, 3.0, 60.0, 900.0}) {
    const NearResult fast = queries.near(zip, miles, DistanceUnit::miles);
    checkSorted(fast, miles, "near");
    check(fast.zips == nearReference(file, from.position, miles, DistanceUnit::miles).zips,
          "near equals the plain scan");
  }
  for (std::size_t k : {1, 7}) {
    const NearResult fast = queries.nearest(from.position, k, DistanceUnit::kilometres);
    check(fast.zips == nearestReference(file, from.position, k, DistanceUnit::kilometres).zips,
          "nearest equals the plain scan");
  }
  const CountyResult county = queries.county(zip);
  check(county.outcome == GeoOutcome::ok, "county of a stored ZIP code");
  // By its code the county is found again; by its name only where the name
  // reads as one (a damaged file may hold any text there).
  if (!county.county.fips.empty()) {
    check(queries.countyZips(county.county.state, county.county.fips).outcome == GeoOutcome::ok,
          "the ZIP codes of a ZIP code's county");
  } else if (!county.county.state.empty()) {
    (void)queries.countyZips(county.county.state, county.county.name);
  }
  for (const std::string& name : queries.otherNames(zip).names) {
    (void)queries.zipsFormerlyNamed(name, county.county.state);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const IndexIdentity identity = identityNamedIn(bytes);
  OpenResult opened = GeoFile::openBytes(bytes, identity, "input.qvxgeo");
  check((opened.status == GeoOpenStatus::ok) == (opened.file != nullptr), "open result");
  if (!opened.file) {
    check(opened.error.rfind("input.qvxgeo: ", 0) == 0, "a refusal names the file", opened.error);
    return 0;
  }
  const IndexIdentity other{identity.length + 1, identity.headerHash};
  check(GeoFile::openBytes(bytes, other, "input.qvxgeo").status == GeoOpenStatus::wrongIndex,
        "another index is refused");
  const GeoFile& file = *opened.file;
  const GeoQueries queries(file);
  (void)file.sources();
  // A few stored ZIP codes as centres, and a few that are not stored.
  for (std::uint32_t i = 0; i < file.pointCount() && i < 4; ++i) {
    const GeoCell cell = file.cellAt(file.cellOfPoint(i));
    askAround(file, queries, file.pointIn(cell, i).zip);
  }
  for (std::uint32_t zip : {0u, 501u, 99999u, 100000u}) {
    (void)queries.distance(zip, 501, DistanceUnit::miles);
    (void)queries.county(zip);
  }
  const GeoPoint points[] = {{0, 0}, {90, 180}, {-45.5, -179.99}, {40.7, -74}};
  for (GeoPoint point : points) {
    check(queries.nearest(point, 3, DistanceUnit::miles).zips ==
              nearestReference(file, point, 3, DistanceUnit::miles).zips,
          "nearest of a point equals the plain scan");
  }
  return 0;
}

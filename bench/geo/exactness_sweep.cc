/*
 * Checks fast geographic queries against a reference scan of the same file and counts the answers
 * that differ. Each sweep builds both engines, puts the same questions to them and passes each
 * pair of results to a shared tally, which keeps the details of the first mismatch only. The last
 * two functions supply inputs for the sweeps: random points and the ZIP codes that the file
 * places.
 */
#include "exactness_sweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "host/geo/geo_queries.h"
#include "host/geo/great_circle.h"
#include "host/geo/reference_scan.h"

namespace qvxhost::geo::bench {
namespace {

std::string describe(const char* what, GeoPoint centre, double parameter, const NearResult& fast,
                     const NearResult& reference) {
  // Counts the leading ZIP codes the lists share, so the place is zero-based: 5,7,9 against 5,7,8
  // gives 2. If one list is the start of the other, it is the shorter length.
  std::size_t at = 0;
  while (at < fast.zips.size() && at < reference.zips.size() &&
         fast.zips[at] == reference.zips[at]) {
    ++at;
  }
  return std::string(what) + " at " + std::to_string(centre.latitude) + "," +
         std::to_string(centre.longitude) + " (" + std::to_string(parameter) + "): fast " +
         std::to_string(fast.zips.size()) + " ZIP codes, reference " +
         std::to_string(reference.zips.size()) + ", first difference at place " +
         std::to_string(at);
}

void tally(SweepReport& report, const char* what, GeoPoint centre, double parameter,
           const NearResult& fast, const NearResult& reference) {
  ++report.queries;
  // The lists must agree in order as well as in content, so the same ZIP codes in another order
  // are a mismatch.
  if (fast.outcome == reference.outcome && fast.zips == reference.zips) return;
  if (report.mismatches++ == 0) {
    report.firstMismatch = describe(what, centre, parameter, fast, reference);
  }
}

}  // namespace

SweepReport sweepRadius(const GeoFile& file, const std::vector<std::uint32_t>& centres,
                        const std::vector<double>& radii, DistanceUnit unit) {
  const GeoQueries queries(file);
  const ReferenceScan scan(file);
  SweepReport report;
  for (std::uint32_t zip : centres) {
    // The position is used without looking at the outcome, so the centres should be ZIP codes
    // placed in the file, as placedZips returns them.
    const PositionResult centre = queries.position(zip);
    // The scan takes all radii in one call, and its results are matched to the radii by index. The
    // fast query below is given the ZIP code itself, so its own lookup of the centre is tested
    // too.
    const std::vector<NearResult> references = scan.nearEach(centre.position, radii, unit);
    for (std::size_t r = 0; r < radii.size(); ++r) {
      tally(report, "radius", centre.position, radii[r], queries.near(zip, radii[r], unit),
            references[r]);
    }
  }
  return report;
}

SweepReport sweepRadiusFromPoints(const GeoFile& file, const std::vector<GeoPoint>& points,
                                  const std::vector<double>& radii, DistanceUnit unit) {
  const GeoQueries queries(file);
  const ReferenceScan scan(file);
  SweepReport report;
  for (GeoPoint point : points) {
    const std::vector<NearResult> references = scan.nearEach(point, radii, unit);
    for (std::size_t r = 0; r < radii.size(); ++r) {
      tally(report, "radius", point, radii[r], queries.near(point, radii[r], unit), references[r]);
    }
  }
  return report;
}

SweepReport sweepNearest(const GeoFile& file, const std::vector<GeoPoint>& points, std::size_t k,
                         DistanceUnit unit) {
  const GeoQueries queries(file);
  const ReferenceScan scan(file);
  SweepReport report;
  for (GeoPoint point : points) {
    // k becomes a double only to fit the parameter shown in a mismatch message.
    tally(report, "nearest", point, static_cast<double>(k), queries.nearest(point, k, unit),
          scan.nearest(point, k, unit));
  }
  return report;
}

std::vector<GeoPoint> randomPoints(const GeoFile& file, std::uint32_t seed, std::size_t count) {
  // The box starts inside out, so the first point sets both corners. With no points it stays that
  // way, and the test on low and high below then sends every draw to the whole globe.
  GeoPoint low{90, 180}, high{-90, -180};
  for (std::uint32_t c = 0; c < file.cellCount(); ++c) {
    const GeoCell cell = file.cellAt(c);
    for (std::uint32_t p = cell.first; p < cell.end; ++p) {
      const GeoPoint point =
          degreesOf(file.pointIn(cell, p).latitudeE6, file.pointIn(cell, p).longitudeE6);
      low = {std::min(low.latitude, point.latitude), std::min(low.longitude, point.longitude)};
      high = {std::max(high.latitude, point.latitude), std::max(high.longitude, point.longitude)};
    }
  }
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<GeoPoint> points;
  for (std::size_t i = 0; i < count; ++i) {
    // Even places fall in the box around the file's points and odd ones anywhere on the globe, so
    // far-off centres are covered as well.
    if (i % 2 == 0 && low.latitude <= high.latitude) {
      points.push_back({low.latitude + unit(random) * (high.latitude - low.latitude),
                        low.longitude + unit(random) * (high.longitude - low.longitude)});
    } else {
      // The arcsine spreads points evenly by area; a uniform latitude would crowd them at the
      // poles. A draw of 0.5 gives the equator and 0.75 gives 30 degrees north.
      const double latitude = std::asin(2 * unit(random) - 1) * 180 / std::numbers::pi;
      points.push_back({std::clamp(latitude, -90.0, 90.0), -180 + 360 * unit(random)});
    }
  }
  return points;
}

std::vector<std::uint32_t> placedZips(const GeoFile& file) {
  std::vector<std::uint32_t> zips;
  for (std::uint32_t c = 0; c < file.cellCount(); ++c) {
    const GeoCell cell = file.cellAt(c);
    for (std::uint32_t p = cell.first; p < cell.end; ++p) zips.push_back(file.pointIn(cell, p).zip);
  }
  // The points are gathered cell by cell, so sorting makes the result independent of the cell
  // layout. Repeated ZIP codes are kept.
  std::sort(zips.begin(), zips.end());
  return zips;
}

}  // namespace qvxhost::geo::bench

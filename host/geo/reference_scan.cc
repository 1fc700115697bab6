#include "reference_scan.h"

#include <algorithm>
#include <utility>

#include "geo_queries.h"

namespace qvx::geo {

ReferenceScan::ReferenceScan(const GeoFile& file) {
  zips_.reserve(file.pointCount());
  points_.reserve(file.pointCount());
  for (std::uint32_t c = 0; c < file.cellCount(); ++c) {
    const GeoCell cell = file.cellAt(c);
    for (std::uint32_t point = cell.first; point < cell.end; ++point) {
      const StoredPosition p = file.pointIn(cell, point);
      zips_.push_back(p.zip);
      points_.push_back(prepare(degreesOf(p.latitudeE6, p.longitudeE6)));
    }
  }
}

std::vector<ZipDistance> ReferenceScan::everyDistance(GeoPoint centre, DistanceUnit unit) const {
  const PreparedPoint from = prepare(centre);
  std::vector<ZipDistance> all(points_.size());
  for (std::size_t i = 0; i < points_.size(); ++i) {
    all[i] = {zips_[i], distanceIn(unit, from, points_[i])};
  }
  return all;
}

NearResult ReferenceScan::near(GeoPoint centre, double radius, DistanceUnit unit) const {
  return std::move(nearEach(centre, {radius}, unit).front());
}

std::vector<NearResult> ReferenceScan::nearEach(GeoPoint centre, const std::vector<double>& radii,
                                                DistanceUnit unit) const {
  const std::vector<ZipDistance> all = everyDistance(centre, unit);
  std::vector<NearResult> results(radii.size());
  for (std::size_t r = 0; r < radii.size(); ++r) {
    for (const ZipDistance& zip : all) {
      if (zip.distance <= radii[r]) results[r].zips.push_back(zip);
    }
    sortByDistance(results[r].zips);
  }
  return results;
}

NearResult ReferenceScan::nearest(GeoPoint centre, std::size_t k, DistanceUnit unit) const {
  NearResult result;
  result.zips = everyDistance(centre, unit);
  const std::size_t kept = std::min(k, result.zips.size());
  std::partial_sort(result.zips.begin(), result.zips.begin() + static_cast<std::ptrdiff_t>(kept),
                    result.zips.end(), [](const ZipDistance& a, const ZipDistance& b) {
                      return a.distance != b.distance ? a.distance < b.distance : a.zip < b.zip;
                    });
  result.zips.resize(kept);
  return result;
}

NearResult nearReference(const GeoFile& file, GeoPoint centre, double radius, DistanceUnit unit) {
  NearResult result;
  const PreparedPoint from = prepare(centre);
  for (std::uint32_t c = 0; c < file.cellCount(); ++c) {
    const GeoCell cell = file.cellAt(c);
    for (std::uint32_t point = cell.first; point < cell.end; ++point) {
      const StoredPosition p = file.pointIn(cell, point);
      const double d = distanceIn(unit, from, prepare(degreesOf(p.latitudeE6, p.longitudeE6)));
      if (d <= radius) result.zips.push_back({p.zip, d});
    }
  }
  sortByDistance(result.zips);
  return result;
}

NearResult nearestReference(const GeoFile& file, GeoPoint centre, std::size_t k,
                            DistanceUnit unit) {
  return ReferenceScan(file).nearest(centre, k, unit);
}

}  // namespace qvx::geo

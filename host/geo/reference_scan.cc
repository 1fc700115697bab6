#include "reference_scan.h"

#include <algorithm>

#include "geo_queries.h"
#include "great_circle.h"

namespace qvx::geo {
namespace {

std::vector<ZipDistance> everyDistance(const GeoFile& file, GeoPoint centre, DistanceUnit unit) {
  std::vector<ZipDistance> all;
  all.reserve(file.pointCount());
  for (std::uint32_t c = 0; c < file.cellCount(); ++c) {
    const GeoCell cell = file.cellAt(c);
    for (std::uint32_t point = cell.first; point < cell.end; ++point) {
      const StoredPosition p = file.pointIn(cell, point);
      all.push_back({p.zip, distanceIn(unit, centre, degreesOf(p.latitudeE6, p.longitudeE6))});
    }
  }
  return all;
}

}  // namespace

NearResult nearReference(const GeoFile& file, GeoPoint centre, double radius, DistanceUnit unit) {
  NearResult result;
  for (const ZipDistance& zip : everyDistance(file, centre, unit)) {
    if (zip.distance <= radius) result.zips.push_back(zip);
  }
  sortByDistance(result.zips);
  return result;
}

NearResult nearestReference(const GeoFile& file, GeoPoint centre, std::size_t k,
                            DistanceUnit unit) {
  NearResult result;
  result.zips = everyDistance(file, centre, unit);
  const std::size_t kept = std::min(k, result.zips.size());
  std::partial_sort(result.zips.begin(), result.zips.begin() + static_cast<std::ptrdiff_t>(kept),
                    result.zips.end(), [](const ZipDistance& a, const ZipDistance& b) {
                      return a.distance != b.distance ? a.distance < b.distance : a.zip < b.zip;
                    });
  result.zips.resize(kept);
  return result;
}

}  // namespace qvx::geo

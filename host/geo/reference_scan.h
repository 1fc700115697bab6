// The plain answers of the radius and nearest queries: every stored position,
// one after the other, through the same distance function as the fast paths
// of GeoQueries, which must give exactly these answers (same ZIP codes, same
// order, same distances). Tests and the benchmark compare the two.
#ifndef QVX_HOST_GEO_REFERENCE_SCAN_H
#define QVX_HOST_GEO_REFERENCE_SCAN_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/geo/geo_file.h"
#include "host/geo/geo_types.h"
#include "host/geo/great_circle.h"

namespace qvxhost::geo {

// Every position of a file, prepared once (great_circle.h) for many scans.
class ReferenceScan {
 public:
  explicit ReferenceScan(const GeoFile& file);

  // REQUIRES: isValidPoint(centre); each radius finite and >= 0.
  NearResult near(GeoPoint centre, double radius, DistanceUnit unit) const;
  // near for each of radii, from one pass.
  std::vector<NearResult> nearEach(GeoPoint centre, const std::vector<double>& radii,
                                   DistanceUnit unit) const;
  // REQUIRES: isValidPoint(centre).
  NearResult nearest(GeoPoint centre, std::size_t k, DistanceUnit unit) const;

 private:
  std::vector<std::uint32_t> zips_;
  std::vector<PreparedPoint> points_;
};

// One-off scans of file: each position read from the file and prepared on
// the way.
NearResult nearReference(const GeoFile& file, GeoPoint centre, double radius, DistanceUnit unit);
NearResult nearestReference(const GeoFile& file, GeoPoint centre, std::size_t k, DistanceUnit unit);

}  // namespace qvxhost::geo

#endif  // QVX_HOST_GEO_REFERENCE_SCAN_H

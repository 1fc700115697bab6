// The plain answers of the radius and nearest queries: every stored position,
// one after the other, through the same distance function as the fast paths
// of GeoQueries, which must give exactly these answers (same ZIP codes, same
// order, same distances). Tests and the benchmark compare the two.
#ifndef QVX_HOST_GEO_REFERENCE_SCAN_H
#define QVX_HOST_GEO_REFERENCE_SCAN_H

#include <cstddef>

#include "geo_file.h"
#include "geo_types.h"

namespace qvx::geo {

// REQUIRES: isValidPoint(centre); radius finite and >= 0.
NearResult nearReference(const GeoFile& file, GeoPoint centre, double radius, DistanceUnit unit);
// REQUIRES: isValidPoint(centre).
NearResult nearestReference(const GeoFile& file, GeoPoint centre, std::size_t k, DistanceUnit unit);

}  // namespace qvx::geo

#endif  // QVX_HOST_GEO_REFERENCE_SCAN_H

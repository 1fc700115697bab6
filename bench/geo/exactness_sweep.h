// The comparison of the fast radius and nearest queries with the plain
// reference scan: same ZIP codes, same order, same distances, bit for bit.
// The unit tests run it on samples; the benchmark on every ZIP code.
#ifndef QVX_BENCH_GEO_EXACTNESS_SWEEP_H
#define QVX_BENCH_GEO_EXACTNESS_SWEEP_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/geo/geo_file.h"
#include "host/geo/geo_types.h"

namespace qvxhost::geo::bench {

struct SweepReport {
  std::size_t queries = 0;
  std::size_t mismatches = 0;
  std::string firstMismatch;  // a description of the first one
};

// Every centre with every radius (near from a ZIP code).
SweepReport sweepRadius(const GeoFile& file, const std::vector<std::uint32_t>& centres,
                        const std::vector<double>& radii, DistanceUnit unit);
// Every point with every radius (near from a point).
SweepReport sweepRadiusFromPoints(const GeoFile& file, const std::vector<GeoPoint>& points,
                                  const std::vector<double>& radii, DistanceUnit unit);
// The k nearest of every point.
SweepReport sweepNearest(const GeoFile& file, const std::vector<GeoPoint>& points, std::size_t k,
                         DistanceUnit unit);

// count points from seed: half within the box of the stored positions,
// half anywhere on the globe (uniform over the sphere's area).
std::vector<GeoPoint> randomPoints(const GeoFile& file, std::uint32_t seed, std::size_t count);
// Every ZIP code with a position, ascending.
std::vector<std::uint32_t> placedZips(const GeoFile& file);

}  // namespace qvxhost::geo::bench

#endif  // QVX_BENCH_GEO_EXACTNESS_SWEEP_H

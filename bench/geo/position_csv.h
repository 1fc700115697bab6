// Reads the rows of the companion file from a CSV table whose header names
// the columns `zip`, `latitude`, `longitude` and, when present, `state`,
// `county` and `county_fips` (in any order, other columns ignored). Fields
// may be quoted ("..." with "" for a quote). An empty coordinate is a missing
// one; the writer decides what a row without a position means.
#ifndef QVX_BENCH_GEO_POSITION_CSV_H
#define QVX_BENCH_GEO_POSITION_CSV_H

#include <string>
#include <vector>

#include "host/geo/geo_types.h"

namespace qvxhost::geo::bench {

// Whether the header of the CSV at path names the zip, latitude and
// longitude columns.
bool hasPositionColumns(const std::string& path);

// Empty text on success, else what is wrong (naming the file and line).
std::string readPositionCsv(const std::string& path, std::vector<GeoRow>& rows);

}  // namespace qvxhost::geo::bench

#endif  // QVX_BENCH_GEO_POSITION_CSV_H

// The SQLite way of answering radius and nearest queries: an in-memory
// database with an R*Tree over the positions (each ZIP code a point, its
// micro-degrees kept beside it), asked for the same bounding boxes as the
// grid (great_circle.h), then the same exact distance and sort in C++. Its
// answers equal GeoQueries'; the benchmark checks that before timing.
#ifndef QVX_BENCH_GEO_SQLITE_RTREE_H
#define QVX_BENCH_GEO_SQLITE_RTREE_H

#include <sqlite3.h>

#include <cstddef>

#include "host/geo/geo_file.h"
#include "host/geo/geo_types.h"

namespace qvxhost::geo::bench {

class SqliteRtree {
 public:
  // Loads every position of file. Throws std::runtime_error when SQLite fails.
  explicit SqliteRtree(const GeoFile& file);
  ~SqliteRtree();
  SqliteRtree(const SqliteRtree&) = delete;
  SqliteRtree& operator=(const SqliteRtree&) = delete;

  NearResult near(GeoPoint centre, double radius, DistanceUnit unit);
  NearResult nearest(GeoPoint centre, std::size_t k, DistanceUnit unit);

 private:
  void collectWithin(GeoPoint centre, double radius, DistanceUnit unit,
                     std::vector<ZipDistance>& out);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* box_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace qvxhost::geo::bench

#endif  // QVX_BENCH_GEO_SQLITE_RTREE_H

/*
 * Loads every stored position into an in-memory SQLite R*Tree and answers radius and nearest
 * questions from it. SQLite only picks candidates by box; the distance, the cut at the radius and
 * the sorting come from the geo library's own functions, which is what makes the answers
 * comparable with the grid's. All queries share the one prepared statement box_, so each must
 * reset it before the next, and one object cannot serve two queries at once.
 */
#include "sqlite_rtree.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "host/geo/geo_queries.h"
#include "host/geo/great_circle.h"

namespace qvxhost::geo::bench {
namespace {

// A step reports success as SQLITE_ROW or SQLITE_DONE and not as SQLITE_OK, so all three pass.
void check(sqlite3* db, int code, const char* what) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
    throw std::runtime_error(std::string("sqlite: ") + what + ": " + sqlite3_errmsg(db));
  }
}

}  // namespace

SqliteRtree::SqliteRtree(const GeoFile& file) {
  check(db_, sqlite3_open(":memory:", &db_), "open");
  // The columns with a plus are auxiliary: they are stored beside the tree unrounded, so distances
  // start from the exact millionths of a degree. BEGIN puts all inserts into one transaction,
  // closed by the COMMIT below.
  check(db_,
        sqlite3_exec(db_,
                     "CREATE VIRTUAL TABLE position USING rtree(zip, minLat, maxLat, minLon, "
                     "maxLon, +latitudeE6 INTEGER, +longitudeE6 INTEGER);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr),
        "create");
  sqlite3_stmt* insert = nullptr;
  // ?2 and ?3 each appear twice because a point is stored as a box whose minimum equals its
  // maximum.
  check(db_,
        sqlite3_prepare_v2(db_, "INSERT INTO position VALUES (?1, ?2, ?2, ?3, ?3, ?4, ?5)", -1,
                           &insert, nullptr),
        "prepare insert");
  for (std::uint32_t c = 0; c < file.cellCount(); ++c) {
    const GeoCell cell = file.cellAt(c);
    for (std::uint32_t p = cell.first; p < cell.end; ++p) {
      const StoredPosition position = file.pointIn(cell, p);
      const GeoPoint degrees = degreesOf(position.latitudeE6, position.longitudeE6);
      sqlite3_bind_int64(insert, 1, position.zip);
      sqlite3_bind_double(insert, 2, degrees.latitude);
      sqlite3_bind_double(insert, 3, degrees.longitude);
      sqlite3_bind_int(insert, 4, position.latitudeE6);
      sqlite3_bind_int(insert, 5, position.longitudeE6);
      check(db_, sqlite3_step(insert), "insert");
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(insert);
      ++count_;
    }
  }
  sqlite3_finalize(insert);
  check(db_, sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr), "commit");
  // The R*Tree keeps 32-bit floats rounded outwards, so a box of the grid's
  // bounds finds every point inside them.
  check(db_,
        sqlite3_prepare_v2(db_,
                           "SELECT zip, latitudeE6, longitudeE6 FROM position WHERE maxLat >= ?1 "
                           "AND minLat <= ?2 AND maxLon >= ?3 AND minLon <= ?4",
                           -1, &box_, nullptr),
        "prepare box");
}

// The statement goes first, since sqlite3_close refuses to close a connection that still has one.
SqliteRtree::~SqliteRtree() {
  sqlite3_finalize(box_);
  sqlite3_close(db_);
}

// Appends unsorted matches to out. Each longitude interval is a query of its own with the same
// latitudes, because one west-to-east condition cannot span the 180th meridian.
void SqliteRtree::collectWithin(GeoPoint centre, double radius, DistanceUnit unit,
                                std::vector<ZipDistance>& out) {
  const SearchBox box = searchBoxAround(centre, toKilometres(radius, unit));
  for (int i = 0; i < box.intervals; ++i) {
    sqlite3_bind_double(box_, 1, box.southE6 / 1e6);
    sqlite3_bind_double(box_, 2, box.northE6 / 1e6);
    sqlite3_bind_double(box_, 3, box.westE6[i] / 1e6);
    sqlite3_bind_double(box_, 4, box.eastE6[i] / 1e6);
    while (sqlite3_step(box_) == SQLITE_ROW) {
      const auto zip = static_cast<std::uint32_t>(sqlite3_column_int64(box_, 0));
      const GeoPoint point = degreesOf(sqlite3_column_int(box_, 1), sqlite3_column_int(box_, 2));
      const double d = distanceIn(unit, centre, point);
      // The box also covers corners outside the circle, so the exact distance decides; a point
      // right on the radius is included.
      if (d <= radius) out.push_back({zip, d});
    }
    sqlite3_reset(box_);
  }
}

NearResult SqliteRtree::near(GeoPoint centre, double radius, DistanceUnit unit) {
  NearResult result;
  collectWithin(centre, radius, unit, result.zips);
  sortByDistance(result.zips);
  return result;
}

NearResult SqliteRtree::nearest(GeoPoint centre, std::size_t k, DistanceUnit unit) {
  // The same widening circles as GeoQueries::nearest.
  NearResult result;
  // Capping k at the number of stored points lets the loop end and makes the final resize a pure
  // cut.
  const std::size_t wanted = std::min(k, count_);
  if (wanted == 0) return result;
  const double everywhere = 2 * halfCircumferenceIn(unit);
  for (double radius = unit == DistanceUnit::miles ? 5 : 8;; radius *= 4) {
    // No two points are farther apart than half the circumference, so a radius that reaches it is
    // doubled to leave room for rounding. In miles the steps are 5, 20, 80, 320, 1280, 5120 and
    // then everywhere.
    if (radius >= everywhere / 2) radius = everywhere;
    result.zips.clear();
    collectWithin(centre, radius, unit, result.zips);
    // Once the circle holds enough points, the k nearest are among them, since anything outside is
    // farther away.
    if (result.zips.size() >= wanted || radius == everywhere) break;
  }
  sortByDistance(result.zips);
  result.zips.resize(wanted);
  return result;
}

}  // namespace qvxhost::geo::bench

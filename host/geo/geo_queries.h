// GeoQueries: the questions asked of an open companion file. Each answer is a
// value whose outcome says whether it holds anything; nothing is thrown.
// Distances are great-circle distances (great_circle.h) in the unit asked for.
//
// A ZIP code that the data knows without a position answers noKnownPosition
// and never appears in a geographic answer; one it does not know at all
// answers notFound.
//
// The queries hold a reference to the file: it must outlive them. They change
// nothing, so any number of threads may ask at once.
//
//   GeoQueries queries(*opened.file);
//   NearResult near = queries.near(90210, 5, DistanceUnit::miles);
//   for (const ZipDistance& z : near.zips) print(z.zip, z.distance);
#ifndef QVX_HOST_GEO_GEO_QUERIES_H
#define QVX_HOST_GEO_GEO_QUERIES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/geo/geo_file.h"
#include "host/geo/geo_types.h"

namespace qvxhost::geo {

struct PositionResult {
  GeoOutcome outcome = GeoOutcome::ok;
  GeoPoint position;
};

class GeoQueries {
 public:
  explicit GeoQueries(const GeoFile& file) : file_(file) {}

  // The stored position of zip (0 .. 99999, else invalidArgument).
  PositionResult position(std::uint32_t zip) const noexcept;
  DistanceResult distance(std::uint32_t zipA, std::uint32_t zipB, DistanceUnit unit) const noexcept;

  // The ZIP codes within radius (finite, >= 0) of a ZIP code or a point,
  // sorted by distance then ZIP code; one at exactly the radius is inside,
  // the centre ZIP code itself at distance 0. Equal to nearReference.
  NearResult near(std::uint32_t zip, double radius, DistanceUnit unit) const noexcept;
  NearResult near(GeoPoint centre, double radius, DistanceUnit unit) const noexcept;
  // The k nearest ZIP codes to a point, ties by ZIP code; all of them when
  // k is larger than their count. Equal to nearestReference.
  NearResult nearest(GeoPoint centre, std::size_t k, DistanceUnit unit) const noexcept;

  // The county of zip; ok with an empty County when the data names none.
  CountyResult county(std::uint32_t zip) const noexcept;
  // The ZIP codes of a county of state, ascending. county: a name (ASCII
  // letter case and surrounding white space ignored) or a FIPS code of 3
  // digits (the county within the state) or 5 (state and county).
  ZipListResult countyZips(std::string_view state, std::string_view county) const noexcept;

  // The known other (older) names of zip's city, ascending by bytes.
  OtherNamesResult otherNames(std::uint32_t zip) const noexcept;
  // The ZIP codes whose other names include city (matched as county names
  // are) in state, ascending; notFound when there are none.
  ZipListResult zipsFormerlyNamed(std::string_view city, std::string_view state) const noexcept;

 private:
  struct Located {
    GeoOutcome outcome;
    std::uint32_t row;
  };
  Located locate(std::uint32_t zip) const noexcept;
  NearResult nearPoint(GeoPoint centre, double radius, DistanceUnit unit) const;
  // Appends every point within radius of centre, unsorted.
  void collectWithin(GeoPoint centre, double radius, DistanceUnit unit,
                     std::vector<ZipDistance>& out) const;

  const GeoFile& file_;
};

// Sorts by distance, then ZIP code: the order of every geographic answer.
void sortByDistance(std::vector<ZipDistance>& zips);

}  // namespace qvxhost::geo

#endif  // QVX_HOST_GEO_GEO_QUERIES_H

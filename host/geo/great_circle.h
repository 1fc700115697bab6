// Great-circle distance on a sphere, and the box of grid positions that a
// circle around a point cannot leave. The fast paths and the reference scan
// call the same distanceIn with the same arguments, so their distances are
// equal to the last bit.
#ifndef QVX_HOST_GEO_GREAT_CIRCLE_H
#define QVX_HOST_GEO_GREAT_CIRCLE_H

#include <cstdint>

#include "host/geo/geo_types.h"

namespace qvxhost::geo {

inline constexpr double kEarthRadiusKm = 6371.0088;  // the mean radius
inline constexpr double kKmPerMile = 1.609344;

// A position with the sines and cosines its distances need, computed once:
// a scan over many points prepares each point once, and the centre once.
struct PreparedPoint {
  double sinHalfLatitude = 0;
  double cosHalfLatitude = 1;
  double sinHalfLongitude = 0;
  double cosHalfLongitude = 1;
  double cosLatitude = 1;
};
// REQUIRES: point finite.
PreparedPoint prepare(GeoPoint point) noexcept;

// Haversine distance in kilometres: hav(angle) = hav(dLat) + cos lat1 cos lat2 hav(dLon),
// where sin(dLat / 2) and sin(dLon / 2) come from the prepared half-angles
// (sin(a - b) = sin a cos b - cos a sin b). The same function for the same
// two points gives the same bits, whatever path asks.
double greatCircleKm(const PreparedPoint& a, const PreparedPoint& b) noexcept;
// The same distance in unit.
double distanceIn(DistanceUnit unit, const PreparedPoint& a, const PreparedPoint& b) noexcept;
inline double distanceIn(DistanceUnit unit, GeoPoint a, GeoPoint b) noexcept {
  return distanceIn(unit, prepare(a), prepare(b));
}
double toKilometres(double distance, DistanceUnit unit) noexcept;
// The largest distance greatCircleKm can return (half the circumference), in unit.
double halfCircumferenceIn(DistanceUnit unit) noexcept;

// A stored position in degrees: micro-degrees divided by 10^6, correctly rounded.
inline GeoPoint degreesOf(std::int32_t latitudeE6, std::int32_t longitudeE6) noexcept {
  return {latitudeE6 / 1e6, longitudeE6 / 1e6};
}

// Finite, latitude in [-90, 90], longitude in [-180, 180].
bool isValidPoint(GeoPoint point) noexcept;

// Grid positions (micro-degrees, bounds included) that hold every point
// within radiusKm of a centre: a latitude band and one or two longitude
// intervals (two when the circle crosses longitude 180). A small margin makes
// it hold every point whose computed distance is within the radius.
struct SearchBox {
  std::int32_t southE6 = 0;
  std::int32_t northE6 = 0;
  int intervals = 1;
  std::int32_t westE6[2] = {};
  std::int32_t eastE6[2] = {};
};
// REQUIRES: isValidPoint(centre), radiusKm finite and >= 0.
SearchBox searchBoxAround(GeoPoint centre, double radiusKm) noexcept;

}  // namespace qvxhost::geo

#endif  // QVX_HOST_GEO_GREAT_CIRCLE_H

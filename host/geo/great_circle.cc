#include "host/geo/great_circle.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace qvxhost::geo {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// The margin of a search box, in degrees (about 1 m): far above the rounding
// error of the distance and of the box's own arithmetic.
constexpr double kMarginDegrees = 1e-5;
constexpr std::int32_t kMaxLatitudeE6 = 90000000;
constexpr std::int32_t kMaxLongitudeE6 = 180000000;
constexpr std::int64_t kFullTurnE6 = 360000000;

std::int32_t floorE6(double degrees) {
  return static_cast<std::int32_t>(
      std::clamp(std::floor(degrees * 1e6), -4.0 * kMaxLongitudeE6, 4.0 * kMaxLongitudeE6));
}
std::int32_t ceilE6(double degrees) {
  return static_cast<std::int32_t>(
      std::clamp(std::ceil(degrees * 1e6), -4.0 * kMaxLongitudeE6, 4.0 * kMaxLongitudeE6));
}

}  // namespace

PreparedPoint prepare(GeoPoint point) noexcept {
  const double halfLatitude = point.latitude * kRadiansPerDegree / 2;
  const double halfLongitude = point.longitude * kRadiansPerDegree / 2;
  const double sinHalfLatitude = std::sin(halfLatitude);
  const double cosHalfLatitude = std::cos(halfLatitude);
  // cos 2x = (cos x - sin x)(cos x + sin x): no third trigonometric call.
  return {sinHalfLatitude, cosHalfLatitude, std::sin(halfLongitude), std::cos(halfLongitude),
          (cosHalfLatitude - sinHalfLatitude) * (cosHalfLatitude + sinHalfLatitude)};
}

double greatCircleKm(const PreparedPoint& a, const PreparedPoint& b) noexcept {
  const double sinHalfDLat =
      b.sinHalfLatitude * a.cosHalfLatitude - b.cosHalfLatitude * a.sinHalfLatitude;
  const double sinHalfDLon =
      b.sinHalfLongitude * a.cosHalfLongitude - b.cosHalfLongitude * a.sinHalfLongitude;
  const double h =
      sinHalfDLat * sinHalfDLat + a.cosLatitude * b.cosLatitude * sinHalfDLon * sinHalfDLon;
  return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

double distanceIn(DistanceUnit unit, const PreparedPoint& a, const PreparedPoint& b) noexcept {
  const double km = greatCircleKm(a, b);
  return unit == DistanceUnit::miles ? km / kKmPerMile : km;
}

double toKilometres(double distance, DistanceUnit unit) noexcept {
  return unit == DistanceUnit::miles ? distance * kKmPerMile : distance;
}

double halfCircumferenceIn(DistanceUnit unit) noexcept {
  const double km = kEarthRadiusKm * std::numbers::pi;
  return unit == DistanceUnit::miles ? km / kKmPerMile : km;
}

bool isValidPoint(GeoPoint point) noexcept {
  return std::isfinite(point.latitude) && std::isfinite(point.longitude) && point.latitude >= -90 &&
         point.latitude <= 90 && point.longitude >= -180 && point.longitude <= 180;
}

SearchBox searchBoxAround(GeoPoint centre, double radiusKm) noexcept {
  assert(isValidPoint(centre) && std::isfinite(radiusKm) && radiusKm >= 0);
  // Every point within angle theta of the centre lies within theta of its
  // latitude; unless the circle holds a pole, its longitude lies within
  // asin(sin theta / cos latitude) of the centre's.
  const double theta = radiusKm / kEarthRadiusKm;
  const double thetaDegrees = theta / kRadiansPerDegree;
  const double south = centre.latitude - thetaDegrees - kMarginDegrees;
  const double north = centre.latitude + thetaDegrees + kMarginDegrees;
  SearchBox box;
  box.southE6 = std::max(floorE6(south), -kMaxLatitudeE6);
  box.northE6 = std::min(ceilE6(north), kMaxLatitudeE6);
  box.westE6[0] = -kMaxLongitudeE6;
  box.eastE6[0] = kMaxLongitudeE6;
  if (south <= -90 || north >= 90 || theta >= std::numbers::pi / 2) return box;
  const double ratio = std::sin(theta) / std::cos(centre.latitude * kRadiansPerDegree);
  // Near 1 the arc sine is too steep to bound closely: take every longitude.
  if (ratio >= 0.9999) return box;
  const double spread = std::asin(ratio) / kRadiansPerDegree + kMarginDegrees;
  const std::int32_t west = floorE6(centre.longitude - spread);
  const std::int32_t east = ceilE6(centre.longitude + spread);
  box.westE6[0] = std::max(west, -kMaxLongitudeE6);
  box.eastE6[0] = std::min(east, kMaxLongitudeE6);
  if (west < -kMaxLongitudeE6) {
    box.intervals = 2;
    box.westE6[1] = static_cast<std::int32_t>(west + kFullTurnE6);
    box.eastE6[1] = kMaxLongitudeE6;
  } else if (east > kMaxLongitudeE6) {
    box.intervals = 2;
    box.westE6[1] = -kMaxLongitudeE6;
    box.eastE6[1] = static_cast<std::int32_t>(east - kFullTurnE6);
  }
  return box;
}

}  // namespace qvxhost::geo

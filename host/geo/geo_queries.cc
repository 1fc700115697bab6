/*
 * Answers questions about ZIP codes by reading an open GeoFile. A ZIP code is first resolved to a
 * row of the file's ZIP order, and its position, county and other names are looked up from there.
 * Radius questions narrow the file by cell, then longitude, then latitude, and compute a distance
 * only for what remains; the nearest search repeats that with growing circles. Text questions scan
 * the county or other-name table, and their answers come out ascending because the file is stored
 * in that order.
 */
#include "host/geo/geo_queries.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "host/geo/geo_layout.h"
#include "host/geo/geo_text.h"
#include "host/geo/great_circle.h"

namespace qvxhost::geo {
namespace {

using namespace layout;

// The points of cell whose longitude offset lies in [low, high]: points are
// ordered by their u64, whose top used bits are that offset.
std::pair<std::uint32_t, std::uint32_t> longitudeRun(const GeoFile& file, const GeoCell& cell,
                                                     std::uint32_t low, std::uint32_t high) {
  // Finds the first point of the cell whose packed value is not below the one given, or cell.end
  // when there is none.
  auto lowerBound = [&](std::uint64_t packed) {
    std::uint32_t first = cell.first, last = cell.end;
    while (first < last) {
      const std::uint32_t mid = first + (last - first) / 2;
      if (file.packedPoint(mid) < packed)
        first = mid + 1;
      else
        last = mid;
    }
    return first;
  };
  // A shifted offset has zeros in its latitude and zip bits, so it sorts before every point at
  // that longitude and the search misses none of them.
  const std::uint32_t begin =
      low == 0 ? cell.first : lowerBound(std::uint64_t{low} << kLongitudeShift);
  // The end is exclusive: for high = 250000 the search is for 250001, which keeps the points at
  // exactly 250000. From 999999 on, the run reaches the cell's end.
  const std::uint32_t end = high + 1 >= static_cast<std::uint32_t>(kMicro)
                                ? cell.end
                                : lowerBound(std::uint64_t{high + 1} << kLongitudeShift);
  return {begin, end};
}

// Result needs an outcome field and a default constructor. Being noexcept, this ends the program
// on an exception other than bad_alloc, so body must throw nothing else.
template <typename Result, typename Body>
Result guarded(Body body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    Result failed;
    failed.outcome = GeoOutcome::outOfMemory;
    return failed;
  }
}

// Restores leading zeros: 6037 becomes "06037". fips must have at most five digits, or the
// unsigned subtraction wraps round.
std::string fipsText(std::uint32_t fips) {
  if (fips == kNoFips) return {};
  std::string text = std::to_string(fips);
  return std::string(5 - text.size(), '0') + text;
}

}  // namespace

// std::sort does not keep equal elements in order, so the tie on ZIP code is what makes the answer
// repeatable.
void sortByDistance(std::vector<ZipDistance>& zips) {
  std::sort(zips.begin(), zips.end(), [](const ZipDistance& a, const ZipDistance& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.zip < b.zip;
  });
}

// row means something only when the outcome is ok; the 0 in the other cases is a filler. The range
// check comes before either lookup.
GeoQueries::Located GeoQueries::locate(std::uint32_t zip) const noexcept {
  if (zip > kMaxZip) return {GeoOutcome::invalidArgument, 0};
  if (const auto row = file_.zipRow(zip)) return {GeoOutcome::ok, *row};
  return {file_.isUnplaced(zip) ? GeoOutcome::noKnownPosition : GeoOutcome::notFound, 0};
}

PositionResult GeoQueries::position(std::uint32_t zip) const noexcept {
  const Located located = locate(zip);
  if (located.outcome != GeoOutcome::ok) return {located.outcome, {}};
  const StoredPosition p = file_.positionOfZipRow(located.row);
  return {GeoOutcome::ok, degreesOf(p.latitudeE6, p.longitudeE6)};
}

// When both ZIP codes fail, the outcome of zipA is the one reported.
DistanceResult GeoQueries::distance(std::uint32_t zipA, std::uint32_t zipB,
                                    DistanceUnit unit) const noexcept {
  const PositionResult a = position(zipA);
  if (a.outcome != GeoOutcome::ok) return {a.outcome, 0};
  const PositionResult b = position(zipB);
  if (b.outcome != GeoOutcome::ok) return {b.outcome, 0};
  return {GeoOutcome::ok, distanceIn(unit, a.position, b.position)};
}

void GeoQueries::collectWithin(GeoPoint centre, double radius, DistanceUnit unit,
                               std::vector<ZipDistance>& out) const {
  // The box is in kilometres and serves only to discard points; the test in the caller's unit
  // further down decides. Nothing here removes repeats, so the box's longitude intervals must not
  // overlap.
  const SearchBox box = searchBoxAround(centre, toKilometres(radius, unit));
  const PreparedPoint from = prepare(centre);
  for (std::int32_t band = bandOf(box.southE6); band <= bandOf(box.northE6); ++band) {
    for (int i = 0; i < box.intervals; ++i) {
      const std::int32_t west = box.westE6[i], east = box.eastE6[i];
      const std::uint32_t lastKey = cellKey(band, columnOf(east));
      // Keys are band * 361 + column, so the columns of one band are consecutive: band 130,
      // columns 60 to 62, is 46990 to 46992. Empty cells are not stored, so the walk starts at the
      // first key present and stops past lastKey.
      for (std::uint32_t c = file_.lowerBoundCell(cellKey(band, columnOf(west)));
           c < file_.cellCount(); ++c) {
        const GeoCell cell = file_.cellAt(c);
        if (cell.key > lastKey) break;
        // Clamps the interval to this cell. With west -118250000 and east -117500000, the cell at
        // -119000000 gets 750000 to 999999 and the one at -118000000 gets 0 to 500000.
        const auto low = static_cast<std::uint32_t>(std::max(0, west - cell.westE6));
        const auto high = static_cast<std::uint32_t>(std::min(kMicro - 1, east - cell.westE6));
        const auto [begin, end] = longitudeRun(file_, cell, low, high);
        for (std::uint32_t point = begin; point < end; ++point) {
          const StoredPosition p = file_.pointIn(cell, point);
          // Points are ordered by longitude first, so latitude has to be tested one by one; the
          // integer test spares the distance computation.
          if (p.latitudeE6 < box.southE6 || p.latitudeE6 > box.northE6) continue;
          const double d = distanceIn(unit, from, prepare(degreesOf(p.latitudeE6, p.longitudeE6)));
          // Compares the very value that is reported, so asking again with a reported distance as
          // radius includes that ZIP code.
          if (d <= radius) out.push_back({p.zip, d});
        }
      }
    }
  }
}

NearResult GeoQueries::nearPoint(GeoPoint centre, double radius, DistanceUnit unit) const {
  NearResult result;
  // NaN is not below 0, so only the isfinite test refuses it.
  if (!isValidPoint(centre) || !std::isfinite(radius) || radius < 0) {
    result.outcome = GeoOutcome::invalidArgument;
    return result;
  }
  collectWithin(centre, radius, unit, result.zips);
  sortByDistance(result.zips);
  return result;
}

NearResult GeoQueries::near(GeoPoint centre, double radius, DistanceUnit unit) const noexcept {
  return guarded<NearResult>([&] { return nearPoint(centre, radius, unit); });
}

NearResult GeoQueries::near(std::uint32_t zip, double radius, DistanceUnit unit) const noexcept {
  const PositionResult from = position(zip);
  if (from.outcome != GeoOutcome::ok) return {from.outcome, {}};
  return near(from.position, radius, unit);
}

NearResult GeoQueries::nearest(GeoPoint centre, std::size_t k, DistanceUnit unit) const noexcept {
  return guarded<NearResult>([&] {
    NearResult result;
    if (!isValidPoint(centre)) {
      result.outcome = GeoOutcome::invalidArgument;
      return result;
    }
    // Capping k at the number of points lets the widest circle satisfy the loop and keeps resize
    // from adding blank entries.
    const std::size_t wanted = std::min<std::size_t>(k, file_.pointCount());
    if (wanted == 0) return result;
    // Once a circle holds `wanted` points, the k nearest (and every point tied
    // with the last of them) lie inside it. Past half the circumference the
    // circle holds every point.
    const double everywhere = 2 * halfCircumferenceIn(unit);
    // In miles the circles are 5, 20, 80, 320, 1280 and 5120; the next, 20480, exceeds half the
    // circumference and becomes everywhere, which ends the loop.
    for (double radius = unit == DistanceUnit::miles ? 5 : 8;; radius *= 4) {
      if (radius >= everywhere / 2) radius = everywhere;
      // Each round searches the whole circle again, so keeping the earlier finds would list them
      // twice.
      result.zips.clear();
      collectWithin(centre, radius, unit, result.zips);
      if (result.zips.size() >= wanted || radius == everywhere) break;
    }
    sortByDistance(result.zips);
    result.zips.resize(wanted);
    return result;
  });
}

CountyResult GeoQueries::county(std::uint32_t zip) const noexcept {
  return guarded<CountyResult>([&] {
    CountyResult result;
    const Located located = locate(zip);
    result.outcome = located.outcome;
    if (located.outcome != GeoOutcome::ok) return result;
    const std::uint32_t number = file_.zipRowCounty(located.row);
    // kNoCounty is a marker, not a table number, so it must not reach countyAt.
    if (number == kNoCounty) return result;
    const StoredCountyView county = file_.countyAt(number);
    result.county = {std::string(county.state), std::string(county.name), fipsText(county.fips)};
    return result;
  });
}

ZipListResult GeoQueries::countyZips(std::string_view state,
                                     std::string_view county) const noexcept {
  return guarded<ZipListResult>([&] {
    ZipListResult result;
    const std::string code = stateCodeOf(state);
    county = trimSpace(county);
    // all_of is true for an empty text, hence the separate test. A text of digits alone is taken
    // as a FIPS code, never as a name.
    const bool digits = !county.empty() && std::all_of(county.begin(), county.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
    if (code.empty() || county.empty() || (digits && county.size() != 3 && county.size() != 5)) {
      result.outcome = GeoOutcome::invalidArgument;
      return result;
    }
    const std::uint32_t fips =
        digits ? static_cast<std::uint32_t>(std::stoul(std::string(county))) : 0;
    // Counties are matched once and flagged by number, so the pass over the rows compares no
    // texts. Several counties may match.
    std::vector<bool> wanted(file_.countyCount());
    bool any = false;
    for (std::uint32_t i = 0; i < file_.countyCount(); ++i) {
      const StoredCountyView c = file_.countyAt(i);
      if (c.state != code) continue;
      // Three digits compare with the last three of the stored code: "037" matches 6037. kNoFips
      // is excluded first, since 4294967295 % 1000 would match "295".
      const bool match = !digits              ? equalsIgnoringCase(c.name, county)
                         : c.fips == kNoFips  ? false
                         : county.size() == 3 ? c.fips % 1000 == fips
                                              : c.fips == fips;
      wanted[i] = match;
      any = any || match;
    }
    // Rows ascend by ZIP code, so the list needs no sorting. Each placed ZIP code has one row and
    // one point, which is why pointCount bounds the rows.
    for (std::uint32_t row = 0; any && row < file_.pointCount(); ++row) {
      const std::uint32_t number = file_.zipRowCounty(row);
      if (number != kNoCounty && wanted[number]) {
        result.zips.push_back(pointZip(file_.packedPoint(file_.zipRowPoint(row))));
      }
    }
    if (result.zips.empty()) result.outcome = GeoOutcome::notFound;
    return result;
  });
}

OtherNamesResult GeoQueries::otherNames(std::uint32_t zip) const noexcept {
  return guarded<OtherNamesResult>([&] {
    OtherNamesResult result;
    const Located located = locate(zip);
    result.outcome = located.outcome;
    if (located.outcome != GeoOutcome::ok) return result;
    // Few entries: a scan over them costs less than keeping a search for them.
    for (std::uint32_t i = 0; i < file_.otherNameCount(); ++i) {
      const StoredOtherNameView entry = file_.otherNameAt(i);
      if (entry.zip == zip) result.names.emplace_back(entry.name);
    }
    return result;
  });
}

ZipListResult GeoQueries::zipsFormerlyNamed(std::string_view city,
                                            std::string_view state) const noexcept {
  return guarded<ZipListResult>([&] {
    ZipListResult result;
    const std::string code = stateCodeOf(state);
    city = trimSpace(city);
    if (code.empty() || city.empty()) {
      result.outcome = GeoOutcome::invalidArgument;
      return result;
    }
    for (std::uint32_t i = 0; i < file_.otherNameCount(); ++i) {
      const StoredOtherNameView entry = file_.otherNameAt(i);
      // Names differing only in letter case can both match for one ZIP code. Its entries are
      // adjacent, so comparing with the last ZIP code added is enough to avoid a repeat.
      if (entry.state == code && equalsIgnoringCase(entry.name, city) &&
          (result.zips.empty() || result.zips.back() != entry.zip)) {
        result.zips.push_back(entry.zip);
      }
    }
    if (result.zips.empty()) result.outcome = GeoOutcome::notFound;
    return result;
  });
}

}  // namespace qvxhost::geo

// Distances, radius and nearest queries, county and other-name look-ups over
// small fixtures, with the outcomes of ZIP codes without a position.
#include "host/geo/geo_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geo_fixture.h"
#include "host/geo/reference_scan.h"

namespace qvxhost::geo::testing {
namespace {

constexpr auto kMi = DistanceUnit::miles;
constexpr auto kKm = DistanceUnit::kilometres;

std::vector<std::uint32_t> zipsOf(const NearResult& result) {
  std::vector<std::uint32_t> zips;
  for (const ZipDistance& z : result.zips) zips.push_back(z.zip);
  return zips;
}

TEST(GeoDistance, KnownValues) {
  GeoRow newYork = placedRow(10001, 40.7484, -73.9967);
  const auto file =
      openOrFail(encodeOrFail({placedRow(90210, 34.0901, -118.4065), newYork, placedRow(1, 0, 1),
                               placedRow(2, 0, 2), placedRow(3, 90, 0), placedRow(4, -90, 0)}));
  ASSERT_TRUE(file);
  const GeoQueries queries(*file);
  // 90210 (34.0901, -118.4065) to 10001 (40.7484, -73.9967), by hand:
  //   sin^2(6.6583 deg / 2) = 0.0033723501, sin^2(44.4098 deg / 2) = 0.1428235014,
  //   cos 34.0901 deg = 0.8281571937, cos 40.7484 deg = 0.7575832126,
  //   h = 0.0033723501 + 0.8281571937 * 0.7575832126 * 0.1428235014 = 0.0929795275,
  //   angle = 2 asin(sqrt h) = 0.6197202919 rad, times 6371.0088 km = 3948.24343 km,
  //   / 1.609344 = 2453.32473 mi (published figures for the two ZIP codes: about 2,450 mi).
  EXPECT_NEAR(queries.distance(90210, 10001, kMi).distance, 2453.32473, 1e-4);
  EXPECT_NEAR(queries.distance(10001, 90210, kKm).distance, 3948.24343, 1e-4);
  // One degree along the equator is the radius times pi / 180; pole to pole is pi times it.
  EXPECT_NEAR(queries.distance(1, 2, kKm).distance, 6371.0088 * M_PI / 180, 1e-9);
  EXPECT_NEAR(queries.distance(3, 4, kKm).distance, 6371.0088 * M_PI, 1e-9);
  EXPECT_EQ(queries.distance(1, 1, kMi).distance, 0);
}

TEST(GeoDistance, OutcomesOfZipCodesWithoutAPosition) {
  const auto file = openOrFail(encodeOrFail(threeRows()));
  ASSERT_TRUE(file);
  const GeoQueries queries(*file);
  struct Case {
    std::uint32_t a, b;
    GeoOutcome outcome;
    GeoOutcome nearA;  // of near(a, ...)
  } cases[] = {
      {501, 90210, GeoOutcome::ok, GeoOutcome::ok},
      {96799, 501, GeoOutcome::noKnownPosition, GeoOutcome::noKnownPosition},
      {501, 96799, GeoOutcome::noKnownPosition, GeoOutcome::ok},
      {501, 12345, GeoOutcome::notFound, GeoOutcome::ok},
      {12345, 501, GeoOutcome::notFound, GeoOutcome::notFound},
      {100000, 501, GeoOutcome::invalidArgument, GeoOutcome::invalidArgument},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(queries.distance(c.a, c.b, kMi).outcome, c.outcome) << c.a << " " << c.b;
    EXPECT_EQ(queries.near(c.a, 10, kMi).outcome, c.nearA) << c.a;
  }
  EXPECT_EQ(queries.county(96799).outcome, GeoOutcome::noKnownPosition);
  EXPECT_EQ(queries.otherNames(96799).outcome, GeoOutcome::noKnownPosition);
  EXPECT_EQ(queries.county(12345).outcome, GeoOutcome::notFound);
  // Never part of a geographic answer: the unplaced ZIP code is not at 0,0.
  EXPECT_EQ(zipsOf(queries.nearest({0, 0}, 10, kMi)), (std::vector<std::uint32_t>{501, 90210}));
}

// A line of points along the equator, some sharing a position, and a pair
// either side of longitude 180.
// A line of points along the equator (not at 0,0, which means no position),
// two sharing a position, and pairs either side of longitude 180 and the pole.
std::vector<GeoRow> lineRows() {
  return {placedRow(100, 0, 10),     placedRow(101, 0, 10.1),    placedRow(102, 0, 9.85),
          placedRow(103, 0, 10.2),   placedRow(99, 0, 10.2),     placedRow(104, 0, 11),
          placedRow(200, 0, 179.95), placedRow(201, 0, -179.95), placedRow(202, 89.95, 0),
          placedRow(203, 89.95, 180)};
}

TEST(GeoNear, BoundaryTiesAndEdgesOfTheMap) {
  const auto file = openOrFail(encodeOrFail(lineRows()));
  ASSERT_TRUE(file);
  const GeoQueries queries(*file);
  // A ZIP code at exactly the radius is inside; the centre itself at distance 0.
  const double to103 = queries.distance(100, 103, kMi).distance;
  const NearResult within = queries.near(100, to103, kMi);
  EXPECT_EQ(zipsOf(within), (std::vector<std::uint32_t>{100, 101, 102, 99, 103}));
  EXPECT_EQ(within.zips[0].distance, 0);
  EXPECT_EQ(within.zips[3].distance, within.zips[4].distance);  // 99 and 103: a tie by ZIP code
  EXPECT_EQ(within.zips[4].distance, to103);
  EXPECT_EQ(zipsOf(queries.near(100, std::nextafter(to103, 0.0), kMi)),
            (std::vector<std::uint32_t>{100, 101, 102}));
  // Across longitude 180 and over the pole.
  EXPECT_EQ(zipsOf(queries.near(200, 15, kKm)), (std::vector<std::uint32_t>{200, 201}));
  EXPECT_EQ(zipsOf(queries.near(GeoPoint{90, 0}, 20, kKm)), (std::vector<std::uint32_t>{202, 203}));
  const GeoPoint bad[] = {{91, 0}, {0, 180.5}, {std::nan(""), 0}};
  for (GeoPoint p : bad) {
    EXPECT_EQ(queries.near(p, 1, kMi).outcome, GeoOutcome::invalidArgument);
    EXPECT_EQ(queries.nearest(p, 1, kMi).outcome, GeoOutcome::invalidArgument);
  }
  for (double radius : {-1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(queries.near(100, radius, kMi).outcome, GeoOutcome::invalidArgument) << radius;
  }
}

TEST(GeoNearest, TiesAndCounts) {
  const auto file = openOrFail(encodeOrFail(lineRows()));
  ASSERT_TRUE(file);
  const GeoQueries queries(*file);
  // 99 and 103 share a position: the tie at the last place goes to the lower ZIP code.
  EXPECT_EQ(zipsOf(queries.nearest({0, 10.2}, 1, kMi)), (std::vector<std::uint32_t>{99}));
  EXPECT_EQ(zipsOf(queries.nearest({0, 10.2}, 3, kMi)), (std::vector<std::uint32_t>{99, 103, 101}));
  EXPECT_TRUE(queries.nearest({0, 10}, 0, kMi).zips.empty());
  // k above the count: every position, in order, equal to the plain scan.
  const NearResult all = queries.nearest({10, 10}, 1000, kKm);
  EXPECT_EQ(all.zips.size(), lineRows().size());
  EXPECT_EQ(all.zips, nearestReference(*file, {10, 10}, 1000, kKm).zips);
  EXPECT_EQ(zipsOf(queries.nearest({0, 179.99}, 2, kKm)), (std::vector<std::uint32_t>{200, 201}));
}

std::vector<GeoRow> countyRows() {
  std::vector<GeoRow> rows = threeRows();
  GeoRow beverly2 = placedRow(90211, 34.06, -118.38);
  beverly2.state = "CA";
  beverly2.county = "LOS ANGELES";  // another spelling: a county record of its own, same code
  beverly2.countyFips = "06037";
  GeoRow noFips = placedRow(93401, 35.28, -120.66);
  noFips.state = "CA";
  noFips.county = "San Luis Obispo";
  GeoRow squaw = placedRow(93675, 36.74, -119.24);
  squaw.state = "CA";
  squaw.otherNames = {"Squaw Valley"};
  GeoRow otherState = placedRow(10001, 40.75, -73.99);
  otherState.state = "NY";
  otherState.county = "Los Angeles";  // a name in another state does not count for CA
  rows.insert(rows.end(), {beverly2, noFips, squaw, otherState, placedRow(1, 1, 1)});
  return rows;
}

TEST(GeoCounty, CountyOfZipAndZipsOfCounty) {
  const auto file = openOrFail(encodeOrFail(countyRows()));
  ASSERT_TRUE(file);
  const GeoQueries queries(*file);
  const std::vector<std::uint32_t> la = {90210, 90211};
  struct Case {
    const char* state;
    const char* county;
    GeoOutcome outcome;
    std::vector<std::uint32_t> zips;
  } cases[] = {
      {"CA", "Los Angeles", GeoOutcome::ok, la},
      {" ca ", "  los angeles\t", GeoOutcome::ok, la},
      {"CA", "037", GeoOutcome::ok, la},
      {"CA", "06037", GeoOutcome::ok, la},
      {"NY", "06037", GeoOutcome::notFound, {}},
      {"NY", "los angeles", GeoOutcome::ok, {10001}},
      {"CA", "san luis obispo", GeoOutcome::ok, {93401}},
      {"CA", "079", GeoOutcome::notFound, {}},  // that county is stored without its code
      {"CA", "Orange", GeoOutcome::notFound, {}},
      {"CA", "37", GeoOutcome::invalidArgument, {}},
      {"CAL", "Orange", GeoOutcome::invalidArgument, {}},
      {"CA", "  ", GeoOutcome::invalidArgument, {}},
  };
  for (const Case& c : cases) {
    const ZipListResult result = queries.countyZips(c.state, c.county);
    EXPECT_EQ(result.outcome, c.outcome) << c.state << " " << c.county;
    EXPECT_EQ(result.zips, c.zips) << c.state << " " << c.county;
  }
  EXPECT_EQ(queries.county(501).county.name, "Suffolk");
  EXPECT_EQ(queries.county(93401).county.fips, "");
  const CountyResult none = queries.county(1);
  EXPECT_EQ(none.outcome, GeoOutcome::ok);
  EXPECT_EQ(none.county.name, "");
}

TEST(GeoOtherNames, BothWays) {
  const auto file = openOrFail(encodeOrFail(countyRows()));
  ASSERT_TRUE(file);
  const GeoQueries queries(*file);
  EXPECT_EQ(queries.otherNames(93675).names, std::vector<std::string>{"Squaw Valley"});
  const OtherNamesResult none = queries.otherNames(90210);
  EXPECT_EQ(none.outcome, GeoOutcome::ok);
  EXPECT_TRUE(none.names.empty());
  EXPECT_EQ(queries.zipsFormerlyNamed(" squaw VALLEY ", "ca").zips,
            std::vector<std::uint32_t>{93675});
  EXPECT_EQ(queries.zipsFormerlyNamed("Old Town", "NY").zips, std::vector<std::uint32_t>{501});
  EXPECT_EQ(queries.zipsFormerlyNamed("Squaw Valley", "NV").outcome, GeoOutcome::notFound);
  EXPECT_EQ(queries.zipsFormerlyNamed("Squaw", "CA").outcome, GeoOutcome::notFound);
  EXPECT_EQ(queries.zipsFormerlyNamed("", "CA").outcome, GeoOutcome::invalidArgument);
}

}  // namespace
}  // namespace qvxhost::geo::testing

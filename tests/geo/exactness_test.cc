// The fast radius and nearest queries against the plain scan, on samples:
// a seeded synthetic map (clusters, shared positions, both sides of longitude
// 180, near the poles) and, when the bundled table has positions, the real
// data. The whole sweep over every ZIP code is the benchmark's.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "exactness_sweep.h"
#include "geo_fixture.h"
#include "position_csv.h"

namespace qvxhost::geo::testing {
namespace {

using bench::SweepReport;

std::vector<GeoRow> syntheticRows() {
  std::mt19937 random(20261218);
  std::uniform_real_distribution<double> unit(0, 1);
  const GeoPoint centres[] = {{40.7, -74},   {34, -118.4},   {41.9, -87.6},  {21.3, -157.8},
                              {52, 179.9},   {51.9, -179.9}, {89.5, 40},     {-14.3, -170.7},
                              {13.4, 144.8}, {18.2, -66.5},  {61.2, -149.9}, {0, 0}};
  std::vector<GeoRow> rows;
  std::uint32_t zip = 0;
  for (const GeoPoint centre : centres) {
    for (int i = 0; i < 1500; ++i) {
      const double spread = i % 3 == 0 ? 3 : 0.4;
      // Four decimals, as published: many points share a position.
      auto round4 = [](double v) { return std::round(v * 1e4) / 1e4; };
      double lat = std::clamp(centre.latitude + (unit(random) - 0.5) * spread, -90.0, 90.0);
      double lon = centre.longitude + (unit(random) - 0.5) * spread * 2;
      if (lon > 180) lon -= 360;
      if (lon < -180) lon += 360;
      rows.push_back(placedRow(zip, round4(lat), round4(lon)));
      zip += 1 + i % 5;
    }
  }
  // Some ZIP codes at exactly the same place.
  for (int i = 0; i < 200; ++i) {
    GeoRow copy = rows[static_cast<std::size_t>(i) * 37];
    copy.zip = zip++;
    rows.push_back(copy);
  }
  return rows;
}

void expectExact(const SweepReport& report, const char* what) {
  EXPECT_GT(report.queries, 0u) << what;
  EXPECT_EQ(report.mismatches, 0u) << what << ": " << report.firstMismatch;
}

void sampleSweeps(const GeoFile& file, std::size_t samples) {
  const std::vector<std::uint32_t> zips = bench::placedZips(file);
  std::vector<std::uint32_t> centres;
  for (std::size_t i = 0; i < zips.size(); i += std::max<std::size_t>(1, zips.size() / samples)) {
    centres.push_back(zips[i]);
  }
  const std::vector<GeoPoint> points = bench::randomPoints(file, 7, samples);
  expectExact(bench::sweepRadius(file, centres, {0, 5, 25, 100}, DistanceUnit::miles),
              "radius, mi");
  expectExact(
      bench::sweepRadiusFromPoints(file, points, {1, 40, 1000, 15000}, DistanceUnit::kilometres),
      "radius from points, km");
  for (std::size_t k : {1, 10, 100})
    expectExact(bench::sweepNearest(file, points, k, DistanceUnit::miles), "nearest");
}

TEST(GeoExactness, SyntheticMap) {
  const auto file = openOrFail(encodeOrFail(syntheticRows(), {}));
  ASSERT_TRUE(file);
  sampleSweeps(*file, 50);
}

TEST(GeoExactness, BundledData) {
  std::vector<GeoRow> rows;
  const std::string problem = bench::readPositionCsv(QVX_DATA_DIR "/us-zipcodes.csv", rows);
  if (!problem.empty()) GTEST_SKIP() << "no positions in the bundled data: " << problem;
  const auto file = openOrFail(encodeOrFail(rows, {}));
  ASSERT_TRUE(file);
  sampleSweeps(*file, 30);
}

}  // namespace
}  // namespace qvxhost::geo::testing

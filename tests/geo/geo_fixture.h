// Small companion files for the geography tests: a three-row fixture whose
// bytes geo_layout_test.cc knows, and helpers that write rows and open them.
#ifndef QVX_TESTS_GEO_GEO_FIXTURE_H
#define QVX_TESTS_GEO_GEO_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/geo/geo_file.h"
#include "host/geo/geo_writer.h"

namespace qvxhost::geo::testing {

inline constexpr IndexIdentity kFixtureIndex{2109000, 0x0102030405060708ULL};

inline GeoRow placedRow(std::uint32_t zip, double lat, double lon) {
  GeoRow row;
  row.zip = zip;
  row.latitude = lat;
  row.longitude = lon;
  return row;
}

// 00501 Holtsville NY and 90210 Beverly Hills CA with positions, counties
// and (00501) two other names; 96799 (American Samoa) known without a position.
inline std::vector<GeoRow> threeRows() {
  GeoRow holtsville = placedRow(501, 40.8154, -73.0451);
  holtsville.state = "NY";
  holtsville.county = "Suffolk";
  holtsville.countyFips = "36103";
  holtsville.otherNames = {"Older Town", "Old Town"};
  GeoRow beverly = placedRow(90210, 34.0901, -118.4065);
  beverly.state = "ca";
  beverly.county = " Los Angeles ";
  beverly.countyFips = "06037";
  GeoRow samoa;
  samoa.zip = 96799;
  return {beverly, samoa, holtsville};
}

inline std::vector<GeoSource> oneSource() { return {{"test", "2018-10-27", 3, "BSD", "Dav"}}; }

// The bytes of rows; fails the test when the writer refuses them.
inline std::string encodeOrFail(const std::vector<GeoRow>& rows,
                                const std::vector<GeoSource>& sources = oneSource(),
                                const IndexIdentity& index = kFixtureIndex) {
  std::string bytes;
  const WriteResult written = encodeGeoFile(rows, sources, index, bytes);
  EXPECT_TRUE(written.ok) << written.error;
  return bytes;
}

inline std::unique_ptr<GeoFile> openOrFail(std::string bytes,
                                           const IndexIdentity& index = kFixtureIndex) {
  OpenResult opened = GeoFile::openBytes(std::move(bytes), index, "fixture.qvxgeo");
  EXPECT_EQ(opened.status, GeoOpenStatus::ok) << opened.error;
  return std::move(opened.file);
}

}  // namespace qvxhost::geo::testing

#endif  // QVX_TESTS_GEO_GEO_FIXTURE_H

// The place fields of a row: positions, county and its FIPS code (given, or
// made from a GeoNames county code and the state), other names.
#include "host/input/place_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/text/state_fips.h"

namespace qvxhost {
namespace {

// The FIPS code is the state's two-digit number followed by the three-digit county code: CA is 06,
// so "037" gives "06037". Both halves must be exact, since a two-digit "37", a letter in the code
// or a lower-case state gives an empty text, not a repaired code.
TEST(PlaceColumns, CountyFipsFromAGeoNamesRow) {
  ColumnMap geoNames;
  geoNames.geoNames = true;
  geoNames.firstRowIsHeader = false;
  struct Case {
    const char* state;
    const char* countyCode;
    const char* fips;
  };
  const Case cases[] = {
      {"CA", "037", "06037"}, {"WY", "045", "56045"},
      {"PR", "127", "72127"}, {"FM", "001", ""},  // no counties of the Census there
      {"", "001", ""},        {"CA", "37", ""},
      {"CA", "03x", ""},      {"ca", "037", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + c.countyCode);
    const std::vector<std::string> row = {"US",    "90210",    "Beverly Hills", "California",
                                          c.state, "A County", c.countyCode,    "",
                                          "",      "34.09",    "-118.41",       "4"};
    // GeoNames files have no header, so the data row itself is passed where the next test passes
    // its column names.
    const PlaceFields fields = placeFieldsOf(row, placeColumnsOf(row, geoNames));
    EXPECT_EQ(fields.countyFips, c.fips);
    // The county name and the latitude must come through even in the cases where no FIPS code can
    // be made.
    EXPECT_EQ(fields.county, "A County");
    EXPECT_EQ(fields.latitude, 34.09);
  }
}

TEST(PlaceColumns, HeaderColumnsAndTheirFields) {
  ColumnMap header;
  const std::vector<std::string> names = {"Zip", "City",        "ST",   "Lat",
                                          "Lng", "County Name", "FIPS", "other_names"};
  const PlaceColumns columns = placeColumnsOf(names, header);
  // The cases below read latitudes, so the test ends here if the header gave no position columns.
  ASSERT_TRUE(columns.hasPositions());
  struct Case {
    std::vector<std::string> row;
    std::optional<double> latitude;
    std::string fips;
    std::vector<std::string> otherNames;
  };
  // In the first row the latitude loses its spaces, and "Squaw Valley| Old |" splits at the bars
  // into two trimmed names, the empty piece after the last bar being dropped. In the second,
  // "north" is no number and "6019" has four digits, so both fields stay empty.
  const Case cases[] = {
      {{"93675", "Yokuts", "CA", " 36.72 ", "-119.2", "Fresno", "06019", "Squaw Valley| Old |"},
       36.72,
       "06019",
       {"Squaw Valley", "Old"}},
      {{"93675", "Yokuts", "CA", "north", "-119.2", "Fresno", "6019", ""}, std::nullopt, "", {}},
      {{"93675", "Yokuts", "CA"}, std::nullopt, "", {}},  // a short row
  };
  for (const Case& c : cases) {
    const PlaceFields fields = placeFieldsOf(c.row, columns);
    EXPECT_EQ(fields.latitude, c.latitude);
    EXPECT_EQ(fields.countyFips, c.fips);
    EXPECT_EQ(fields.otherNames, c.otherNames);
  }
}

}  // namespace
}  // namespace qvxhost

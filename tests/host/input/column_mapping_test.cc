// Column mapping: header aliases, --columns, --no-header, the GeoNames shape,
// military states from city names, and the messages when nothing fits.
#include "host/input/column_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvxhost {
namespace {

using Positions = std::vector<std::optional<std::size_t>>;

// Copied into a vector so that a case can write its positions as a plain brace list and gtest can
// compare the two whole.
Positions positionsOf(const ColumnMap& map) { return {map.position.begin(), map.position.end()}; }

// The options of a case, in plain fields: g++ 12 at -O3 takes the strings of
// a table of MappingOptions for uninitialised when it destroys the table.
struct Options {
  const char* columns = "";
  bool noHeader = false;
  TableFormat format = TableFormat::kAuto;
  // Builds a fresh MappingOptions for each call. Options without a field here, such as
  // columnsSpelling, keep their defaults, and the failure messages expected below rely on that for
  // their --columns hints.
  MappingOptions get() const {
    MappingOptions options;
    options.columns = columns;
    options.noHeader = noHeader;
    options.format = format;
    return options;
  }
};

// Each case gives a first row and options that must produce a map, whether from header names, from
// --columns or from the GeoNames shape.
TEST(ColumnMapping, MapsTheFirstRowAndTheOptions) {
  const std::optional<std::size_t> none;
  struct Case {
    const char* name;
    std::vector<std::string> firstRow;
    char delimiter;
    Options options;
    // Positions count from 0 while --columns counts from 1, so zip=2,city=3,state=5 is expected as
    // 1, 2, 4. A field without a column is none.
    Positions positions;  // zip, city, state, zip_state
    bool header;
    bool geoNames;
  };
  // Twelve fields with the ZIP code at position 1, the city at 2 and the state code at 4; the
  // state's full name at 3 must not be taken for the state.
  const std::vector<std::string> geoRow = {"US", "90210",       "Beverly Hills", "California",
                                           "CA", "Los Angeles", "037",           "",
                                           "",   "34.09",       "-118.41",       "4"};
  // With --columns the first row still counts as a header unless --no-header is given, even when
  // its names are unknown. Two fields may share a column, as state and zip_state do at position 2.
  // A GeoNames row is data, so no header is expected there, and the forced format does not need a
  // full row to be recognised.
  const Case cases[] = {
      {"canonical names", {"zip", "city", "state"}, ',', {}, {0, 1, 2, none}, true, false},
      {"aliases in any case",
       {" Postal Code ", "x", "PLACE_NAME", "state_abbr", "ZIP_STATE"},
       ',',
       {},
       {0, 2, 3, 4},
       true,
       false},
      {"more aliases", {"st", "primary_city", "zipcode"}, ',', {}, {2, 1, 0, none}, true, false},
      {"zip_code, place, state_code",
       {"zip_code", "place", "state_code"},
       ',',
       {},
       {0, 1, 2, none},
       true,
       false},
      {"postcode", {"postcode", "city", "st"}, ',', {}, {0, 1, 2, none}, true, false},
      {"--columns over a header",
       {"a", "b", "c", "d", "e"},
       ',',
       {"zip=2,city=3,state=5", false, TableFormat::kAuto},
       {1, 2, 4, none},
       true,
       false},
      {"--columns with --no-header",
       {"90210", "Beverly Hills", "CA"},
       '\t',
       {"zip=1,city=2,state=3,zip_state=3", true, TableFormat::kAuto},
       {0, 1, 2, 2},
       false,
       false},
      {"GeoNames recognised", geoRow, '\t', {}, {1, 2, 4, none}, false, true},
      {"GeoNames with --no-header",
       geoRow,
       '\t',
       {"", true, TableFormat::kAuto},
       {1, 2, 4, none},
       false,
       true},
      {"GeoNames forced",
       {"US", "x"},
       '\t',
       {"", false, TableFormat::kGeoNames},
       {1, 2, 4, none},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MappingResult result = mapColumns(c.firstRow, c.delimiter, c.options.get());
    // The lines below dereference the map, so a case without one has to end the test here.
    ASSERT_TRUE(result.map) << result.error;
    EXPECT_EQ(positionsOf(*result.map), c.positions);
    EXPECT_EQ(result.map->firstRowIsHeader, c.header);
    EXPECT_EQ(result.map->geoNames, c.geoNames);
  }
}

// The suggested --columns text is built from the row itself. In the state-first case, 90210 is
// found in column 3, ca in column 1 and Beverly Hills in column 5, past the x and the blank field,
// which gives zip=3,city=5,state=1.
TEST(ColumnMapping, FailuresShowTheFirstLineAndHowToMapIt) {
  struct Case {
    const char* name;
    std::vector<std::string> firstRow;
    Options options;
    // A part that ends in a newline also pins the end of its line, so nothing may follow the
    // suggested columns there.
    std::vector<std::string> parts;  // each somewhere in the message
  };
  // N stands in the hint for a column the header does not name. When zip and postcode both name
  // the ZIP code, the mapping fails, but the hint still offers the first of them, column 1.
  // Aliases count inside --columns too, which is why postcode=2 after zip=1 is a repeat.
  const Case cases[] = {
      {"headerless data",
       {"90210", "Beverly Hills", "CA"},
       {},
       {"the first line names none of them\n",
        "the first line, column by column: 1=90210 | 2=Beverly Hills | 3=CA\n",
        "--no-header --columns zip=1,city=2,state=3\n"}},
      {"headerless data, state first",
       {"ca", "x", "90210", "", "Beverly Hills"},
       {"", true, TableFormat::kAuto},
       {"--no-header needs --columns", "--no-header --columns zip=3,city=5,state=1\n"}},
      {"a header without a city",
       {"zip", "town", "state"},
       {},
       {"the header names no 'city' column (names taken: city place place_name primary_city)\n",
        "the header names zip (column 1), state (column 3) but no city; ",
        "--columns zip=1,city=N,state=3\n"}},
      {"a header with a city only",
       {"Town", "City", "Zone"},
       {},
       {"the header names city (column 2) but no zip and state; ",
        "--columns zip=N,city=2,state=N\n"}},
      {"two columns for one field",
       {"zip", "city", "postcode", "state"},
       {},
       {"the header has two columns for 'zip': 'zip' (column 1) and 'postcode' (column 3)\n",
        "the header names zip (column 1), city (column 2), state (column 4); ",
        "--columns zip=1,city=2,state=4\n"}},
      {"bad --columns",
       {"a"},
       {"zip=0,city=2,state=3", false, TableFormat::kAuto},
       {"--columns zip=0,city=2,state=3: '0' is not a column number from 1"}},
      {"--columns without state",
       {"a"},
       {"zip=1,city=2", false, TableFormat::kAuto},
       {"the column of 'state' is missing"}},
      {"--columns with an unknown name",
       {"a"},
       {"zip=1,town=2,state=3", false, TableFormat::kAuto},
       {"'town' is not zip, city, state or zip_state"}},
      {"--columns twice",
       {"a"},
       {"zip=1,postcode=2,city=3,state=4", false, TableFormat::kAuto},
       {"'zip' is given twice"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MappingResult result = mapColumns(c.firstRow, ',', c.options.get());
    EXPECT_FALSE(result.map);
    // Each part is searched from the start of the message, so their order is not checked.
    for (const std::string& part : c.parts)
      EXPECT_NE(result.error.find(part), std::string::npos) << "missing: " << part << "\nin:\n"
                                                            << result.error;
  }
}

TEST(ColumnMapping, HintsOfAFrontEndWithoutAColumnMapNameNoOption) {
  // A front end that takes no column map (a web route, a Python build) gives
  // no spelling; its hints say how to name the columns and nothing else.
  MappingOptions byHeaderOnly;
  byHeaderOnly.columnsSpelling = {};
  // One row of plain data and one header without a city, since the two lead to different hints.
  for (const std::vector<std::string>& firstRow :
       {std::vector<std::string>{"90210", "Beverly Hills", "CA"},
        std::vector<std::string>{"zip", "town", "state"}}) {
    const MappingResult result = mapColumns(firstRow, ',', byHeaderOnly);
    ASSERT_FALSE(result.map);
    EXPECT_NE(result.error.find("name the columns"), std::string::npos) << result.error;
    // No double dash at all covers --no-header as well as --columns.
    EXPECT_EQ(result.error.find("--"), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find("by number"), std::string::npos) << result.error;
  }
}

TEST(ColumnMapping, RowsGiveTrimmedFieldsAndMilitaryStates) {
  ColumnMap map;
  // The fourth field, zip_state, has no column here. The loop below expects it to be empty and not
  // to be reported as missing.
  map.position = {0, 1, 2, std::nullopt};
  struct Case {
    std::vector<std::string> fields;
    std::string state;
    // One bit for each mapped field whose column lies past the end of the row. A column that is
    // there but blank sets no bit.
    unsigned missing;
  };
  // The state is read from the city's last words only when the row gives none: MIAMI FPO AA with a
  // blank state yields AA, while APO AE with NY keeps NY. The last row is too short to have a
  // state column; its state stays empty although the city ends in APO AE, and the bit of kState is
  // set.
  const Case cases[] = {
      {{" 90210 ", "\tBeverly Hills ", "CA"}, "CA", 0},
      {{"09001", "APO AE", ""}, "AE", 0},
      {{"34001", "MIAMI FPO AA", " "}, "AA", 0},
      {{"96201", "DPO AP", ""}, "AP", 0},
      {{"96202", "XAPO AP", ""}, "", 0},     // not a word of its own
      {{"96203", "APO ZZ", ""}, "", 0},      // not a military state
      {{"96204", "APO AE", "NY"}, "NY", 0},  // a state given wins
      {{"96205", "APO AE"}, "", 1u << kState},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields[0]);
    const MappedRow row = mapRow(c.fields, map);
    EXPECT_EQ(row.field[kState], c.state);
    EXPECT_EQ(row.missing, c.missing);
    EXPECT_EQ(row.field[kZipState], "");
  }
  // The tab and the space around the city are trimmed, and the space between its words stays.
  EXPECT_EQ(mapRow(cases[0].fields, map).field[kCity], "Beverly Hills");
}

}  // namespace
}  // namespace qvxhost

// The companion file's bytes for a three-row fixture, a round trip through the
// writer and the reader, and the rows and sources the writer refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geo_fixture.h"
#include "host/geo/geo_queries.h"
#include "host/geo/index_identity.h"
#include "support/temp_dir.h"

namespace qvxhost::geo::testing {
namespace {

// Little-endian bytes written out by hand, independent of the writer's helpers.
class Bytes {
 public:
  // The method chosen fixes a field's width in the file, and returning the object lets one chain
  // spell out a whole record. A value too large for the parameter is narrowed before raw() sees
  // it.
  Bytes& u8(std::uint8_t v) { return raw(v, 1); }
  Bytes& u16(std::uint16_t v) { return raw(v, 2); }
  Bytes& u32(std::uint32_t v) { return raw(v, 4); }
  Bytes& u64(std::uint64_t v) { return raw(v, 8); }
  // Appends the bytes as they are, with no length and no terminator, so an embedded NUL survives
  // when the string was built with its length.
  Bytes& text(const std::string& t) {
    bytes_ += t;
    return *this;
  }
  const std::string& str() const { return bytes_; }

 private:
  // Takes the low byte first by shifting: 2018 is 0x07E2, so u16 appends E2 then 07. With n at
  // most 8 the shift stays below 64 bits.
  Bytes& raw(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  std::string bytes_;
};

TEST(GeoLayout, ThreeRowsGiveKnownBytes) {
  Bytes expected;
  // Header: magic, version, index identity, file length, then the regions
  // {offset, count}: cells, points, ZIP order, counties, other names,
  // unplaced, sources, strings.
  expected.text(std::string("QVG\0", 4)).u32(1).u64(2109000).u64(0x0102030405060708ULL).u32(242);
  // Each region starts where the one before ends: 28 bytes of fixed fields plus eight pairs of 8
  // bytes give 92, two 8-byte cells end at 108, two 8-byte points at 124, two 4-byte entries at
  // 132.
  expected.u32(92).u32(2).u32(108).u32(2).u32(124).u32(2).u32(132).u32(2);
  // Counties and other names take 10 bytes a record (132 to 152 to 172), the unplaced ZIP code 4
  // and the source 20. The strings then run from 196 for 46 bytes and end at 242, the file length
  // given above.
  expected.u32(152).u32(2).u32(172).u32(1).u32(176).u32(1).u32(196).u32(46);
  // Cells: 90210 at 34.0901,-118.4065 is band 124 (34 + 90), column 61
  // (-119 + 180), key 124 * 361 + 61; 00501 at 40.8154,-73.0451 is band 130,
  // column 106.
  expected.u32(124 * 361 + 61).u32(0).u32(130 * 361 + 106).u32(1);
  // Points: zip | latitude offset << 17 | longitude offset << 37, offsets in
  // micro-degrees from the cell's south-west corner.
  expected.u64(90210 | (90100ULL << 17) | (593500ULL << 37));
  // 40.8154 lies 0.8154 above band 40 and -73.0451 lies 0.9549 east of -74. Seventeen bits hold a
  // ZIP code up to 99999, and the 20 bits after them hold the latitude offset.
  expected.u64(501 | (815400ULL << 17) | (954900ULL << 37));
  // ZIP order: 00501 is point 1, county 1 (NY); 90210 point 0, county 0 (CA).
  expected.u32(1 | (1u << 17)).u32(0);
  // Counties by state: text = offset | length << 24 in the strings.
  expected.text("CA").u32(6037).u32(0 | (11u << 24));
  // "Suffolk" starts at 11, right behind the 11 bytes of "Los Angeles". The code is stored as a
  // number, which is why 06037 appears as 6037.
  expected.text("NY").u32(36103).u32(11 | (7u << 24));
  // Other names of 00501, by bytes: "Old Town" before "Older Town".
  expected.u32(501).text("NY").u32(18 | (8u << 24));
  // The fixture lists "Older Town" first; the space in "Old Town" sorts below the "e", so the
  // writer has to reorder them.
  expected.u32(501).text("NY").u32(26 | (10u << 24));
  expected.u32(96799);  // known without a position
  // Source: name, 2018-10-27, 3 rows, licence, credit.
  expected.u32(36 | (4u << 24)).u16(2018).u8(10).u8(27).u32(3);
  expected.u32(40 | (3u << 24)).u32(43 | (3u << 24));
  expected.text("Los AngelesSuffolkOld TownOlder TowntestBSDDav");

  // The fixture's rows come as 90210, 96799, 00501, with a lower-case state and a padded county
  // name, so equality also proves the writer's sorting and tidying.
  EXPECT_EQ(encodeOrFail(threeRows()), expected.str());
}

TEST(GeoLayout, RoundTripThroughAFile) {
  qvx::internal::testing::TempDir dir("geo");
  const std::string path = dir.file("us-zipcodes.qvxgeo");
  const WriteResult written = writeGeoFile(path, threeRows(), oneSource(), kFixtureIndex);
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_EQ(written.placed, 2u);
  EXPECT_EQ(written.unplaced, 1u);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"us-zipcodes.qvxgeo"});  // no temporary left

  OpenResult opened = GeoFile::open(path, kFixtureIndex);
  // Has to stop the test on failure, because the next line dereferences the file.
  ASSERT_EQ(opened.status, GeoOpenStatus::ok) << opened.error;
  const GeoQueries queries(*opened.file);
  const PositionResult beverly = queries.position(90210);
  ASSERT_EQ(beverly.outcome, GeoOutcome::ok);
  EXPECT_EQ(beverly.position.latitude, 34.0901);  // exact: micro-degrees lose nothing
  EXPECT_EQ(beverly.position.longitude, -118.4065);
  EXPECT_EQ(queries.position(501).position.longitude, -73.0451);
  // 96799 was written to the unplaced region while 12345 is nowhere in the file, and the two must
  // stay distinguishable.
  EXPECT_EQ(queries.position(96799).outcome, GeoOutcome::noKnownPosition);
  EXPECT_EQ(queries.position(12345).outcome, GeoOutcome::notFound);
  const CountyResult county = queries.county(90210);
  EXPECT_EQ(county.county.name, "Los Angeles");
  // The leading zero lost in the stored number 6037 must come back when the code is read.
  EXPECT_EQ(county.county.fips, "06037");
  EXPECT_EQ(county.county.state, "CA");
  EXPECT_EQ(queries.otherNames(501).names, (std::vector<std::string>{"Old Town", "Older Town"}));
  const std::vector<GeoSource> sources = opened.file->sources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].name, "test");
  EXPECT_EQ(sources[0].date, "2018-10-27");
  EXPECT_EQ(sources[0].rowCount, 3u);
  EXPECT_EQ(sources[0].licence, "BSD");
  EXPECT_EQ(sources[0].credit, "Dav");
}

// Negative coordinates round down to their cell: -0.000001 falls in the column starting at -1 with
// offset 999999, and -0.999999 in the band starting at -1 with offset 1.
TEST(GeoLayout, SixDecimalsAndTheGridEdgesSurvive) {
  // Extremes sit on the last band's and column's edge; six decimals are kept.
  const std::vector<GeoRow> rows = {placedRow(1, 90, 180), placedRow(2, -90, -180),
                                    placedRow(3, 12.345678, -0.000001),
                                    placedRow(4, -0.999999, 179.999999)};
  const auto file = openOrFail(encodeOrFail(rows));
  ASSERT_TRUE(file);
  const GeoQueries queries(*file);
  for (const GeoRow& row : rows) {
    const PositionResult p = queries.position(row.zip);
    // Compared without a tolerance: decoding must give the very double that was written.
    EXPECT_EQ(p.position.latitude, *row.latitude) << row.zip;
    EXPECT_EQ(p.position.longitude, *row.longitude) << row.zip;
  }
}

TEST(GeoLayout, WriterRefusesBadRowsAndSources) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Valid but for the missing state. The two copies below add a state, so that each fails on its
  // own defect and not on this one.
  GeoRow withCounty = placedRow(7, 1, 1);
  withCounty.county = "Kent";
  GeoRow badFips = withCounty;
  badFips.state = "DE";
  badFips.countyFips = "1001";
  GeoRow control = withCounty;
  control.state = "DE";
  control.otherNames = {"Bad\tName"};
  GeoRow oneCoordinate;
  oneCoordinate.zip = 8;
  oneCoordinate.latitude = 10;
  // Each case breaks one rule, often just past its limit: ZIP code 100000, longitude -180.01, a
  // text of 256 bytes. The message is only a part of the expected error.
  struct Case {
    const char* what;
    std::vector<GeoRow> rows;
    std::vector<GeoSource> sources;
    const char* message;
  } cases[] = {
      {"zip too large", {placedRow(100000, 1, 1)}, {}, "above 99999"},
      {"zip twice", {placedRow(5, 1, 1), placedRow(5, 2, 2)}, {}, "00005 given twice"},
      {"latitude", {placedRow(6, 90.5, 1)}, {}, "latitude outside"},
      {"longitude", {placedRow(6, 1, -180.01)}, {}, "longitude outside"},
      {"not a number", {placedRow(6, nan, 1)}, {}, "not a number"},
      {"infinite", {placedRow(6, 1, std::numeric_limits<double>::infinity())}, {}, "not a number"},
      {"one coordinate", {oneCoordinate}, {}, "one coordinate"},
      {"county without state", {withCounty}, {}, "no two-letter state"},
      {"FIPS of four digits", {badFips}, {}, "not five digits"},
      {"control byte", {control}, {}, "control byte"},
      {"bad date", {}, {{"s", "2018-02-30", 0, "", ""}}, "not a calendar day"},
      {"date form", {}, {{"s", "2018-2-3", 0, "", ""}}, "not a calendar day"},
      {"unnamed source", {}, {{" ", "2018-02-03", 0, "", ""}}, "without a name"},
      {"long text", {}, {{"s", "2018-02-03", 0, std::string(256, 'x'), ""}}, "255 bytes"},
  };
  for (const Case& c : cases) {
    std::string bytes;
    const WriteResult written = encodeGeoFile(c.rows, c.sources, kFixtureIndex, bytes);
    EXPECT_FALSE(written.ok) << c.what;
    // Checking the text as well as the failure shows that the row was refused for the intended
    // reason.
    EXPECT_NE(written.error.find(c.message), std::string::npos) << c.what << ": " << written.error;
  }
}

TEST(GeoLayout, ZeroZeroAndMissingMeanNoPosition) {
  GeoRow zero = placedRow(9, 0, 0);
  GeoRow missing;
  missing.zip = 10;
  // On a placed row a county without a state is an error; here the row has no position, so the
  // county must not make the writer fail.
  missing.county = "ignored without a position";
  const auto file = openOrFail(encodeOrFail({zero, missing, placedRow(11, 0, 1)}));
  ASSERT_TRUE(file);
  const GeoQueries queries(*file);
  EXPECT_EQ(queries.position(9).outcome, GeoOutcome::noKnownPosition);
  EXPECT_EQ(queries.position(10).outcome, GeoOutcome::noKnownPosition);
  EXPECT_EQ(queries.position(11).outcome, GeoOutcome::ok);  // only 0,0 together means none
}

TEST(GeoLayout, WriteRefusesAFolderAndLeavesNothingBehind) {
  qvx::internal::testing::TempDir dir("geo");
  // A folder already holds the target name, so the finished file cannot be put there.
  std::filesystem::create_directory(dir.file("taken"));
  const WriteResult written =
      writeGeoFile(dir.file("taken"), threeRows(), oneSource(), kFixtureIndex);
  EXPECT_FALSE(written.ok);
  EXPECT_NE(written.error.find("taken"), std::string::npos);
  const WriteResult missing =
      writeGeoFile(dir.file("no/such/folder.qvxgeo"), threeRows(), oneSource(), kFixtureIndex);
  EXPECT_FALSE(missing.ok);
  // Neither failed write may leave a temporary file, and the second must not create the folders
  // absent from its path.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"taken"});
}

TEST(GeoLayout, IdentityAndCompanionPath) {
  qvx::internal::testing::TempDir dir("geo");
  // Longer than the 100 bytes that are hashed, so that a change can be made on either side of that
  // limit.
  std::string index(150, 'x');
  qvx::internal::testing::writeBytes(dir.file("a.qvx"),
                                     std::vector<std::uint8_t>(index.begin(), index.end()));
  const IdentityResult identity = readIndexIdentity(dir.file("a.qvx"));
  ASSERT_TRUE(identity.ok) << identity.error;
  EXPECT_EQ(identity.identity.length, 150u);
  // Only the first 100 bytes count: a change after them keeps the hash.
  std::string changed = index;
  changed[120] = 'y';
  EXPECT_EQ(identityOfIndexBytes(changed), identity.identity);
  // Index 99 is the last hashed byte. The length is still 150, so only the hash can tell the two
  // identities apart.
  changed[99] = 'y';
  EXPECT_NE(identityOfIndexBytes(changed), identity.identity);
  // One byte short of the hashed part, which is refused instead of hashing what there is.
  qvx::internal::testing::writeBytes(dir.file("short.qvx"), std::vector<std::uint8_t>(99, 1));
  EXPECT_FALSE(readIndexIdentity(dir.file("short.qvx")).ok);
  EXPECT_FALSE(readIndexIdentity(dir.file("none.qvx")).ok);
  // The .qvx ending is replaced, while a name with another ending keeps it and gets .qvxgeo
  // appended.
  EXPECT_EQ(companionPathFor("data/us-zipcodes.qvx"), "data/us-zipcodes.qvxgeo");
  EXPECT_EQ(companionPathFor("index.bin"), "index.bin.qvxgeo");
}

}  // namespace
}  // namespace qvxhost::geo::testing

// The geographic commands of the qvx tool on a small table with positions:
// `qvx build` writes the companion file whenever the input has coordinates,
// the queries answer from it in text and JSON, and an index without one says
// it has no positions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace qvxtest {
namespace {

// Places: 90210 and 90211 2.18 mi apart, 10001 and 93675 far away, 09001
// without a position. The distances expected below were worked out apart
// from the code, with the haversine formula on a sphere of 6,371.0088 km. County names and codes as
// the bundled data has them.
constexpr char kPlaces[] =
    "zip,city,state,latitude,longitude,county,county_fips,other_names,source\n"
    "90210,Beverly Hills,CA,34.0901,-118.4065,Los Angeles,06037,,a\n"
    "90211,Beverly Hills,CA,34.0652,-118.3830,Los Angeles,06037,,a\n"
    "10001,New York,NY,40.7484,-73.9967,New York,36061,,b\n"
    "93675,Yokuts,CA,36.7212,-119.1990,Fresno,06019,Squaw Valley,b\n"
    "09001,APO,AE,,,,,,b\n";

class GeoQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir_.file("places.csv"), kPlaces);
    const ToolResult built =
        runTool({"build", dir_.file("places.csv"), index(), "--date", "2026-03-11", "--source",
                 "a|2026-03-11|CC BY 4.0|A", "--source", "b|2018-10-27|BSD|B"});
    ASSERT_EQ(built.status, 0) << built.err;
    ASSERT_NE(built.err.find("us.qvxgeo: 4 ZIP codes with a position, 1 without"),
              std::string::npos)
        << built.err;
  }
  std::string index() const { return dir_.file("us.qvx"); }
  ToolResult query(std::vector<std::string> args) const {
    args.push_back("--index");
    args.push_back(index());
    return runTool(args);
  }

  TempDir dir_;
};

TEST_F(GeoQuery, AnswersInTextWithTheirExitStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // all of standard output
    std::string err;  // a part of standard error
  };
  const Case cases[] = {
      {{"distance", "90210", "90211"}, 0, "2.18 mi\n", ""},
      {{"distance", "90210", "90211", "--km"}, 0, "3.51 km\n", ""},
      {{"distance", "90210", "09001"}, 1, "", "no known position"},
      {{"distance", "90210", "12345"}, 1, "", "not found"},
      {{"distance", "90210", "ABCDE"}, 2, "", "'ABCDE' is not a ZIP code"},
      // The centre is inside at distance 0; a ZIP code at the radius is inside.
      {{"near", "90210", "--radius", "2.19"}, 0, "90210 0.00 mi\n90211 2.18 mi\n", ""},
      {{"near", "90210", "--radius", "2.18"}, 0, "90210 0.00 mi\n", ""},
      {{"near", "--point", "34.0901,-118.4065", "--radius", "0"}, 0, "90210 0.00 mi\n", ""},
      {{"near", "--radius", "5"}, 2, "", "a ZIP code or --point"},
      {{"near", "90210"}, 2, "", "--radius"},
      {{"near", "--point", "91,0", "--radius", "5"}, 2, "", "is not a point"},
      {{"nearest", "40,-74", "-k", "2"}, 0, "10001 51.71 mi\n93675 2433.03 mi\n", ""},
      {{"county", "90210"}, 0, "Los Angeles, CA (06037)\n", ""},
      {{"county", "09001"}, 1, "", "09001: no known position"},
      {{"county-zips", "CA", "los angeles"}, 0, "90210\n90211\n", ""},
      {{"county-zips", "CA", "037"}, 0, "90210\n90211\n", ""},
      {{"county-zips", "CA", "Kern"}, 1, "", "Kern, CA: not found"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    const ToolResult result = query(c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
}

TEST_F(GeoQuery, JsonAnswersEchoTheirArguments) {
  const auto near = nlohmann::json::parse(query({"near", "90210", "--radius", "3", "--json"}).out);
  EXPECT_EQ(near["zip"], "90210");
  EXPECT_EQ(near["found"], true);
  EXPECT_EQ(near["unit"], "mi");
  ASSERT_EQ(near["zips"].size(), 2u);
  EXPECT_EQ(near["zips"][1]["zip"], "90211");
  EXPECT_NEAR(near["zips"][1]["distance"].get<double>(), 2.1837, 0.0001);
  const auto county = nlohmann::json::parse(query({"county", "90211", "--json"}).out);
  EXPECT_EQ(county["county"], "Los Angeles");
  EXPECT_EQ(county["county_fips"], "06037");
  const ToolResult missing = query({"distance", "90210", "09001", "--json"});
  EXPECT_EQ(nlohmann::json::parse(missing.out)["found"], false);
}

// A place's former name finds its ZIP code, says its name today, and is no
// fault in a list; without the companion file it is not known.
TEST_F(GeoQuery, FormerNamesOfPlaces) {
  const ToolResult city = query({"city", "Squaw", "Valley", "CA"});
  EXPECT_EQ(city.status, 0) << city.err;
  EXPECT_EQ(city.out, "93675\n");
  EXPECT_NE(city.err.find("SQUAW VALLEY, CA is now called YOKUTS"), std::string::npos) << city.err;
  const auto json = nlohmann::json::parse(query({"city", "squaw valley", "ca", "--json"}).out);
  EXPECT_EQ(json["found"], true);
  EXPECT_EQ(json["zips"], nlohmann::json::array({"93675"}));
  EXPECT_EQ(json["now_called"], nlohmann::json::array({"YOKUTS"}));
  EXPECT_EQ(query({"city", "Squaw Valley", "NV"}).status, 1);

  writeFile(dir_.file("list.csv"),
            "zip,city,state\n"
            "93675,Squaw Valley,CA\n"
            "93675,Squaw Valley,Calif.\n"
            "93675,Squaw,CA\n"
            "90210,Squaw Valley,CA\n");
  const ToolResult checked = query({"check", dir_.file("list.csv"), "--json"});
  std::vector<nlohmann::json> rows;
  std::istringstream lines(checked.out);
  for (std::string line; std::getline(lines, line);) rows.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(rows.size(), 4u) << checked.out << checked.err;
  const auto verdict = [&](std::size_t i, const char* field) {
    return rows[i][field].get<std::string>();
  };
  EXPECT_EQ(verdict(0, "status"), "ok");
  EXPECT_EQ(verdict(0, "reason"), "other_name: SQUAW VALLEY is now called YOKUTS");
  EXPECT_EQ(verdict(0, "suggestion"), "YOKUTS, CA");
  EXPECT_EQ(verdict(1, "status"), "fixable");
  EXPECT_EQ(verdict(1, "state_expected"), "CA");
  EXPECT_EQ(verdict(1, "city_expected"), "");
  EXPECT_EQ(verdict(2, "status"), "invalid");  // not the whole former name
  EXPECT_EQ(verdict(3, "status"), "invalid");  // another ZIP code's former name
  EXPECT_NE(checked.err.find("ok                1  other_name"), std::string::npos) << checked.err;
}

// A GeoNames file gives a county's code within its state; the state's code
// completes it to the county's FIPS code.
TEST_F(GeoQuery, GeoNamesCountyCodesBecomeFipsCodes) {
  writeFile(
      dir_.file("US.txt"),
      "US\t90210\tBeverly Hills\tCalifornia\tCA\tLos Angeles\t037\t\t\t34.09\t-118.41\t4\n"
      "US\t96941\tPohnpei\tFederated States of Micronesia\tFM\tPohnpei\t001\t\t\t6.9\t158.2\t4\n");
  const std::string index = dir_.file("geonames.qvx");
  const ToolResult built = runTool({"build", dir_.file("US.txt"), index, "--date", "2026-03-11"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(runTool({"county", "90210", "--index", index}).out, "Los Angeles, CA (06037)\n");
  // No state code for the freely associated states: no county code either.
  const auto pohnpei =
      nlohmann::json::parse(runTool({"county", "96941", "--json", "--index", index}).out);
  EXPECT_EQ(pohnpei["county"], "Pohnpei");
  EXPECT_EQ(pohnpei["county_fips"], "");
}

TEST_F(GeoQuery, ZipAnswerCarriesWhatTheCompanionKnows) {
  using nlohmann::json;
  const ToolResult yokuts = query({"zip", "93675", "--json"});
  ASSERT_EQ(yokuts.status, 0) << yokuts.err;
  json answer = json::parse(yokuts.out);
  EXPECT_NEAR(answer["latitude"].get<double>(), 36.7212, 1e-9);
  EXPECT_NEAR(answer["longitude"].get<double>(), -119.1990, 1e-9);
  answer.erase("latitude");
  answer.erase("longitude");
  EXPECT_EQ(answer, json::parse(R"({"zip":"93675","found":true,"city":"YOKUTS","state":"CA",)"
                                R"("county":"Fresno","county_fips":"06019",)"
                                R"("other_names":["Squaw Valley"]})"));
  // Known without a position or a county: only what the index has.
  EXPECT_EQ(json::parse(query({"zip", "09001", "--json"}).out),
            json::parse(R"({"zip":"09001","found":true,"city":"APO","state":"AE"})"));
  // The text answer stays the city and state alone.
  EXPECT_EQ(query({"zip", "93675"}).out, "YOKUTS, CA\n");
}

TEST_F(GeoQuery, AnIndexWithoutPositionsSaysSo) {
  writeFile(dir_.file("plain.csv"), "zip,city,state\n90210,Beverly Hills,CA\n");
  const std::string plain = dir_.file("plain.qvx");
  const ToolResult built =
      runTool({"build", dir_.file("plain.csv"), plain, "--date", "2026-03-11"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err.find("qvxgeo"), std::string::npos) << built.err;
  const ToolResult result = runTool({"distance", "90210", "90210", "--index", plain});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "qvx: no positions in this index (no " + plain + "geo beside it)\n");
  // A ZIP code of it is answered without a position.
  EXPECT_EQ(nlohmann::json::parse(runTool({"zip", "90210", "--json", "--index", plain}).out),
            nlohmann::json::parse(R"({"zip":"90210","found":true,"city":"BEVERLY HILLS",)"
                                  R"("state":"CA"})"));
  // A companion built for another index is refused by name, never used.
  writeFile(plain + "geo", readFile(dir_.file("us.qvxgeo")));
  const ToolResult mismatched = runTool({"county", "90210", "--index", plain});
  EXPECT_EQ(mismatched.status, 2);
  EXPECT_NE(mismatched.err.find(plain + "geo"), std::string::npos) << mismatched.err;
  // A list check needs it only for former names: it says so and goes on.
  writeFile(dir_.file("one.csv"), "zip,city,state\n90210,Beverly Hills,CA\n");
  const ToolResult checked = runTool({"check", dir_.file("one.csv"), "--index", plain});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_NE(checked.err.find(plain + "geo"), std::string::npos) << checked.err;
  EXPECT_NE(checked.err.find("goes on without the former names"), std::string::npos) << checked.err;
}

}  // namespace
}  // namespace qvxtest

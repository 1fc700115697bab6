// The build's row layouts: the city texts of the records (replaced in place,
// appended, compacted after many replacements) and the place log's hand-over
// of the kept rows, in the records' order, also when a later row took an
// earlier record's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/build/input_records.h"
#include "host/build/place_log.h"

namespace qvxhost {
namespace {

InputRecord& addRecord(InputRecords& records, Location at, const char* zip, std::string city) {
  InputRecord& record = records.add();
  record.setAt(at);
  std::string(zip).copy(record.zip, 5);
  std::string("CA").copy(record.state, 2);
  std::string("CA").copy(record.zipState, 2);
  records.setCity(records.size() - 1, city);
  return record;
}

std::vector<std::string> citiesOf(const InputRecords& records) {
  std::vector<std::string> cities;
  for (const InputRecord& record : records) {
    cities.emplace_back(records.city(record));  // up to the NUL
    EXPECT_EQ(cities.back(), records.cityView(record));
  }
  return cities;
}

TEST(InputRecords, CityTextsStayWholeAcrossReplacements) {
  InputRecords records;
  records.reserve(4, 8);  // the texts outgrow this
  addRecord(records, {0, 2}, "90210", "Beverly Hills");
  addRecord(records, {0, 3}, "10001", "New York");
  records.setCity(0, "LA");                       // shorter: in place
  records.setCity(1, "A much longer city name");  // longer: appended
  EXPECT_EQ(citiesOf(records), (std::vector<std::string>{"LA", "A much longer city name"}));

  // Many replacements, each longer than the last, leave mostly dead text:
  // the block is compacted and every record keeps its own city.
  std::string growing = "B";
  for (int i = 0; i < 3000; ++i) {
    growing += static_cast<char>('a' + i % 26);
    records.setCity(1, growing);
  }
  EXPECT_EQ(citiesOf(records), (std::vector<std::string>{"LA", growing}));
  records.truncate(1);
  EXPECT_EQ(citiesOf(records), (std::vector<std::string>{"LA"}));
}

PlaceFields placeAt(double latitude, std::string county, std::string source) {
  PlaceFields fields;
  fields.latitude = latitude;
  fields.longitude = -latitude;
  fields.county = std::move(county);
  fields.source = std::move(source);
  return fields;
}

TEST(PlaceLog, HandsOverTheKeptRowsInTheRecordsOrder) {
  struct Case {
    const char* name;
    std::vector<Location> kept;  // the records' places, in the records' order
    std::vector<std::string> counties;
    std::vector<std::uint32_t> rowsOfSource;  // of "geo", "old"
  };
  const std::vector<Case> cases = {
      {"all rows", {{0, 2}, {0, 3}, {0, 5}, {1, 2}}, {"A", "B", "C", "D"}, {3, 1}},
      {"some left out", {{0, 3}, {1, 2}}, {"B", "D"}, {1, 1}},
      {"a later row in an earlier place", {{1, 2}, {0, 3}}, {"D", "B"}, {1, 1}},
      {"a record without a place", {{0, 2}, {0, 4}, {0, 5}}, {"A", "C"}, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceLog log;
    log.add({0, 2}, placeAt(1, "A", "geo"));
    log.add({0, 3}, placeAt(2, "B", "geo"));
    log.add({0, 5}, placeAt(3, "C", "geo"));
    log.add({1, 2}, placeAt(4, "D", "old"));
    InputRecords records;
    for (std::size_t i = 0; i < c.kept.size(); ++i)
      addRecord(records, c.kept[i], ("9000" + std::to_string(i)).c_str(), "X");
    const KeptPlaces kept = log.take(records);
    std::vector<std::string> counties;
    for (const qvxhost::geo::GeoRow& row : kept.rows) {
      counties.push_back(row.county);
      EXPECT_EQ(row.state, "CA");
      ASSERT_TRUE(row.latitude && row.longitude);
      EXPECT_EQ(*row.longitude, -*row.latitude);
    }
    EXPECT_EQ(counties, c.counties);
    EXPECT_EQ(log.sourceNames(), (std::vector<std::string>{"geo", "old"}));
    EXPECT_EQ(kept.rowsOfSource, c.rowsOfSource);
    // Each row carries its own record's ZIP code.
    std::size_t row = 0;
    for (const InputRecord& record : records) {
      if (row < kept.rows.size() && kept.rows[row].zip == record.zipNumber()) ++row;
    }
    EXPECT_EQ(row, kept.rows.size());
  }
}

}  // namespace
}  // namespace qvxhost

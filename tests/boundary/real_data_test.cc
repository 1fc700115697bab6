// The bundled data end to end: an index built from all 42,555 records
// answers every question about them exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "index_fixture.h"

namespace qvx::testing {
namespace {

using TextSet = std::multiset<std::string>;

// The city as the index stores it: trimmed, inner spaces single, upper case.
std::string storedCity(const std::string& city) {
  // A space is only remembered and is written when the next letter arrives. Leading spaces are
  // dropped because out is still empty, and trailing ones because no letter follows: "  Beverly
  // Hills " becomes "BEVERLY HILLS".
  std::string out;
  bool space = false;
  for (char c : city) {
    if (c == ' ') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    // The cast matters: toupper is undefined for negative values, which a plain char can hold.
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// Ignores order but keeps repeats, so an item listed twice fails the comparison.
TextSet itemSet(qvx::ResultCursor* cursor) {
  const std::vector<std::string> all = items(cursor);
  return TextSet(all.begin(), all.end());
}

// The index is built once for the suite, since reading and indexing all records is the costly
// part. Each test opens its own converter on that file, so no query state passes between tests.
class RealDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    records_ = new std::vector<SourceRow>(readBundledData());
    dir_ = new TempDir("real-data");
    path_ = new std::string(dir_->file("us.qvx"));
    buildResult_ = buildIndex(*records_, *path_, kDate);
  }
  static void TearDownTestSuite() {
    delete path_;
    delete dir_;
    delete records_;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a bad build shows once per
    // test and not as thousands of mismatches.
    ASSERT_EQ(records_->size(), 42745u);
    ASSERT_EQ(buildResult_, qvx::CreateOk);
    std::int32_t code = 0;
    converter_ = openIndex(*path_, &code);
    ASSERT_EQ(code, qvx::ResultOk);
  }

  static constexpr qvx::DataDate kDate = {24, 3, 2024};
  static std::vector<SourceRow>* records_;
  static TempDir* dir_;
  static std::string* path_;
  static std::int32_t buildResult_;

  ConverterPtr converter_;
  qvx::ResultCursor* cursor_ = nullptr;
  const char* text_ = nullptr;
};

std::vector<SourceRow>* RealDataTest::records_ = nullptr;
TempDir* RealDataTest::dir_ = nullptr;
std::string* RealDataTest::path_ = nullptr;
std::int32_t RealDataTest::buildResult_ = -100;

TEST_F(RealDataTest, EveryZipCodeGivesItsCityAndState) {
  for (const SourceRow& r : *records_) {
    // Fatal, because text_ is worth comparing only after a query that succeeded.
    ASSERT_EQ(converter_->CityOfZipCode(r.zip.c_str(), &text_), qvx::ResultOk) << r.zip;
    EXPECT_EQ(text_, storedCity(r.city)) << r.zip;
    ASSERT_EQ(converter_->StateOfZipCode(r.zip.c_str(), &text_), qvx::ResultOk) << r.zip;
    // Compared with the ZIP code's own state, which can differ from the state of its city; the
    // tests below that group by city use cityState.
    EXPECT_EQ(text_, r.zipState) << r.zip;
  }
}

TEST_F(RealDataTest, EveryCityAndStateListsExactlyItsZipCodes) {
  std::map<std::pair<std::string, std::string>, TextSet> zipsOf;
  std::map<std::pair<std::string, std::string>, std::string> spelling;
  for (const SourceRow& r : *records_) {
    const auto key = std::make_pair(storedCity(r.city), r.cityState);
    zipsOf[key].insert(r.zip);
    // emplace keeps the first spelling seen for a key. Querying with it, and not with the stored
    // form, makes the converter do the normalizing.
    spelling.emplace(key, r.city);  // as the data spells it, mixed case
  }
  for (const auto& [key, zips] : zipsOf) {
    const std::string& city = spelling[key];
    ASSERT_EQ(converter_->ZipCodesOfCity(city.c_str(), key.second.c_str(), &cursor_), qvx::ResultOk)
        << city << ", " << key.second;
    EXPECT_EQ(itemSet(cursor_), zips) << city << ", " << key.second;
  }
}

TEST_F(RealDataTest, EveryStateListsExactlyItsZipCodesAndCities) {
  std::map<std::string, TextSet> zipsOf;
  // A city with many ZIP codes must be listed once for its state, so the expected names are a set.
  // The actual list is compared as a multiset, where a repeat would show.
  std::map<std::string, std::set<std::string>> citiesOf;
  for (const SourceRow& r : *records_) {
    zipsOf[r.zipState].insert(r.zip);
    citiesOf[r.cityState].insert(storedCity(r.city));
  }
  ASSERT_EQ(citiesOf.size(), 62u);
  // Only states that own a ZIP code are asked here; a state known only through its cities has no
  // entry in zipsOf.
  for (const auto& [state, zips] : zipsOf) {
    ASSERT_EQ(converter_->ZipCodesOfState(state.c_str(), &cursor_), qvx::ResultOk) << state;
    EXPECT_EQ(itemSet(cursor_), zips) << state;
  }
  for (const auto& [state, cities] : citiesOf) {
    ASSERT_EQ(converter_->CitiesOfState(state.c_str(), &cursor_), qvx::ResultOk) << state;
    EXPECT_EQ(itemSet(cursor_), TextSet(cities.begin(), cities.end())) << state;
  }
}

TEST_F(RealDataTest, EveryCityNameListsExactlyItsStates) {
  std::map<std::string, std::set<std::string>> statesOf;
  for (const SourceRow& r : *records_) statesOf[storedCity(r.city)].insert(r.cityState);
  for (const auto& [city, states] : statesOf) {
    ASSERT_EQ(converter_->StatesOfCity(city.c_str(), &cursor_), qvx::ResultOk) << city;
    const std::vector<std::string> listed = items(cursor_);
    // The order of the states is left open here, while AllStatesAscending compares sequences.
    EXPECT_EQ(TextSet(listed.begin(), listed.end()), TextSet(states.begin(), states.end())) << city;
  }
}

TEST_F(RealDataTest, AllStatesAscending) {
  std::set<std::string> states;
  for (const SourceRow& r : *records_) states.insert(r.cityState);
  ASSERT_EQ(converter_->AllStates(&cursor_), qvx::ResultOk);
  // The set iterates in ascending order and vectors compare by position, so this checks order and
  // content together.
  EXPECT_EQ(items(cursor_), std::vector<std::string>(states.begin(), states.end()));
  EXPECT_EQ(cursor_->Count(), 62u);
}

TEST_F(RealDataTest, MissesGiveNotFoundCodes) {
  std::set<std::string> present;
  for (const SourceRow& r : *records_) present.insert(r.zip);
  int misses = 0;
  // Steps of 37 spread the probes over the range: 00000, 00037, 00074 and so on until 200 absent
  // codes are found. The upper bound keeps each number at five digits, which with the terminator
  // fills zip exactly.
  for (unsigned n = 0; n <= 99999u && misses < 200; n += 37u) {
    char zip[6];
    std::snprintf(zip, sizeof zip, "%05u", n);
    if (present.count(zip)) continue;
    ++misses;
    EXPECT_EQ(converter_->CityOfZipCode(zip, &text_), qvx::ResultCityOfZipNotFound) << zip;
    EXPECT_EQ(converter_->StateOfZipCode(zip, &text_), qvx::ResultStateOfZipNotFound) << zip;
  }
  // Shows that the loop found its 200 absent codes before the range ran out.
  EXPECT_EQ(misses, 200);
  // Beverly Hills is a real city name, so this miss depends on the pair of city and state and not
  // on the name alone.
  EXPECT_EQ(converter_->ZipCodesOfCity("Beverly Hills", "NY", &cursor_),
            qvx::ResultZipsOfCityNotFound);
  EXPECT_EQ(converter_->StatesOfCity("No Such Place", &cursor_), qvx::ResultStatesOfCityNotFound);
  EXPECT_EQ(converter_->ZipCodesOfState("XX", &cursor_), qvx::ResultZipsOfStateNotFound);
  EXPECT_EQ(converter_->CitiesOfState("XX", &cursor_), qvx::ResultCitiesOfStateNotFound);
}

TEST_F(RealDataTest, ReportsTheStoredDate) {
  // The date is written when the index is built and comes back from the opened file, so each field
  // makes the full round trip.
  const qvx::DataDate* date = converter_->GetDataDate();
  EXPECT_EQ(date->day, kDate.day);
  EXPECT_EQ(date->month, kDate.month);
  EXPECT_EQ(date->year, kDate.year);
}

}  // namespace
}  // namespace qvx::testing

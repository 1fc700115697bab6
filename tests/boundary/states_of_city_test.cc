// StatesOfCity for cities whose coded prefix is shorter than a byte: the
// first byte of their stored keys also holds bits of the state, so their
// keys lie in several directory buckets, and every one must be searched.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "boundary/state_list_cursor.h"
#include "codec/name_codec.h"
#include "index_fixture.h"
#include "query/city_prefix.h"
#include "query/city_table_reader.h"
#include "query/key_text_cache.h"
#include "query/prefix_directory.h"
#include "storage/coding.h"
#include "storage/index_header.h"
#include "storage/memory_stream.h"

namespace qvx::testing {
namespace {

using Texts = std::vector<std::string>;
using qvx::internal::kCodedKeySize;
// A coded city-plus-state key, as the city table stores it.
using Key = std::array<std::uint8_t, kCodedKeySize>;

const char* const kStatesOfA[] = {"AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DE"};

std::vector<SourceRow> shortCityRecords() {
  std::vector<SourceRow> records;
  int zip = 10000;
  for (const char* state : kStatesOfA) records.push_back(record(std::to_string(zip++), "A", state));
  for (const char* state : {"AK", "CA", "DE"}) {
    records.push_back(record(std::to_string(zip++), "AB", state));
  }
  records.push_back(record(std::to_string(zip++), "B", "AL"));
  return records;
}

class StatesOfShortCitiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir("short-cities");
    path_ = new std::string(dir_->file("short.qvx"));
    built_ = buildIndex(shortCityRecords(), *path_);
  }
  static void TearDownTestSuite() {
    delete path_;
    delete dir_;
  }
  void SetUp() override {
    ASSERT_EQ(built_, qvx::CreateOk);
    bytes_ = readBytes(*path_);
    qvx::internal::MemoryStream stream(bytes_);
    ASSERT_EQ(header_.readFrom(stream), qvx::internal::HeaderValid);
    codec_.loadModel(header_.codec, stream);
  }

  Key key(const char* city, const char* state) {
    Key k{};
    EXPECT_EQ(codec_.compressKey(city, state, k.data()), 1) << city << state;
    return k;
  }

  static TempDir* dir_;
  static std::string* path_;
  static std::int32_t built_;
  std::vector<std::uint8_t> bytes_;
  qvx::internal::IndexHeader header_;
  qvx::internal::NameCodec codec_;
};

TempDir* StatesOfShortCitiesTest::dir_ = nullptr;
std::string* StatesOfShortCitiesTest::path_ = nullptr;
std::int32_t StatesOfShortCitiesTest::built_ = -100;

TEST_F(StatesOfShortCitiesTest, KeysOfOneCityLieInSeveralBuckets) {
  // What makes the cases below worth running.
  std::set<std::uint8_t> firstBytes;
  for (const char* state : kStatesOfA) firstBytes.insert(key("A", state)[0]);
  EXPECT_GT(firstBytes.size(), 1u);
}

TEST_F(StatesOfShortCitiesTest, EveryStateOfTheCityIsFound) {
  ConverterPtr converter = openIndex(*path_);
  ASSERT_NE(converter, nullptr);
  const struct {
    const char* city;
    Texts states;
  } cases[] = {
      {"A", Texts(std::begin(kStatesOfA), std::end(kStatesOfA))},
      {"a", Texts(std::begin(kStatesOfA), std::end(kStatesOfA))},
      {"AB", {"AK", "CA", "DE"}},
      {"aB", {"AK", "CA", "DE"}},
      {"B", {"AL"}},
  };
  for (const auto& c : cases) {
    qvx::ResultCursor* cursor = nullptr;
    ASSERT_EQ(converter->StatesOfCity(c.city, &cursor), qvx::ResultOk) << c.city;
    Texts listed = items(cursor);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, c.states) << c.city;
  }
  // Texts that share a coded prefix with stored cities, or code to the same
  // bits once a byte the model lacks is skipped, are not those cities.
  for (const char* city : {"ABC", "BA", "A B", "A-", "AA"}) {
    qvx::ResultCursor* cursor = nullptr;
    EXPECT_EQ(converter->StatesOfCity(city, &cursor), qvx::ResultStatesOfCityNotFound) << city;
  }
}

// fillByCity over a city table written here: a stored key that does not
// expand is skipped, and the keys around it still count.
TEST_F(StatesOfShortCitiesTest, FillByCitySkipsKeysThatDoNotExpand) {
  std::vector<Key> keys = {key("A", "AK"), key("A", "CA"), key("A", "")};
  char city[qvx::internal::kExpandedCitySize];
  ASSERT_EQ(codec_.expandKey(keys[2].data(), city, nullptr), 0);
  std::sort(keys.begin(), keys.end());

  // A city key directory, then the city table.
  std::vector<std::uint8_t> image(1024, 0);
  std::map<std::uint8_t, std::uint16_t> counts;
  for (const Key& k : keys) ++counts[k[0]];
  std::uint16_t first = 0;
  for (std::uint32_t b = 0; b < 256; ++b) {
    const std::uint16_t n = counts.count(b) ? counts[b] : 0;
    qvx::internal::encodeFixed16(&image[4 * b], first);
    qvx::internal::encodeFixed16(&image[4 * b + 2], n);
    first = static_cast<std::uint16_t>(first + n);
  }
  for (const Key& k : keys) {
    image.insert(image.end(), k.begin(), k.end());
    image.insert(image.end(), 5, 0);
  }
  qvx::internal::MemoryStream stream(image);
  qvx::internal::CityKeyDirectory directory;
  directory.load(stream, 0);
  qvx::internal::CityTableReader reader;
  reader.checkedAttach(stream, 1024, static_cast<std::uint32_t>(keys.size()));

  qvx::internal::CityPrefix prefix;
  ASSERT_EQ(codec_.compressCityPrefix("A", prefix.bits, prefix.bitCount), 1);
  qvx::internal::StoredKeyExpander expander;
  expander.bind(codec_, true);
  qvx::internal::StateListCursor cursor;
  qvx::internal::KeyTextCache texts;
  texts.reset(static_cast<std::uint32_t>(keys.size()));
  cursor.fillByCity(directory, reader, "a", prefix, expander, texts);
  Texts listed = items(&cursor);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (Texts{"AK", "CA"}));
}

// The cache of expanded texts answers exactly as the expander, the first
// time and every time after, refusals included.
TEST_F(StatesOfShortCitiesTest, KeyTextCacheGivesTheExpandersAnswers) {
  qvx::internal::StoredKeyExpander expander;
  expander.bind(codec_, true);
  Key repeated = key("AB", "CA");
  repeated[0] |= 1;  // repeat bit: refused
  const std::vector<Key> keys = {key("A", "AK"), key("A", ""), key("AB", "DE"), repeated};
  qvx::internal::KeyTextCache texts;
  texts.reset(3);  // the last key lies beyond the table: never cached
  for (int round = 0; round < 3; ++round) {
    for (std::uint32_t r = 0; r < keys.size(); ++r) {
      char wantCity[qvx::internal::kExpandedCitySize] = "unset";
      char wantState[3] = "u";
      const int want = expander.expand(keys[r].data(), wantCity, wantState);
      char city[qvx::internal::kExpandedCitySize] = "unset";
      char state[3] = "u";
      ASSERT_EQ(texts.expand(expander, r, keys[r].data(), city, state), want) << r;
      EXPECT_STREQ(city, wantCity) << r;
      EXPECT_STREQ(state, wantState) << r;
      char cityOnly[qvx::internal::kExpandedCitySize] = "unset";
      EXPECT_EQ(texts.expand(expander, r, keys[r].data(), cityOnly, nullptr), want);
      EXPECT_STREQ(cityOnly, wantCity);
    }
  }
  char city[qvx::internal::kExpandedCitySize];
  ASSERT_EQ(texts.expand(expander, 2, keys[2].data(), city, nullptr), 1);
  EXPECT_STREQ(city, "AB");
}

}  // namespace
}  // namespace qvx::testing

// The codec trained on every key of the bundled ZIP code data, as the index
// creator trains it (key text: the normalized city and state, upper-cased).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "codec/model_sections.h"
#include "codec/name_codec.h"
#include "codec_test_support.h"
#include "common/ascii.h"
#include "common/normalize_name.h"
#include "support/source_row.h"

namespace qvx::internal {
namespace {

// The key text of a place is city followed directly by state, with no separator. A place can
// recur, since the list holds one entry per record.
struct Place {
  std::string city;   // normalized, as the data gives it
  std::string state;  // normalized
};

std::string upperCased(std::string text) {
  for (char& c : text) c = upperAscii(c);
  return text;
}

// Every record of the bundled data, in file order.
std::vector<Place> readPlaces() {
  std::vector<Place> places;
  for (const testing::SourceRow& row : testing::readBundledData()) {
    places.push_back({normalizeName(row.city.c_str()), normalizeName(row.cityState.c_str())});
  }
  return places;
}

// Bits are numbered from the low end of each byte: bit 9 is byte 1 shifted right by 1.
bool bitAt(const std::uint8_t* bytes, std::uint32_t k) { return (bytes[k / 8] >> (k % 8)) & 1; }

// The records and the trained model are built once and shared, so tests must only read them. Each
// test loads its own codec, because a codec remembers the last text it expanded.
class RealKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    places_ = new std::vector<Place>(readPlaces());
    std::vector<std::string> keys;
    for (const Place& p : *places_) keys.push_back(upperCased(p.city + p.state));
    model_ = new testing::StoredModel(testing::trainModel(keys));
  }
  static void TearDownTestSuite() {
    delete places_;
    delete model_;
  }

  // Null until SetUpTestSuite has run, which is before the first test of the suite.
  static std::vector<Place>* places_;
  static testing::StoredModel* model_;
};

std::vector<Place>* RealKeys::places_ = nullptr;
testing::StoredModel* RealKeys::model_ = nullptr;

TEST_F(RealKeys, EveryKeyFitsAndExpandsBack) {
  // Guards against a short or empty data set, with which the loop below would pass without
  // checking much.
  ASSERT_GT(places_->size(), 40000u);
  const auto codec = testing::loadCodec(*model_);
  std::set<std::pair<std::string, std::string>> seen;
  for (const Place& p : *places_) {
    if (!seen.insert({p.city, p.state}).second) continue;
    std::uint8_t key[kCodedKeySize];
    ASSERT_EQ(codec->compressKey(p.city.c_str(), p.state.c_str(), key), 1) << p.city;
    // A coded key takes at most 20 bytes, so the last two of the buffer must come out as zero
    // padding.
    EXPECT_EQ(key[20], 0) << p.city;
    EXPECT_EQ(key[21], 0) << p.city;
    char city[kExpandedCitySize];
    char state[3];
    ASSERT_EQ(codec->expandKey(key, city, state), 1) << p.city;
    EXPECT_EQ(city, upperCased(p.city));
    EXPECT_EQ(state, upperCased(p.state));
  }
  EXPECT_GT(seen.size(), 10000u);
}

TEST_F(RealKeys, CityPrefixAgreesWithTheKeysOfTheCity) {
  const auto codec = testing::loadCodec(*model_);
  for (std::size_t i = 0; i < places_->size(); ++i) {
    const Place& p = (*places_)[i];
    std::uint8_t key[kCodedKeySize];
    ASSERT_EQ(codec->compressKey(p.city.c_str(), p.state.c_str(), key), 1);
    std::uint8_t prefix[kCodedKeySize];
    std::uint32_t bits = 0;
    // Lower case gives the same prefix: the city is upper-cased first.
    const std::string lower = [&] {
      std::string text = p.city;
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return text;
    }();
    ASSERT_EQ(codec->compressCityPrefix(lower.c_str(), prefix, bits), 1) << p.city;
    ASSERT_GE(bits, 1u);
    // The city comes first in the key text, so its key starts with the same repeat bit and city
    // codes. With C and AB in the AAB/AC model, the prefix 0 111 opens the key 0 111 0 110 10.
    for (std::uint32_t k = 0; k < bits; ++k) {
      ASSERT_EQ(bitAt(prefix, k), bitAt(key, k)) << p.city << " bit " << k;
    }
    for (std::uint32_t k = bits; k < 8 * kCodedKeySize; ++k) {
      ASSERT_FALSE(bitAt(prefix, k)) << p.city << " padding bit " << k;
    }
  }
}

TEST_F(RealKeys, ModelFigures) {
  CodecModel model;
  testing::VectorStream stream(model_->file);
  loadModelSections(model_->block, stream, model);
  const std::uint32_t n = model.codeTree.symbolCount();
  std::uint32_t longestCode = 0;
  std::uint32_t endCode = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    longestCode = std::max(longestCode, model.codeTable.values().lengthOf(i));
  }
  // Entry 0 of the code table is the end symbol.
  endCode = model.codeTable.values().lengthOf(0);
  // The longest coded key: the repeat bit, the codes of the key text and the
  // end symbol.
  const auto codec = testing::loadCodec(*model_);
  std::uint32_t longestBits = 0;
  std::string longestKey;
  for (const Place& p : *places_) {
    const std::string text = p.city + p.state;
    std::uint8_t prefix[kCodedKeySize];
    std::uint32_t bits = 0;
    // Passing city and state together as the city yields the repeat bit and the codes of the whole
    // key text; only the end symbol is missing and is added below. AB in the AAB/AC model gives 5
    // bits, plus 2 makes 7.
    ASSERT_EQ(codec->compressCityPrefix(text.c_str(), prefix, bits), 1);
    // The strict comparison keeps the first of equally long keys.
    if (bits + endCode > longestBits) {
      longestBits = bits + endCode;
      longestKey = upperCased(text);
    }
  }
  EXPECT_LE(longestBits, 160u);
  // The byte figure rounds up to whole 32-bit words: 43 bits would give 2 words, 8 bytes.
  std::printf(
      "model of %zu records: alphabet %u symbols, longest code %u bits, "
      "longest coded key %u bits (%u bytes) for %s; sections %zu bytes\n",
      places_->size(), n, longestCode, longestBits, 4 * ((longestBits + 31) / 32),
      longestKey.c_str(), model_->file.size() - kIndexHeaderSize);
  // These figures go into the test report as properties; no expectation is placed on the alphabet
  // or the longest code.
  RecordProperty("alphabet", static_cast<int>(n));
  RecordProperty("longestCode", static_cast<int>(longestCode));
  RecordProperty("longestCodedKeyBits", static_cast<int>(longestBits));
}

}  // namespace
}  // namespace qvx::internal

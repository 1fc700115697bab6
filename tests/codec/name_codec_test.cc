// NameCodec: coded keys, expansion, the repeat bit across calls, and the
// limits of a coded key.
#include "codec/name_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "codec_test_support.h"

namespace qvx::internal {
namespace {

using testing::Bytes;
using testing::hexBytes;
using testing::hexOf;
using testing::trainModel;

using CodedKey = std::array<std::uint8_t, kCodedKeySize>;

// The coded key padded with zero bytes from hex.
CodedKey keyOf(const std::string& hex) {
  CodedKey key{};
  const Bytes bytes = hexBytes(hex);
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

std::string hexOf(const CodedKey& key) { return testing::hexOf(key.data(), key.size()); }

struct Expanded {
  int result = -1;
  std::string city;
  std::string state;
};

Expanded expand(NameCodec& codec, const CodedKey& key) {
  char city[kExpandedCitySize];
  char state[3];
  std::memset(city, '#', sizeof city);
  std::memset(state, '#', sizeof state);
  Expanded out;
  out.result = codec.expandKey(key.data(), city, state);
  if (out.result == 1) {
    out.city = city;
    out.state = state;
  } else {
    // Nothing written.
    EXPECT_EQ(city[0], '#');
    EXPECT_EQ(state[0], '#');
  }
  return out;
}

CodedKey compress(NameCodec& codec, const char* city, const char* state, int expectResult = 1) {
  CodedKey key;
  key.fill(0xEE);
  EXPECT_EQ(codec.compressKey(city, state, key.data()), expectResult) << city << " " << state;
  return key;
}

class AabAcCodec : public ::testing::Test {
 protected:
  void SetUp() override { codec_ = testing::loadCodec(trainModel({"AAB", "AC"})); }
  std::unique_ptr<NameCodec> codec_;
};

TEST_F(AabAcCodec, CodedKeysHaveTheKnownBytes) {
  struct Case {
    const char* city;
    const char* state;
    const char* coded;
  } cases[] = {
      {"ab", "", "2C"},     {"A", "b", "2C"},
      {"C", "AB", "6E 01"}, {"CA", "bx", "6E 01"},  // only two characters of the state count
      {"AAB", "", "58"},    {"AXB", "", "2C"},      // X is in no training key: dropped
      {"", "", "01"},                               // the empty text equals the empty previous text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexOf(compress(*codec_, c.city, c.state)), hexOf(keyOf(c.coded)))
        << c.city << "+" << c.state;
  }
}

TEST_F(AabAcCodec, TwentyCodedBytesAreAcceptedAndTwentyFourRefused) {
  // Each A is one bit; the repeat bit and the end symbol add three.
  const std::string fits(155, 'A');  // 155 + 2 + 3 = 160 bits: 20 bytes
  const CodedKey key = compress(*codec_, fits.c_str(), "AA");
  EXPECT_EQ(key[19], 0x40);  // A is 0: only the end symbol 10 shows, in bits 158, 159
  EXPECT_EQ(key[20], 0);
  EXPECT_EQ(key[21], 0);
  const std::string tooLong(156, 'A');  // 161 bits: 24 bytes
  const CodedKey untouched = compress(*codec_, tooLong.c_str(), "AA", 0);
  for (const std::uint8_t byte : untouched) EXPECT_EQ(byte, 0xEE);
  // The 20-byte key expands back.
  const Expanded e = expand(*codec_, key);
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(e.city, fits);
  EXPECT_EQ(e.state, "AA");
}

TEST_F(AabAcCodec, KeyTextsLongerThanMaxKeyLengthAreRefused) {
  // X has no code, so these texts would code to a few bits; but a text of more
  // than 256 bytes cannot be held as a previous text.
  const std::string exactly(254, 'X');
  EXPECT_EQ(hexOf(compress(*codec_, exactly.c_str(), "AB")), hexOf(compress(*codec_, "AB", "")));
  const std::string over(255, 'X');
  compress(*codec_, over.c_str(), "AB", 0);
  const std::string huge(100000, 'X');
  compress(*codec_, huge.c_str(), "", 0);
  compress(*codec_, huge.c_str(), nullptr, 0);
}

TEST_F(AabAcCodec, ExpansionReadsNoFurtherThanTheCodedBytes) {
  // 176 bits: the repeat bit 0, 58 C's, then a lone 1 and no more bits.
  EXPECT_EQ(
      expand(*codec_, keyOf("FE FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"))
          .result,
      0);
  // The repeat bit 0 and 175 A's: no end symbol.
  EXPECT_EQ(expand(*codec_, keyOf("")).result, 0);
  // The repeat bit, 173 A's and the end symbol 10 in bits 174 and 175: the
  // last bit of byte 21 is still read.
  CodedKey full{};
  full[21] = 0x40;
  const Expanded e = expand(*codec_, full);
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(e.city, std::string(171, 'A'));
  EXPECT_EQ(e.state, "AA");
}

TEST_F(AabAcCodec, CityPrefixIsTheRepeatBitAndTheCityCodes) {
  std::uint8_t prefix[kCodedKeySize];
  std::uint32_t bits = 0;
  ASSERT_EQ(codec_->compressCityPrefix("c", prefix, bits), 1);
  EXPECT_EQ(bits, 4u);  // 0 111
  EXPECT_EQ(testing::hexOf(prefix, kCodedKeySize), hexOf(keyOf("0E")));
  ASSERT_EQ(codec_->compressCityPrefix("", prefix, bits), 1);
  EXPECT_EQ(bits, 1u);
  EXPECT_EQ(testing::hexOf(prefix, kCodedKeySize), hexOf(keyOf("00")));
  const std::string longest(159, 'A');
  ASSERT_EQ(codec_->compressCityPrefix(longest.c_str(), prefix, bits), 1);
  EXPECT_EQ(bits, 160u);
  EXPECT_EQ(prefix[20], 0);
  EXPECT_EQ(prefix[21], 0);
  const std::string tooLong(160, 'A');
  EXPECT_EQ(codec_->compressCityPrefix(tooLong.c_str(), prefix, bits), 0);
}

// An expanded key text is a city of at least one character and two state
// characters: a text of one or two bytes has no city, so it does not expand
// (and writes nothing), while three bytes give a one-letter city.
TEST_F(AabAcCodec, ExpandNeedsACityBeforeTheTwoStateCharacters) {
  struct Case {
    const char* city;
    const char* state;
    int result;
    const char* expandedCity;
    const char* expandedState;
  } cases[] = {
      {"A", "", 0, "", ""},      {"", "AB", 0, "", ""},       {"A", "B", 0, "", ""},
      {"A", "AB", 1, "A", "AB"}, {"AA", "BC", 1, "AA", "BC"},
  };
  for (const Case& c : cases) {
    const Expanded e = expand(*codec_, compress(*codec_, c.city, c.state));
    EXPECT_EQ(e.result, c.result) << c.city << "/" << c.state;
    EXPECT_EQ(e.city, c.expandedCity) << c.city << "/" << c.state;
    EXPECT_EQ(e.state, c.expandedState) << c.city << "/" << c.state;
  }
}

class CityCodec : public ::testing::Test {
 protected:
  void SetUp() override {
    codec_ = testing::loadCodec(
        trainModel({"NEW YORKNY", "SAINT PAULMN", "AMESIA", "NEW HAVENCT", "YORKPA"}));
  }
  std::unique_ptr<NameCodec> codec_;
};

TEST_F(CityCodec, KeyTextIgnoresCaseAndExtraStateCharacters) {
  const CodedKey key = compress(*codec_, "NEW YORK", "NY");
  EXPECT_EQ(hexOf(compress(*codec_, "new york", "ny")), hexOf(key));
  EXPECT_EQ(hexOf(compress(*codec_, "NEW YORK", "nyc")), hexOf(key));
  EXPECT_EQ(hexOf(compress(*codec_, "NEW YO", "RK")), hexOf(compress(*codec_, "NEW YORK", "")));
  EXPECT_EQ(hexOf(compress(*codec_, "NEW YORK", "NY")), hexOf(key));  // no memory of earlier calls
  const Expanded e = expand(*codec_, key);
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(e.city, "NEW YORK");
  EXPECT_EQ(e.state, "NY");
  // A byte no training key holds is dropped, so the key is that of the rest.
  EXPECT_EQ(hexOf(compress(*codec_, "NEW Y#ORK", "NY")), hexOf(key));
  EXPECT_EQ(hexOf(compress(*codec_, "NEW YORK\x7f", "NY")), hexOf(key));
}

TEST_F(CityCodec, ExpandWithoutStateWritesOnlyTheCity) {
  const CodedKey key = compress(*codec_, "Saint Paul", "MN");
  char city[kExpandedCitySize];
  ASSERT_EQ(codec_->expandKey(key.data(), city, nullptr), 1);
  EXPECT_STREQ(city, "SAINT PAUL");
}

TEST_F(CityCodec, RepeatBitFollowsTheLastExpansionUntilACompression) {
  const CodedKey newYork = compress(*codec_, "NEW YORK", "NY");
  const CodedKey repeatBit = keyOf("01");
  // The empty key is the repeat bit alone and expands to nothing.
  EXPECT_EQ(hexOf(compress(*codec_, "", "")), hexOf(repeatBit));
  EXPECT_EQ(expand(*codec_, repeatBit).result, 0);

  ASSERT_EQ(expand(*codec_, newYork).result, 1);
  for (int i = 0; i < 2; ++i) {
    const Expanded again = expand(*codec_, repeatBit);
    EXPECT_EQ(again.result, 1);
    EXPECT_EQ(again.city, "NEW YORK");
    EXPECT_EQ(again.state, "NY");
  }
  // A failed expansion keeps the previous text.
  EXPECT_EQ(
      expand(*codec_, keyOf("FE FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"))
          .result,
      0);
  EXPECT_EQ(expand(*codec_, repeatBit).city, "NEW YORK");

  compress(*codec_, "AMES", "IA");
  EXPECT_EQ(expand(*codec_, repeatBit).result, 0);
  // A city prefix is a compression too.
  ASSERT_EQ(expand(*codec_, newYork).result, 1);
  std::uint8_t prefix[kCodedKeySize];
  std::uint32_t bits = 0;
  ASSERT_EQ(codec_->compressCityPrefix("YORK", prefix, bits), 1);
  EXPECT_EQ(expand(*codec_, repeatBit).result, 0);
}

TEST(NameCodecWithoutModel, AnswersNothing) {
  NameCodec codec;
  CodedKey key;
  key.fill(0xEE);
  EXPECT_EQ(codec.compressKey("NEW YORK", "NY", key.data()), 0);
  EXPECT_EQ(key[0], 0xEE);
  EXPECT_EQ(expand(codec, keyOf("2C")).result, 0);
  std::uint8_t prefix[kCodedKeySize];
  std::uint32_t bits = 0;
  EXPECT_EQ(codec.compressCityPrefix("NEW YORK", prefix, bits), 0);
}

TEST(NameCodecSettings, ShortMaxKeyLengthBoundsBothDirections) {
  // maxKeyLength 5: AAAAA fits, AAAAAA neither compresses nor expands.
  const auto codec = testing::loadCodec(trainModel({"AAB", "AC"}, CodecSettings{1, 0, 5}));
  const CodedKey five = compress(*codec, "AAA", "AB");
  EXPECT_EQ(expand(*codec, five).city, "AAA");
  compress(*codec, "AAAA", "AB", 0);
  // 0 then six A's then the end symbol 10: 0 000000 1 0 = 0x80 0x00.
  EXPECT_EQ(expand(*codec, keyOf("80")).result, 0);
  EXPECT_EQ(expand(*codec, keyOf("40")).city, "AAA");  // five A's
}

TEST(NameCodecSettings, OneSymbolModelCodesEveryTextAsTheRepeatBitZero) {
  // Without the repeat rule an empty key gives the one-symbol model.
  const auto codec = testing::loadCodec(trainModel({""}, CodecSettings{0, 0, 256}));
  EXPECT_EQ(hexOf(compress(*codec, "NEW YORK", "NY")), hexOf(keyOf("")));
  EXPECT_EQ(expand(*codec, keyOf("")).result, 0);
}

TEST(NameCodecSettings, ByteAlphabetCodesBytesNeverSeen) {
  const auto codec = testing::loadCodec(trainModel({"AB", "AC"}, CodecSettings{1, 1, 256}));
  const CodedKey key = compress(*codec, "ZQ\x01", "xy");
  const Expanded e = expand(*codec, key);
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(e.city, "ZQ\x01");
  EXPECT_EQ(e.state, "XY");
}

}  // namespace
}  // namespace qvx::internal

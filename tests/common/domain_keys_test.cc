// State table lookups, state code conversion, ZIP numbers, city bytes and name cleaning.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/normalize_name.h"
#include "common/number_key.h"
#include "common/state_code_converter.h"
#include "common/state_table.h"
#include "common/stored_text.h"
#include "common/zip_key_converter.h"

namespace qvx::internal {
namespace {

// Preset for index outputs, unlike any index expected here. A lookup that fails must leave it in
// place, so the tests see both a wrong result and an unwanted write.
constexpr std::uint32_t kUntouched = 999;

TEST(StateTable, IndexOfCodeAndName) {
  struct Case {
    const char* text;
    bool byName;
    std::uint32_t expected;  // kUntouched: not found
  };
  // Text must match an entry whole, ignoring case: "NY " and "N" both miss the entry that "Ny"
  // finds at 39, and a name is refused when it is only a prefix ("Armed Forces") or one letter too
  // long ("WYOMINGS").
  const Case cases[] = {
      {"wy", false, 61},
      {"WY", false, 61},
      {"AL", false, 0},
      {"Ny", false, 39},
      {"XX", false, kUntouched},
      {"", false, kUntouched},
      {"NY ", false, kUntouched},
      {"N", false, kUntouched},
      {"Armed Forces PACIFIC", true, 7},
      {"armed forces africa,canada,europe,middle east", true, 6},
      {"Armed Forces", true, kUntouched},
      {"wyoming", true, 61},
      {"WYOMINGS", true, kUntouched},
      {"", true, kUntouched},
  };
  for (const Case& c : cases) {
    std::uint32_t index = kUntouched;
    const bool found = c.byName ? stateIndexOfName(c.text, index) : stateIndexOfCode(c.text, index);
    EXPECT_EQ(found, c.expected != kUntouched) << c.text;
    EXPECT_EQ(index, c.expected) << c.text;
  }
}

// Finding each entry at its own index also proves that codes and names are unique ignoring case:
// two equal entries would give the same index for both, and one comparison would fail.
TEST(StateTable, EveryEntryFindsItself) {
  for (std::uint32_t i = 0; i < kStateCount; ++i) {
    std::uint32_t index = kUntouched;
    ASSERT_TRUE(stateIndexOfCode(stateCodeAt(i), index));
    EXPECT_EQ(index, i);
    ASSERT_TRUE(stateIndexOfName(stateNameAt(i), index));
    EXPECT_EQ(index, i);
    EXPECT_EQ(std::strlen(stateCodeAt(i)), 2u);
    // Strictly less, because the buffer must also hold the terminating zero.
    EXPECT_LT(std::strlen(stateNameAt(i)), kStateNameBufferSize);
  }
}

TEST(StateTable, StateCodeOfNameAndStateNameOfCodePointIntoTheTable) {
  const char* code = nullptr;
  ASSERT_TRUE(stateCodeOfName("new jersey", code));
  // On char pointers EXPECT_EQ compares addresses, not letters, so a copy of the right text would
  // fail here. EXPECT_STREQ below compares the text itself.
  EXPECT_EQ(code, stateCodeAt(37));
  const char* name = nullptr;
  ASSERT_TRUE(stateNameOfCode("mp", name));
  EXPECT_EQ(name, stateNameAt(42));
  EXPECT_STREQ(name, "NORTHERN MARIANA ISLANDS");

  const char* untouched = "x";
  EXPECT_FALSE(stateCodeOfName("New Jersy", untouched));
  EXPECT_FALSE(stateNameOfCode("ZZ", untouched));
  EXPECT_STREQ(untouched, "x");
}

TEST(StateCodeConverter, NormalizeCode) {
  struct Case {
    char in[2];
    char out[2];
  };
  // Only a to z change. '`' and '{' are the ASCII neighbours of that range and catch a bound that
  // is off by one; 0xE9 lies outside ASCII. In the pair that starts with zero, the 'a' after it
  // stays lower case but is still copied over the preset '?'.
  const Case cases[] = {
      {{'n', 'y'}, {'N', 'Y'}}, {{'N', 'y'}, {'N', 'Y'}},       {{'n', '\0'}, {'N', '\0'}},
      {{'x', '9'}, {'X', '9'}}, {{'\0', 'a'}, {'\0', 'a'}},  // a zero byte ends the conversion
      {{'{', '`'}, {'{', '`'}}, {{'\xe9', 'z'}, {'\xe9', 'Z'}},
  };
  StateCodeConverter converter;
  for (const Case& c : cases) {
    char out[2] = {'?', '?'};
    EXPECT_EQ(converter.normalizeCode(c.in, out), 1);
    EXPECT_EQ(out[0], c.out[0]);
    EXPECT_EQ(out[1], c.out[1]);
  }
}

TEST(StateCodeConverter, CodeFromName) {
  StateCodeConverter converter;
  // Two bytes leave no room for a terminating zero, so the text is compared through std::string
  // with an explicit length.
  char out[2] = {'?', '?'};
  EXPECT_EQ(converter.codeFromName("puerto rico", out), 1);
  EXPECT_EQ(std::string(out, 2), "PR");
  char untouched[2] = {'?', '?'};
  EXPECT_EQ(converter.codeFromName("Puerto Rica", untouched), 0);
  EXPECT_EQ(std::string(untouched, 2), "??");
}

TEST(StateCodeConverter, NameFromCodeAndCodeText) {
  StateCodeConverter converter;
  char name[kStateNameBufferSize];
  // With no zero byte in the buffer beforehand, the terminator that EXPECT_STREQ needs has to come
  // from nameFromCode.
  std::memset(name, '?', sizeof name);
  EXPECT_EQ(converter.nameFromCode("mp", name), 1);
  EXPECT_STREQ(name, "NORTHERN MARIANA ISLANDS");

  char untouched[kStateNameBufferSize] = "unchanged";
  EXPECT_EQ(converter.nameFromCode("QQ", untouched), 0);
  EXPECT_STREQ(untouched, "unchanged");

  // Two letters and the terminator. Unlike normalizeCode, codeText keeps the case it is given.
  char text[3] = {'?', '?', '?'};
  EXPECT_EQ(converter.codeText("ny", text), 1);
  EXPECT_STREQ(text, "ny");
}

TEST(NumberKey, Parse) {
  struct Case {
    const char* text;
    std::uint32_t value;
    std::uint32_t bits;
  };
  // bits is the number of binary digits in value, and at least 1: 501 lies between 256 and 511 and
  // needs 9, while 0 still counts as 1. Parsing skips leading white space, takes one sign and
  // stops at the first non-digit, so "12345-6789" gives 12345 and "- 5" gives 0.
  const Case cases[] = {
      {"0", 0, 1},
      {"1", 1, 1},
      {"99999", 99999, 17},
      {"-1", 0xFFFFFFFFu, 32},
      {"0501", 501, 9},
      {" \t\n00501", 501, 9},
      {"12345-6789", 12345, 14},
      {"ABCDE", 0, 1},
      {"", 0, 1},
      {"+42", 42, 6},
      {"-", 0, 1},
      {"4294967295", 0xFFFFFFFFu, 32},
      {"4294967296", 0, 1},                       // modulo 2^32
      {"99999999999999999999", 1661992959u, 31},  // 10^20 - 1 modulo 2^32
      {"- 5", 0, 1},
  };
  NumberKey key;
  for (const Case& c : cases) {
    // No case expects 7, so an output that parse leaves unwritten shows up. The result is 1 even
    // without digits, so it cannot tell "ABCDE" from "0".
    std::uint32_t value = 7, bits = 7;
    EXPECT_EQ(key.parse(c.text, value, bits), 1);
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(bits, c.bits) << c.text;
  }
}

TEST(NumberKey, Format) {
  struct Case {
    std::uint32_t value;
    std::uint32_t width;
    const char* text;
  };
  // The low width bits are kept and then printed as a signed 32-bit number. 31 is 11111 in binary,
  // and width 4 leaves 1111, which is 15. Width 31 clears the sign bit of 0xFFFFFFFF, giving
  // 2147483647; width 40 acts like 32.
  const Case cases[] = {
      {31, 4, "15"},
      {0, 32, "0"},
      {501, 32, "501"},
      {0xFFFFFFFFu, 32, "-1"},
      {0x80000000u, 32, "-2147483648"},
      {0x7FFFFFFFu, 32, "2147483647"},
      {0xFFFFFFFFu, 31, "2147483647"},
      {0xFFFFFFFFu, 0, "0"},
      {0xFFFFFFFFu, 40, "-1"},
  };
  NumberKey key;
  for (const Case& c : cases) {
    char out[kNumberTextSize];
    EXPECT_EQ(key.format(c.value, c.width, out), 1);
    EXPECT_STREQ(out, c.text) << c.value << "/" << c.width;
  }
}

TEST(ZipKeyConverter, ParseAndFormat) {
  struct Case {
    const char* text;
    std::uint32_t zip;
    const char* formatted;  // nullptr: Format refuses
  };
  // The number is read as signed and padded with zeros to five characters, sign included, so -5
  // becomes "000-5". Both 100000 and -10000 need six characters: parse accepts them, and only
  // format refuses.
  const Case cases[] = {
      {" 00501", 501, "00501"},     {"501", 501, "00501"},
      {"99999", 99999, "99999"},    {"100000", 100000, nullptr},
      {"-5", 0xFFFFFFFBu, "000-5"}, {"0", 0, "00000"},
      {"none", 0, "00000"},         {"-10000", 0xFFFFD8F0u, nullptr},
  };
  ZipKeyConverter converter;
  for (const Case& c : cases) {
    std::uint32_t zip = 7;
    EXPECT_EQ(converter.parse(c.text, zip), 1);
    EXPECT_EQ(zip, c.zip) << c.text;
    // The preset shows that a refused format leaves the buffer as it was.
    char out[kZipTextSize] = "abcd";
    EXPECT_EQ(converter.format(&zip, out), c.formatted ? 1 : 0) << c.text;
    EXPECT_STREQ(out, c.formatted ? c.formatted : "abcd") << c.text;
  }
}

// Every byte value in every place of texts that fill a word, two words, or
// part of one: the text is refused exactly when that byte is no city byte.
TEST(StoredText, CityTextHasOnlyCityBytes) {
  for (std::size_t length = 1; length <= 17; ++length) {
    for (std::size_t place = 0; place < length; ++place) {
      // An int counter, since an 8-bit one would wrap from 255 to 0 and the loop would not end.
      for (int byte = 0; byte < 256; ++byte) {
        // The filler has to be a city byte itself, so that the byte at place alone decides the
        // result.
        std::string text(length, 'a');
        text[place] = static_cast<char>(byte);
        EXPECT_EQ(isCityText(text.data(), length), isCityByte(static_cast<std::uint8_t>(byte)))
            << "length " << length << ", byte " << byte << " at " << place;
      }
    }
  }
  EXPECT_TRUE(isCityText("", 0));
  // Four bytes: 0x80, 0xFF, a space and 0x7E. Values above 0x7F must pass even where char is
  // signed.
  EXPECT_TRUE(isCityText("\x80\xFF \x7E", 4));
}

TEST(NormalizeName, Cleans) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // White space of every kind tried here is trimmed at the ends, but inside the text only runs of
  // spaces shrink to one. A tab there stays, and so do the single spaces on either side of it in
  // "A \t B". Letter case is kept.
  const Case cases[] = {
      {"", ""},
      {" \t ", ""},
      {"A", "A"},
      {"ST  LOUIS", "ST LOUIS"},
      {"  SAN   JOSE ", "SAN JOSE"},
      {"SAN\tJOSE", "SAN\tJOSE"},
      {"\r\nSan Jose\v\f", "San Jose"},
      {"A \t B", "A \t B"},
      {"a  b  c", "a b c"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizeName(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace qvx::internal

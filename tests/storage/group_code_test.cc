#include "storage/group_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "common/failure.h"
#include "storage/bit_stream.h"
#include "storage/word_buffer.h"

namespace qvx::internal {
namespace {

// The bits a value's code is made of, bit 0 first, as "1" and "0".
std::string codeBits(std::uint32_t value) {
  PassiveWordBuffer words(Direction::Write);
  words.allocate(4);
  BitStream out(Direction::Write);
  out.attach(words);
  GroupCode::write(out, value);
  const std::uint32_t total = words.pos() * 32 + out.bits();
  out.flush();
  std::string text;
  for (std::uint32_t k = 0; k < total; ++k) {
    text.push_back((words.items()[k / 32] >> (k % 32)) & 1 ? '1' : '0');
  }
  return text;
}

// Reads one value from the given bits (bit 0 first), in memory.
std::uint32_t readCode(const std::string& text) {
  PassiveWordBuffer words(Direction::Write);
  words.allocate(8);
  BitStream out(Direction::Write);
  out.attach(words);
  for (char c : text) out.writeBit(c == '1');
  out.flush();
  PassiveWordBuffer stored(Direction::Read);
  stored.allocate(words.pos() == 0 ? 1 : words.pos());
  stored.fill(words.items(), words.pos());
  stored.setPosition(0);
  BitStream in(Direction::Read);
  in.attach(stored);
  return GroupCode::read(in);
}

TEST(GroupCodeTest, KnownCodes) {
  struct Case {
    std::uint32_t value;
    std::string bits;
  };
  const Case cases[] = {
      {0, "000000"},
      {31, "111110"},
      {32,
       "000001"
       "100000"},
      {0x12345678u,
       "000111"
       "110011"
       "101011"
       "000101"
       "110001"
       "100100"},
      {0xFFFFFFFFu,
       "111111111111111111111111111111111111"
       "110000"},  // 7 groups, 42 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(codeBits(c.value), c.bits);
    EXPECT_EQ(readCode(c.bits), c.value);
  }
}

TEST(GroupCodeTest, RoundTripsAcrossGroupBoundaries) {
  for (std::uint32_t shift = 0; shift < 32; ++shift) {
    for (std::uint32_t value : {1u << shift, (1u << shift) - 1, ~0u >> shift}) {
      SCOPED_TRACE(value);
      const std::string bits = codeBits(value);
      EXPECT_EQ(bits.size(), 6 * ((std::max<std::uint32_t>(std::bit_width(value), 1) + 4) / 5));
      EXPECT_EQ(readCode(bits), value);
    }
  }
}

// Codes that no 32-bit value has, and a code cut short, are FormatErrors;
// the reader never goes past seven groups.
TEST(GroupCodeTest, HostileCodes) {
  const std::string sixGroups(36, '1');
  EXPECT_THROW(readCode(sixGroups + "110001" + "000000"), FormatError);  // an eighth group
  EXPECT_THROW(readCode(sixGroups + "001000"), FormatError);             // bit 32 set
  EXPECT_THROW(readCode(std::string(64, '1')), FormatError);             // groups of 31
  EXPECT_EQ(readCode(sixGroups + "110000"), 0xFFFFFFFFu);
  EXPECT_THROW(readCode(std::string(32, '1')), FormatError);  // the data ends inside a group
}

}  // namespace
}  // namespace qvx::internal

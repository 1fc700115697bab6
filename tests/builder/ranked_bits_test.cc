// A ranked bit set tells each member's rank and walks its members in
// ascending order, across word boundaries and up to its last number.
#include "builder/ranked_bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qvx::internal {
namespace {

constexpr std::uint32_t kSize = 1000;  // not a multiple of 64: the last word is partly used

struct MemberCase {
  std::string name;
  std::vector<std::uint32_t> members;
};

TEST(RankedBitsTest, RanksAndWalksTheMembers) {
  std::vector<std::uint32_t> spread;
  for (std::uint32_t m = 3; m < kSize; m += 37) spread.push_back(m);
  const MemberCase cases[] = {
      {"none", {}},
      {"the first and the last number", {0, kSize - 1}},
      {"both ends of a word", {63, 64, 127, 128}},
      {"empty words between", {1, 500, 998}},
      {"spread", spread},
  };
  for (const MemberCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto bits = std::make_unique<RankedBits<kSize>>();
    const std::set<std::uint32_t> expected(c.members.begin(), c.members.end());
    for (const std::uint32_t m : c.members) EXPECT_TRUE(bits->add(m));
    for (const std::uint32_t m : c.members) EXPECT_FALSE(bits->add(m)) << "twice: " << m;
    EXPECT_EQ(bits->rank(), expected.size());

    std::uint32_t rank = 0;
    for (const std::uint32_t m : expected) {
      EXPECT_TRUE(bits->contains(m));
      EXPECT_EQ(bits->rankOf(m), rank++) << m;
    }
    // The walk from every number gives the first member not below it.
    for (std::uint32_t from = 0; from <= kSize; ++from) {
      const auto next = expected.lower_bound(from);
      EXPECT_EQ(bits->firstFrom(from), next == expected.end() ? kSize : *next) << from;
    }
  }
}

}  // namespace
}  // namespace qvx::internal

// The radix sort of 64-bit numbers gives what std::sort gives, including
// where it skips a byte that every number shares, and from a higher first
// byte what a stable sort by the bytes from there up gives.
#include "builder/number_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qvx::internal {
namespace {

std::vector<std::uint64_t> randomNumbers(std::size_t n, std::uint64_t mask, std::uint64_t fixed) {
  std::mt19937_64 random(n * 31 + mask);
  std::vector<std::uint64_t> numbers(n);
  for (std::uint64_t& number : numbers) number = (random() & mask) | fixed;
  return numbers;
}

struct SortCase {
  std::string name;
  std::vector<std::uint64_t> numbers;
};

TEST(NumberSortTest, SortsAsStdSortDoes) {
  std::vector<std::uint64_t> descending(1000);
  for (std::size_t i = 0; i < descending.size(); ++i) descending[i] = ~std::uint64_t{i} << 8;
  const SortCase cases[] = {
      {"empty", {}},
      {"one number", {42}},
      {"two numbers out of order", {0xFF00, 0x00FF}},
      {"all equal", std::vector<std::uint64_t>(300, 0x0123456789ABCDEF)},
      {"descending, low byte shared", descending},
      {"every byte varies", randomNumbers(5000, ~std::uint64_t{0}, 0)},
      {"odd bytes shared", randomNumbers(5000, 0x00FF00FF00FF00FF, 0xAB00CD00EF001200)},
      {"top and bottom bytes shared", randomNumbers(5000, 0x00FFFFFFFFFFFF00, 0x0100000000000001)},
      {"many repeats", randomNumbers(5000, 0x0300000000000003, 0)},
      {"as many as an index holds", randomNumbers(65535, 0x1FFFF0000FFFF, 0)},
  };
  for (const SortCase& c : cases) {
    std::vector<std::uint64_t> expected = c.numbers;
    std::sort(expected.begin(), expected.end());
    std::vector<std::uint64_t> sorted = c.numbers;
    sortNumbers(sorted);
    EXPECT_EQ(sorted, expected) << c.name;
  }
}

// From a higher first byte: stable, by the bytes from there up.
TEST(NumberSortTest, SortsByTheHighBytesStably) {
  for (const unsigned firstByte : {1u, 2u, 4u, 7u}) {
    for (const std::uint64_t mask : {~std::uint64_t{0}, std::uint64_t{0x0300000000FFFF03}}) {
      SCOPED_TRACE(std::to_string(firstByte) + " " + std::to_string(mask));
      const std::vector<std::uint64_t> numbers = randomNumbers(4000, mask, 0);
      std::vector<std::uint64_t> expected = numbers;
      std::stable_sort(expected.begin(), expected.end(),
                       [firstByte](std::uint64_t a, std::uint64_t b) {
                         return a >> (8 * firstByte) < b >> (8 * firstByte);
                       });
      std::vector<std::uint64_t> sorted = numbers;
      sortNumbers(sorted, firstByte);
      EXPECT_EQ(sorted, expected);
    }
  }
}

}  // namespace
}  // namespace qvx::internal

/*
 * Reads the input once to count the values of all the digits, then moves the numbers back and
 * forth between the vector and a scratch array, one stable pass per byte, lowest first.
 */
#include "builder/number_sort.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <memory>
#include <utility>

namespace qvx::internal {
namespace {

constexpr unsigned kDigits = 8;  // one per byte
using Counts = std::array<std::size_t, 256>;

unsigned digit(std::uint64_t number, unsigned d) {
  return static_cast<unsigned>(number >> (8 * d)) & 0xFF;
}

}  // namespace

void sortNumbers(std::vector<std::uint64_t>& numbers, unsigned firstByte) {
  assert(firstByte < kDigits);
  const std::size_t n = numbers.size();
  if (n < 2) return;
  std::array<Counts, kDigits> counts{};
  for (const std::uint64_t number : numbers) {
    for (unsigned d = firstByte; d < kDigits; ++d) ++counts[d][digit(number, d)];
  }
  const auto scratch = std::make_unique_for_overwrite<std::uint64_t[]>(n);
  std::uint64_t* from = numbers.data();
  std::uint64_t* to = scratch.get();
  for (unsigned d = firstByte; d < kDigits; ++d) {
    Counts& next = counts[d];
    if (next[digit(from[0], d)] == n) continue;  // every number has this byte
    std::size_t start = 0;
    // Turns the counts into the first output position of each byte value: counts 2, 0, 3 become 0,
    // 2, 2.
    for (std::size_t& count : next) start += std::exchange(count, start);
    for (std::size_t i = 0; i < n; ++i) to[next[digit(from[i], d)]++] = from[i];
    std::swap(from, to);
  }
  // After an odd number of passes the result lies in the scratch array.
  if (from != numbers.data()) std::copy(from, from + n, numbers.data());
}

}  // namespace qvx::internal

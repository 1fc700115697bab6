#include "codec/tree_builder.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/failure.h"
#include "storage/uint_array.h"

namespace qvx::internal {
namespace {

struct InsertionCase {
  std::vector<std::uint32_t> weights;  // the order list, heaviest first
  std::uint32_t v;
  std::uint32_t position;
};

TEST(InsertionPosition, FollowsTheSearchPathAmongEqualWeights) {
  const InsertionCase cases[] = {
      {{}, 7, 0},
      {{2}, 3, 0},
      {{2}, 2, 0},  // one entry: an equal node goes before it
      {{2}, 1, 1},
      {{3, 2}, 2, 1},
      {{3, 2, 1}, 1, 2},
      {{4, 3, 2, 1}, 3, 1},
      {{9, 7, 5, 3}, 4, 3},
      {{9, 7, 5, 3}, 10, 0},
      {{9, 7, 5, 3}, 0, 4},
      {{9, 7, 7, 7, 7, 7, 1}, 7, 2},  // neither the first nor the last of the 7s
      // Every entry equal: max(0, (m - 1) / 2 - 1).
      {{5}, 5, 0},
      {{5, 5, 5, 5}, 5, 0},
      {{5, 5, 5, 5, 5}, 5, 1},
      {{5, 5, 5, 5, 5, 5}, 5, 1},
      {{5, 5, 5, 5, 5, 5, 5}, 5, 2},
      {{5, 5, 5, 5, 5, 5, 5, 5}, 5, 2},
  };
  for (const InsertionCase& c : cases) {
    const auto weightAt = [&c](std::uint32_t i) { return c.weights[i]; };
    EXPECT_EQ(insertionPosition(static_cast<std::uint32_t>(c.weights.size()), c.v, weightAt),
              c.position)
        << "list of " << c.weights.size() << ", v = " << c.v;
  }
}

struct TreeCase {
  std::vector<std::uint32_t> counts;
  // First and second child of each internal node 0, 1, ...
  std::vector<std::uint32_t> children;
};

TEST(TreeBuilder, NumbersNodesAndBreaksTiesAsStored) {
  const TreeCase cases[] = {
      // Keys AAB and AC: node 2 = (5, 6), node 1 = (3, 2), node 0 = (4, 1).
      {{2, 3, 1, 1}, {4, 1, 3, 2, 5, 6}},
      // Key ABC: node 2 = (3, 4), node 1 = (5, 6), node 0 = (2, 1).
      {{1, 1, 1, 1}, {2, 1, 5, 6, 3, 4}},
      // Keys AAAB and CCD: 3 = (6, 8), 2 = (4, 7), 1 = (3, 5), 0 = (2, 1).
      {{2, 3, 1, 2, 1}, {2, 1, 3, 5, 4, 7, 6, 8}},
      // The one-space model: node 0 = (1, 2).
      {{1, 1}, {1, 2}},
      {{5}, {}},
  };
  for (const TreeCase& c : cases) {
    UintArray counts;
    for (std::uint32_t i = 0; i < c.counts.size(); ++i) counts.set(i, c.counts[i]);
    TreeBuilder builder;
    const auto tree = builder.build(counts);
    const std::uint32_t n = static_cast<std::uint32_t>(c.counts.size());
    ASSERT_EQ(tree->symbolCount(), n);
    std::vector<std::uint32_t> children;
    for (std::uint32_t k = 0; k < tree->internalCount(); ++k) {
      children.push_back(tree->childOf(k, 0));
      children.push_back(tree->childOf(k, 1));
    }
    EXPECT_EQ(children, c.children) << "n = " << n;
    for (std::uint32_t j = 0; j < n; ++j) EXPECT_EQ(tree->leafSymbol(j), j);
  }
}

TEST(TreeBuilder, WeightsAddModulo32Bits) {
  // Four leaves of 2^31: the first merge wraps to weight 0 and becomes the
  // lightest node, so the tree is a chain (2, 5), (6, 1) instead of the
  // balanced (5, 6), (2, 1) that unbounded sums would give.
  UintArray counts;
  for (std::uint32_t i = 0; i < 4; ++i) counts.set(i, 0x80000000u);
  TreeBuilder builder;
  const auto tree = builder.build(counts);
  const std::uint32_t expected[3][2] = {{6, 1}, {2, 5}, {3, 4}};
  for (std::uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(tree->childOf(k, 0), expected[k][0]) << "node " << k;
    EXPECT_EQ(tree->childOf(k, 1), expected[k][1]) << "node " << k;
  }
}

TEST(TreeBuilder, RefusesNoCountsAndMoreThan256) {
  TreeBuilder builder;
  UintArray none;
  EXPECT_THROW(builder.build(none), UserError);
  UintArray many;
  many.set(256, 1);
  EXPECT_THROW(builder.build(many), UserError);
}

}  // namespace
}  // namespace qvx::internal

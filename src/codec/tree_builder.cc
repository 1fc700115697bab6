/*
 * Builds a code tree by inserting each leaf into a weight-ordered list, then merging the two
 * entries at its end until one is left. The list holds node numbers only; insert looks their
 * weights up in weights_, so a node's weight must be set before it is inserted. build resets both
 * members, so one builder can serve many calls.
 */
#include "codec/tree_builder.h"

#include "common/failure.h"

namespace qvx::internal {

void TreeBuilder::insert(std::uint32_t x) {
  const std::uint32_t m = static_cast<std::uint32_t>(order_.size());
  const std::uint32_t position = insertionPosition(
      m, weights_.get(x), [this](std::uint32_t i) { return weights_.get(order_[i]); });
  order_.insert(order_.begin() + position, x);
}

std::unique_ptr<CodeTree> TreeBuilder::build(const UintList& counts) {
  const std::uint32_t n = counts.count();
  if (n == 0 || n > CodeTree::kMaxSymbols) throw UserError();
  const std::uint32_t internal = n - 1;

  order_.clear();
  order_.reserve(n);
  weights_.clear();
  weights_.resize(2 * n - 1, false);
  std::vector<std::uint16_t> children(2 * internal);
  std::vector<std::uint16_t> leafSymbols(n);

  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t leaf = internal + i;
    weights_.set(leaf, counts.get(i));
    insert(leaf);
    leafSymbols[i] = static_cast<std::uint16_t>(i);
  }

  // Counts down to the root 0; with n = 1 the loop never runs.
  std::uint32_t next = n >= 2 ? n - 2 : 0;
  // Counts 5, 2, 1 give leaves 2, 3, 4: node 1 becomes (4, 3) with weight 3, then root 0 becomes
  // (1, 2).
  while (order_.size() > 1) {
    const std::uint32_t b = order_.back();
    order_.pop_back();
    const std::uint32_t c = order_.back();
    order_.pop_back();
    weights_.set(next, weights_.get(b) + weights_.get(c));  // wraps modulo 2^32
    children[2 * next] = static_cast<std::uint16_t>(b);
    children[2 * next + 1] = static_cast<std::uint16_t>(c);
    insert(next);
    --next;
  }
  return std::make_unique<CodeTree>(n, std::move(children), std::move(leafSymbols));
}

}  // namespace qvx::internal

// TreeBuilder: the Huffman construction of a CodeTree from symbol counts,
// with this format's node numbering and tie-breaking. Every step is fixed, so
// the same counts always give the same tree, bit for bit once stored.
//
// Leaves: symbol i becomes leaf n - 1 + i with weight counts[i]. Internal
// nodes are numbered from n - 2 down to 0 in the order they are made, so the
// last one made is the root 0. The nodes wait in one list ordered by
// non-increasing weight; each merge takes the lightest node b and then the
// next lightest c off its end, makes the node (b, c) (b is reached by bit 0,
// c by bit 1) with the 32-bit sum of their weights, and inserts it again.
//
// Insertion of node x with weight v into the list S of m entries (all
// comparisons unsigned) is a binary search whose path decides ties:
//   m = 0: S = (x).
//   lo = 0, hi = m - 1, wlo = weight(S[0]), whi = weight(S[m - 1]);
//   while hi - lo > 1: mid = (lo + hi) / 2, w = weight(S[mid]):
//     w = v: lo = mid - 1, wlo = weight(S[mid - 1]), hi = mid, whi = w;
//     w < v: hi = mid, whi = w;
//     w > v: lo = mid, wlo = w;
//   position = lo if v >= wlo, else hi + 1 if v < whi, else hi.
// Among equal weights the new node therefore lands neither always first nor
// always last; stored models depend on exactly this rule.
//
// Building costs O(n^2) moves at worst; n is at most 256. One user at a time.
#ifndef QVX_CODEC_TREE_BUILDER_H
#define QVX_CODEC_TREE_BUILDER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "codec/code_tree.h"
#include "storage/uint_array.h"

namespace qvx::internal {

// Where a node of weight v enters an order list of m entries whose weights,
// heaviest first, weightAt(0) .. weightAt(m - 1) gives (the rule above).
template <class WeightAt>
std::uint32_t insertionPosition(std::uint32_t m, std::uint32_t v, WeightAt weightAt) {
  if (m == 0) return 0;
  std::uint32_t lo = 0;
  std::uint32_t hi = m - 1;
  std::uint32_t wlo = weightAt(lo);
  std::uint32_t whi = weightAt(hi);
  while (hi - lo > 1) {
    const std::uint32_t mid = (lo + hi) / 2;
    const std::uint32_t w = weightAt(mid);
    if (w == v) {
      lo = mid - 1;
      wlo = weightAt(lo);
      hi = mid;
      whi = w;
    } else if (w < v) {
      hi = mid;
      whi = w;
    } else {
      lo = mid;
      wlo = w;
    }
  }
  if (v >= wlo) return lo;
  if (v < whi) return hi + 1;
  return hi;
}

class TreeBuilder {
 public:
  TreeBuilder() = default;
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  // A new tree over counts.count() symbols. Raises UserError when there are
  // no counts or more than CodeTree::kMaxSymbols, MemoryError when memory
  // runs out.
  std::unique_ptr<CodeTree> build(const UintList& counts);

 private:
  // Inserts node x by the rule above.
  void insert(std::uint32_t x);

  UintArray weights_;                 // by node number, 2n - 1 entries
  std::vector<std::uint32_t> order_;  // node numbers, non-increasing weight
};

}  // namespace qvx::internal

#endif  // QVX_CODEC_TREE_BUILDER_H

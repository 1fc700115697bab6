// Code assignment: the code table of a model, derived from its code tree.
//
// A symbol's code is the path from the root of the tree to its leaf, the
// first step first, 0 for a first child and 1 for a second. The paths are
// explored breadth first from the root, the second child's path queued before
// the first child's; every leaf reached inserts (symbol, code) into the table,
// which keeps the symbols in ascending order, so entry i of the table is
// alphabet entry i whatever order the leaves are reached in.
#ifndef QVX_CODEC_CODE_ASSIGNMENT_H
#define QVX_CODEC_CODE_ASSIGNMENT_H

#include <cstdint>
#include <memory>

#include "codec/code_tree.h"
#include "storage/bit_set.h"
#include "storage/bit_string_map.h"
#include "storage/bit_string_table.h"
#include "storage/uint_array.h"

namespace qvx::internal {

// One work item of code assignment: a path from the root and what it reaches.
class TreePath {
 public:
  // The root path: no bits, not a leaf. Room for maxBits bits.
  explicit TreePath(std::uint32_t maxBits);
  // parent's bits followed by bit, not yet known to reach a leaf.
  TreePath(const TreePath& parent, std::uint32_t bit, std::uint32_t maxBits);
  TreePath& operator=(const TreePath&) = delete;

  // Walks tree along this path from the root. When the last step lands on a
  // leaf, the path becomes a leaf path with that leaf's symbol index.
  void walk(CodeTree& tree);

  std::uint32_t length() const { return length_; }
  bool isLeaf() const { return leaf_; }
  std::uint32_t symbol() const { return symbol_; }
  std::uint32_t bit(std::uint32_t j) const { return bits_.get(j) != 0 ? 1u : 0u; }

 private:
  BitSet bits_;
  std::uint32_t length_ = 0;
  bool leaf_ = false;
  std::uint32_t symbol_ = 0xFFFFFFFFu;  // unknown until marked
};

// The code table of the symbols of alphabet with these counts: a map in pool
// mode (grow step 1024) from each symbol to its code. One symbol gets the
// empty code. Raises UserError for an empty alphabet or one whose count of
// symbols differs from counts.count(), MemoryError when memory runs out.
std::unique_ptr<BitStringMap> buildCodeTable(const BitStringTable& alphabet,
                                             const UintList& counts);

}  // namespace qvx::internal

#endif  // QVX_CODEC_CODE_ASSIGNMENT_H

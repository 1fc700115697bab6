/*
 * Derives each symbol's code by trial walks: a queue holds paths, and every new path is walked
 * from the root to learn whether it ends on a leaf. A path that does not is replaced by its two
 * extensions; one that does becomes a table entry. The walks move the tree's own walk position.
 */
#include "codec/code_assignment.h"

#include <deque>
#include <vector>

#include "codec/tree_builder.h"
#include "common/failure.h"

namespace qvx::internal {

TreePath::TreePath(std::uint32_t maxBits) { bits_.allocate(maxBits); }

TreePath::TreePath(const TreePath& parent, std::uint32_t bit, std::uint32_t maxBits) {
  bits_.allocate(maxBits);
  for (std::uint32_t j = 0; j < parent.length_; ++j) bits_.set(j, parent.bit(j));
  bits_.set(parent.length_, bit);
  length_ = parent.length_ + 1;
}

void TreePath::walk(CodeTree& tree) {
  tree.resetWalk();
  std::uint32_t symbol = 0;
  int atLeaf = 0;
  // A step onto a leaf puts the tree back on the root, so only the last step may reach one.
  // buildCodeTable keeps to this by extending only paths that are not leaves.
  for (std::uint32_t j = 0; j < length_; ++j) atLeaf = tree.step(bit(j), symbol);
  if (atLeaf != 0) {
    leaf_ = true;
    symbol_ = symbol;
  }
}

std::unique_ptr<BitStringMap> buildCodeTable(const BitStringTable& alphabet,
                                             const UintList& counts) {
  const std::uint32_t n = alphabet.count();
  if (n == 0 || n != counts.count()) throw UserError();

  auto table = std::make_unique<BitStringMap>();
  table->init();
  std::vector<std::uint8_t> symbol(alphabet.maxLength() / 8 + 1);
  std::vector<std::uint8_t> code(n / 8 + 1);

  // In a one-leaf tree either bit lands on the leaf, so the loop below would give this symbol two
  // one-bit codes.
  if (n == 1) {
    alphabet.copyEntry(0, symbol.data(), nullptr);
    table->insert(symbol.data(), alphabet.lengthOf(0), code.data(), 0);
    return table;
  }

  TreeBuilder builder;
  const std::unique_ptr<CodeTree> tree = builder.build(counts);
  // A path is at most n - 1 bits long; a BitSet sized for n has room.
  std::deque<TreePath> work;
  work.emplace_back(n);
  while (!work.empty()) {
    // This reference survives the emplace_back calls below because the work list is a deque; a
    // vector could move its elements.
    TreePath& path = work.front();
    if (!path.isLeaf()) {
      for (const std::uint32_t bit : {1u, 0u}) {
        work.emplace_back(path, bit, n).walk(*tree);
      }
    } else {
      const std::uint32_t s = path.symbol();
      std::uint32_t symbolLength = 0;
      alphabet.copyEntry(s, symbol.data(), &symbolLength);
      for (std::uint8_t& byte : code) byte = 0;
      for (std::uint32_t j = 0; j < path.length(); ++j) {
        // Path bits 1, 0, 1 give the byte 0x05.
        if (path.bit(j) != 0)
          code[j / 8] = static_cast<std::uint8_t>(code[j / 8] | (1u << (j % 8)));
      }
      table->insert(symbol.data(), symbolLength, code.data(), path.length());
    }
    work.pop_front();
  }
  return table;
}

}  // namespace qvx::internal

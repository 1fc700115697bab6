// CodeTree: the binary tree that decodes the name codec's prefix code.
//
// Node numbers: the n - 1 internal nodes are 0 .. n - 2, node 0 is the root;
// the n leaves are n - 1 .. 2n - 2. Leaf n - 1 + j holds a symbol index (the
// tree builder puts j there; decoding uses whatever is stored). From a node,
// bit 0 steps to its first child and bit 1 to its second.
//
// Stored form (the code tree section; LSB first, see bit_stream.h):
//   n            32 bits
//   symbolBits   32 bits, bitlen(n)
//   per internal node k = 0 .. n - 2: first child, second child, nodeBits
//                bits each, nodeBits = bitlen(2n - 2)
//   per leaf j = 0 .. n - 1: its symbol index, symbolBits bits
// bitlen(v) is the number of binary digits of v, with bitlen(0) = 1. The
// caller pads the section to a whole word.
// The whole file, every region in one place: doc/format.md.
//
// A tree is immutable once built or loaded; the walk position is its only
// changing state, on the root whenever no symbol is half decoded. One user at
// a time.
#ifndef QVX_CODEC_CODE_TREE_H
#define QVX_CODEC_CODE_TREE_H

#include <cstdint>
#include <vector>

#include "common/bit_length.h"
#include "storage/bit_stream.h"

namespace qvx::internal {

class CodeTree {
 public:
  // A model never has more symbols than byte values.
  static constexpr std::uint32_t kMaxSymbols = 256;
  // What decodeSymbol returns when a walk cannot end on a leaf.
  static constexpr std::uint32_t kNoSymbol = 0xFFFFFFFFu;

  // An empty tree (no symbols) until load.
  CodeTree() = default;
  // Adopts a tree made by the tree builder. children holds, for every
  // internal node k, its first child at 2k and its second at 2k + 1;
  // leafSymbols the symbol index of every leaf position.
  // REQUIRES: 1 <= n <= kMaxSymbols, children.size() == 2(n - 1),
  // leafSymbols.size() == n, every child <= 2n - 2, every symbol < n.
  CodeTree(std::uint32_t n, std::vector<std::uint16_t> children,
           std::vector<std::uint16_t> leafSymbols);
  CodeTree(const CodeTree&) = delete;
  CodeTree& operator=(const CodeTree&) = delete;

  std::uint32_t symbolCount() const { return n_; }
  std::uint32_t symbolBits() const { return bitLengthOf(n_); }
  std::uint32_t internalCount() const { return n_ == 0 ? 0 : n_ - 1; }
  std::uint32_t nodeBits() const { return bitLengthOf(n_ == 0 ? 0 : 2 * n_ - 2); }
  // Child number of internal node `node` for bit (0 or 1).
  // REQUIRES: node < internalCount().
  std::uint32_t childOf(std::uint32_t node, std::uint32_t bit) const {
    return children_[2 * node + (bit & 1u)];
  }
  // Symbol index held by leaf position j. REQUIRES: j < symbolCount().
  std::uint32_t leafSymbol(std::uint32_t j) const { return leafSymbols_[j]; }

  // Writes the stored form. REQUIRES: a tree with symbols; out writes.
  void store(BitStream& out) const;
  // Replaces the tree with a stored form read from in. Raises FormatError
  // when n is not 1 to 256, symbolBits is not bitlen(n), a child number
  // passes 2n - 2 or a symbol index is not below n, or when the stream ends
  // first; the tree is then empty. Every tree that store writes loads.
  void load(BitStream& in);

  // Puts the walk position back on the root.
  void resetWalk() { walk_ = 0; }
  // One step of a walk from the walk position. Returns 0 when the step lands
  // on an internal node (the walk goes on from there), or 1 when it lands on
  // a leaf: symbol gets the leaf's index and the walk is back on the root. In
  // a one-leaf tree every step lands on the leaf.
  // REQUIRES: a tree with symbols.
  int step(std::uint32_t bit, std::uint32_t& symbol);
  // A whole walk from the walk position: one bit read per level until a leaf
  // is reached; returns its symbol index. bitBudget is the number of bits the
  // walk may still read and goes down by each one read. Returns kNoSymbol
  // when the budget runs out first or the walk takes more steps than a tree
  // of n leaves can have (a damaged tree whose child numbers form a cycle);
  // either way the walk is back on the root. Reads no bit in a one-leaf tree.
  // REQUIRES: a tree with symbols; in reads.
  std::uint32_t decodeSymbol(BitStream& in, std::uint32_t& bitBudget);

 private:
  std::uint32_t n_ = 0;                     // leaves; 0 while empty
  std::vector<std::uint16_t> children_;     // 2 per internal node, each <= 2n - 2
  std::vector<std::uint16_t> leafSymbols_;  // 1 per leaf, each < n
  std::uint32_t walk_ = 0;                  // internal node the walk stands on
};

// ---- Inline body of the per-bit decoding walk ----

inline std::uint32_t CodeTree::decodeSymbol(BitStream& in, std::uint32_t& bitBudget) {
  const std::uint32_t internal = n_ - 1;
  if (internal == 0) return leafSymbols_[0];
  std::uint32_t node = walk_;
  walk_ = 0;
  // A code of a proper tree has at most n - 1 bits; one more step than that
  // can only come from a cycle.
  for (std::uint32_t depth = 0; depth < n_; ++depth) {
    if (bitBudget == 0) return kNoSymbol;
    --bitBudget;
    const std::uint32_t child = children_[2 * node + in.readBit()];
    if (child >= internal) return leafSymbols_[child - internal];
    node = child;
  }
  return kNoSymbol;
}

}  // namespace qvx::internal

#endif  // QVX_CODEC_CODE_TREE_H

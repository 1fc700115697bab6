/*
 * Writes a code tree to a bit stream, reads it back with range checks, and walks it one bit at a
 * time. The field widths follow from the symbol count, so the count comes first in the stream and
 * load can size everything after it. The checks in load are what keep the array indexing in step
 * within bounds.
 */
#include "codec/code_tree.h"

#include <cassert>
#include <utility>

#include "common/failure.h"
#include "storage/coding.h"

namespace qvx::internal {

namespace {

// Appends the low `bits` bits of value (bits <= 32), least significant first.
void writeValue(BitStream& out, std::uint32_t value, std::uint32_t bits) {
  std::uint8_t bytes[4];
  encodeFixed32(bytes, value);
  out.writeBits(bytes, bits);
}

// Reads `bits` bits (bits <= 32) as an unsigned value, least significant first.
std::uint32_t readValue(BitStream& in, std::uint32_t bits) {
  // Starts at zero so that the bits above those read count as 0 in the decoded number.
  std::uint8_t bytes[4] = {0, 0, 0, 0};
  in.readBits(bytes, bits);
  return decodeFixed32(bytes);
}

}  // namespace

CodeTree::CodeTree(std::uint32_t n, std::vector<std::uint16_t> children,
                   std::vector<std::uint16_t> leafSymbols)
    : n_(n), children_(std::move(children)), leafSymbols_(std::move(leafSymbols)) {
  assert(n >= 1 && n <= kMaxSymbols);
  assert(children_.size() == 2 * (n - 1));
  assert(leafSymbols_.size() == n);
}

void CodeTree::store(BitStream& out) const {
  assert(n_ >= 1);
  writeValue(out, n_, 32);
  writeValue(out, symbolBits(), 32);
  const std::uint32_t nodeWidth = nodeBits();
  for (const std::uint16_t child : children_) writeValue(out, child, nodeWidth);
  const std::uint32_t symbolWidth = symbolBits();
  for (const std::uint16_t symbol : leafSymbols_) writeValue(out, symbol, symbolWidth);
}

void CodeTree::load(BitStream& in) {
  // Emptied before the first read, so an exception at any later point leaves a tree with no
  // symbols. The new arrays stay local until every value has passed.
  n_ = 0;
  children_.clear();
  leafSymbols_.clear();
  walk_ = 0;

  const std::uint32_t n = readValue(in, 32);
  const std::uint32_t storedSymbolBits = readValue(in, 32);
  // Checked before anything is allocated, so a damaged count costs nothing.
  if (n < 1 || n > kMaxSymbols) throw FormatError("code tree symbol count out of range");
  if (storedSymbolBits != bitLengthOf(n)) throw FormatError("code tree symbol width wrong");
  const std::uint32_t lastNode = 2 * n - 2;
  const std::uint32_t nodeWidth = bitLengthOf(lastNode);

  std::vector<std::uint16_t> children(2 * (n - 1));
  for (std::uint16_t& child : children) {
    const std::uint32_t value = readValue(in, nodeWidth);
    // The field can hold more than the valid range: for n = 3 the last node is 4, stored in 3
    // bits, so 5 to 7 can be read and must be refused.
    if (value > lastNode) throw FormatError("code tree child out of range");
    child = static_cast<std::uint16_t>(value);
  }
  std::vector<std::uint16_t> leafSymbols(n);
  for (std::uint16_t& symbol : leafSymbols) {
    const std::uint32_t value = readValue(in, storedSymbolBits);
    if (value >= n) throw FormatError("code tree symbol index out of range");
    symbol = static_cast<std::uint16_t>(value);
  }
  children_ = std::move(children);
  leafSymbols_ = std::move(leafSymbols);
  n_ = n;
}

int CodeTree::step(std::uint32_t bit, std::uint32_t& symbol) {
  assert(n_ >= 1);
  const std::uint32_t internal = n_ - 1;
  if (internal == 0) {
    symbol = leafSymbols_[0];
    return 1;
  }
  const std::uint32_t child = childOf(walk_, bit);
  // Numbers from internal on are leaves. With n = 3, internal is 2, so child 1 continues the walk
  // and child 3 is leaf position 1.
  if (child < internal) {
    walk_ = child;
    return 0;
  }
  symbol = leafSymbols_[child - internal];
  walk_ = 0;
  return 1;
}

}  // namespace qvx::internal

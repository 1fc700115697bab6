#include "codec/symbol_decoder.h"

#include <algorithm>

#include "common/failure.h"

namespace qvx::internal {

void SymbolDecoder::bind(CodeTree& tree, const BitStringTable* symbolTable) {
  const std::uint32_t n = tree.symbolCount();
  if (n == 0 || n > CodeTree::kMaxSymbols) throw FormatError("code tree is empty");
  if (symbolTable != nullptr) {
    if (symbolTable->count() != n) throw FormatError("symbol table disagrees with code tree");
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t length = 0;
      const std::uint8_t* symbol = symbolTable->entryData(i, &length);
      if (length != 8) throw FormatError("symbol is not one byte");
      bytes_[i] = symbol[0];
    }
  } else {
    for (std::uint32_t i = 0; i < n; ++i) bytes_[i] = static_cast<std::uint8_t>(i);
  }
  tree_ = &tree;
  tree_->resetWalk();
  buildSteps();
}

void SymbolDecoder::buildSteps() {
  const std::uint32_t n = tree_->symbolCount();
  if (n == 1) {
    // One symbol: its code is empty and no bit is read.
    fillSteps(0, 0, {bytes_[tree_->leafSymbol(0)], 0, kLeaf});
  } else {
    // The reference walk gives up after n steps; so do the table's walks.
    walkSteps(0, 0, 0, std::min(kFastBits, n));
  }
  buildTwoSteps();
}

// The first code is a leaf of the window's low bits; the bits above it,
// zero-padded, give the second, which counts only when it ends within the
// window (so the padding was not read). An empty code (a one-symbol tree)
// and a first byte 0, which ends a text, are left to decodeByteAt.
void SymbolDecoder::buildTwoSteps() {
  for (std::uint32_t window = 0; window < (1u << kFastBits); ++window) {
    twos_[window] = {};
    const Step first = fast_[window];
    if (first.kind != kLeaf || first.length == 0 || first.value == 0) continue;
    const Step second = fast_[window >> first.length];
    if (second.kind != kLeaf || second.length == 0) continue;
    if (second.length > kFastBits - first.length) continue;
    twos_[window] = {static_cast<std::uint8_t>(first.value),
                     static_cast<std::uint8_t>(second.value),
                     static_cast<std::uint8_t>(first.length + second.length)};
  }
}

void SymbolDecoder::walkSteps(std::uint32_t node, std::uint32_t steps, std::uint32_t path,
                              std::uint32_t depth) {
  const std::uint32_t n = tree_->symbolCount();
  const std::uint32_t internal = n - 1;
  if (steps == depth) {
    // No leaf within depth steps: the walk goes on bit by bit from node, or
    // can only fail when it has taken all the steps it may.
    fillSteps(path, steps,
              depth < n ? Step{static_cast<std::uint16_t>(node), static_cast<std::uint8_t>(depth),
                               kInternal}
                        : Step{0, 0, kFail});
    return;
  }
  for (std::uint32_t bit = 0; bit < 2; ++bit) {
    const std::uint32_t child = tree_->childOf(node, bit);
    const std::uint32_t next = path | bit << steps;
    if (child >= internal) {
      fillSteps(next, steps + 1,
                {bytes_[tree_->leafSymbol(child - internal)], static_cast<std::uint8_t>(steps + 1),
                 kLeaf});
    } else {
      walkSteps(child, steps + 1, next, depth);
    }
  }
}

void SymbolDecoder::fillSteps(std::uint32_t path, std::uint32_t bits, Step step) {
  for (std::uint32_t rest = 0; rest < (1u << (kFastBits - bits)); ++rest) {
    fast_[path | rest << bits] = step;
  }
}

SymbolDecoder::LongCode SymbolDecoder::decodeLongCode(const CodedBits& in, std::uint32_t position,
                                                      Step step) {
  // No leaf within the first kFastBits steps: a walk that needs them all.
  if (step.length > in.limit() - position) return {kNoByte, position};
  position += step.length;
  const std::uint32_t n = tree_->symbolCount();
  const std::uint32_t internal = n - 1;
  std::uint32_t node = step.value;
  for (std::uint32_t d = step.length; d < n; ++d) {
    const int bit = in.bitAt(position);
    if (bit < 0) return {kNoByte, position};
    ++position;
    const std::uint32_t child = tree_->childOf(node, static_cast<std::uint32_t>(bit));
    if (child >= internal) return {bytes_[tree_->leafSymbol(child - internal)], position};
    node = child;
  }
  return {kNoByte, position};
}

}  // namespace qvx::internal

#include "codec/symbol_decoder.h"

#include "boundary/failure.h"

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
}

}  // namespace qvx::internal

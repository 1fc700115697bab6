// SymbolDecoder: reads the code of one symbol by walking the code tree, and
// maps the symbol index it reaches to its byte.
//
// The tree must stay unchanged and alive while the decoder is bound. One user
// at a time.
#ifndef QVX_CODEC_SYMBOL_DECODER_H
#define QVX_CODEC_SYMBOL_DECODER_H

#include <cstdint>

#include "codec/code_tree.h"
#include "storage/bit_stream.h"
#include "storage/bit_string_table.h"

namespace qvx::internal {

class SymbolDecoder {
 public:
  // What decodeByte returns when no symbol could be read.
  static constexpr std::int32_t kNoByte = -1;

  SymbolDecoder() = default;
  SymbolDecoder(const SymbolDecoder&) = delete;
  SymbolDecoder& operator=(const SymbolDecoder&) = delete;

  // Binds to tree. symbolTable maps symbol index i to its byte (entry i,
  // 8 bits); null for the byte alphabet, where index i is the byte i.
  // Raises FormatError when the table does not give one 8-bit symbol for
  // each of the tree's symbols (or, without a table, the tree has more than
  // 256 symbols).
  void bind(CodeTree& tree, const BitStringTable* symbolTable);

  // The next symbol index: a walk of the tree, one bit per level; no bit at
  // all in a one-symbol tree. CodeTree::kNoSymbol when bitBudget runs out or
  // the tree is damaged (see CodeTree::decodeSymbol).
  std::uint32_t decodeIndex(BitStream& in, std::uint32_t& bitBudget) {
    return tree_->decodeSymbol(in, bitBudget);
  }
  // The byte of the next symbol, or kNoByte as decodeIndex fails.
  std::int32_t decodeByte(BitStream& in, std::uint32_t& bitBudget) {
    const std::uint32_t index = tree_->decodeSymbol(in, bitBudget);
    return index == CodeTree::kNoSymbol ? kNoByte : bytes_[index];
  }

 private:
  CodeTree* tree_ = nullptr;  // not owned
  // Byte of every symbol index the tree can yield (indices are < n <= 256).
  std::uint8_t bytes_[CodeTree::kMaxSymbols] = {};
};

}  // namespace qvx::internal

#endif  // QVX_CODEC_SYMBOL_DECODER_H

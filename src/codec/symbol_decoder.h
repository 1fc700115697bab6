// SymbolDecoder: reads the code of one symbol by walking the code tree, and
// maps the symbol index it reaches to its byte.
//
// Two ways to read, with the same results bit for bit:
// - from a BitStream, one tree step per bit (the reference walk);
// - from CodedBits, through a table built at bind time that takes the first
//   kFastBits steps of a walk from the root at once: a code of at most that
//   many bits is one table access, a longer one goes on bit by bit from the
//   node the table reached. A second table reads two codes at once where
//   both lie within those kFastBits bits.
// Both end a walk on a damaged tree after n steps (see CodeTree::decodeSymbol)
// and fail rather than read a bit that is not there.
//
// The tree must stay unchanged and alive while the decoder is bound. One user
// at a time.
#ifndef QVX_CODEC_SYMBOL_DECODER_H
#define QVX_CODEC_SYMBOL_DECODER_H

#include <cstdint>

#include "codec/code_tree.h"
#include "codec/coded_bits.h"
#include "storage/bit_stream.h"
#include "storage/bit_string_table.h"

namespace qvx::internal {

class SymbolDecoder {
 public:
  // What decodeByte returns when no symbol could be read.
  static constexpr std::int32_t kNoByte = -1;
  // Tree steps the lookup table takes at once.
  static constexpr std::uint32_t kFastBits = 10;

  SymbolDecoder() = default;
  SymbolDecoder(const SymbolDecoder&) = delete;
  SymbolDecoder& operator=(const SymbolDecoder&) = delete;

  // Binds to tree. symbolTable maps symbol index i to its byte (entry i,
  // 8 bits); null for the byte alphabet, where index i is the byte i.
  // Raises FormatError when the table does not give one 8-bit symbol for
  // each of the tree's symbols (or, without a table, the tree has more than
  // 256 symbols).
  void bind(CodeTree& tree, const BitStringTable* symbolTable);

  // The byte of the next symbol: a walk of the tree, one bit per level (no
  // bit at all in a one-symbol tree). kNoByte when bitBudget runs out first
  // or the tree is damaged (see CodeTree::decodeSymbol).
  std::int32_t decodeByte(BitStream& in, std::uint32_t& bitBudget) {
    const std::uint32_t index = tree_->decodeSymbol(in, bitBudget);
    return index == CodeTree::kNoSymbol ? kNoByte : bytes_[index];
  }
  // The byte of the symbol whose code starts at bit position of in, or
  // kNoByte when the code needs bits in does not have or the tree is
  // damaged. Moves position past the bits read; in itself is not changed,
  // so a caller that keeps position in a local variable lets it stay in a
  // register while it stores the bytes it decodes.
  // REQUIRES: position <= in.limit().
  std::int32_t decodeByteAt(const CodedBits& in, std::uint32_t& position) {
    const Step step = fast_[in.peekAt(position, kFastBits)];
    if (step.kind == kLeaf) {
      if (step.length > in.limit() - position) return kNoByte;
      position += step.length;
      return step.value;
    }
    if (step.kind == kFail) return kNoByte;
    const LongCode code = decodeLongCode(in, position, step);
    position = code.position;
    return code.byte;
  }
  // The bytes of the next two symbols at once, when both codes lie within
  // the next kFastBits bits, both are in, and the first byte is not 0:
  // returns true, sets first and second and moves position past both codes,
  // as two calls of decodeByteAt would. Else returns false and changes
  // nothing. REQUIRES: position <= in.limit().
  bool decodeTwoAt(const CodedBits& in, std::uint32_t& position, std::int32_t& first,
                   std::int32_t& second) const {
    const TwoSteps two = twos_[in.peekAt(position, kFastBits)];
    if (two.length == 0 || two.length > in.limit() - position) return false;
    position += two.length;
    first = two.first;
    second = two.second;
    return true;
  }

 private:
  enum Kind : std::uint8_t { kLeaf, kInternal, kFail };
  // The first kFastBits (or fewer) steps of a walk from the root.
  struct Step {
    std::uint16_t value;  // kLeaf: the byte; kInternal: the node reached
    std::uint8_t length;  // bits the steps take
    Kind kind;            // kFail: a damaged tree's walk that can only fail
  };

  // Two leaves reached one after the other within kFastBits bits; length 0
  // where the bits start otherwise.
  struct TwoSteps {
    std::uint8_t first;
    std::uint8_t second;
    std::uint8_t length;  // bits both codes take
  };

  // Fills fast_ with one walk of the tree to kFastBits levels (or n, the
  // most steps a walk may take), rather than a walk per entry.
  void buildSteps();
  // The walk that has read the steps bits of path and stands at internal
  // node node: fills the entries it leads to.
  void walkSteps(std::uint32_t node, std::uint32_t steps, std::uint32_t path, std::uint32_t depth);
  // Sets every entry whose low bits bits are path to step.
  void fillSteps(std::uint32_t path, std::uint32_t bits, Step step);
  // Fills twos_ from fast_.
  void buildTwoSteps();
  // A code longer than the table's steps: its byte (or kNoByte) and the
  // position after the bits read.
  struct LongCode {
    std::int32_t byte;
    std::uint32_t position;
  };
  LongCode decodeLongCode(const CodedBits& in, std::uint32_t position, Step step);

  CodeTree* tree_ = nullptr;  // not owned
  // Byte of every symbol index the tree can yield (indices are < n <= 256).
  std::uint8_t bytes_[CodeTree::kMaxSymbols] = {};
  // By the next kFastBits bits, the next bit in bit 0.
  Step fast_[1u << kFastBits] = {};
  TwoSteps twos_[1u << kFastBits] = {};
};

}  // namespace qvx::internal

#endif  // QVX_CODEC_SYMBOL_DECODER_H

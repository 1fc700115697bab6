// SymbolEncoder: writes the code of one byte of a key text.
//
// bind gives every byte value its code once (from one pass over the code
// table's sorted symbols, or the byte itself as the symbol index with the
// byte alphabet), so coding a byte afterwards is one array access and one
// multi-bit write; the bits are exactly those of a lookup per byte. A byte
// outside the model's alphabet has no code and is written as nothing.
//
// The code table must stay unchanged and alive while the encoder is bound.
// One user at a time.
#ifndef QVX_CODEC_SYMBOL_ENCODER_H
#define QVX_CODEC_SYMBOL_ENCODER_H

#include <cstdint>

#include "storage/bit_stream.h"
#include "storage/bit_string_map.h"

namespace qvx::internal {

// The code of one byte value: bits in the code table's storage. Whether the
// byte is in the alphabet at all is SymbolEncoder::hasCode's to say.
struct SymbolCode {
  // Codes up to this long are also held in packed.
  static constexpr std::uint32_t kPackedBits = 32;

  const std::uint8_t* bits = nullptr;  // ceil(length / 8) bytes; null when absent
  std::uint32_t length = 0;            // in bits; 0 when absent or the empty code
  std::uint32_t packed = 0;            // length <= kPackedBits: bit j of the code in bit j
};

class SymbolEncoder {
 public:
  SymbolEncoder() = default;
  SymbolEncoder(const SymbolEncoder&) = delete;
  SymbolEncoder& operator=(const SymbolEncoder&) = delete;

  // Binds to codeTable. With byteAlphabet the code of byte b is value b of
  // the table (absent when the table has fewer than b + 1 entries); without
  // it, the value of the key equal to the 8-bit symbol b.
  void bind(const BitStringMap& codeTable, bool byteAlphabet);

  // The code of byte; an absent one has length 0 and writes nothing.
  const SymbolCode& codeOf(std::uint8_t byte) const { return codes_[byte]; }
  // Whether byte is in the alphabet (its code may still be empty).
  bool hasCode(std::uint8_t byte) const { return (present_[byte / 32] >> (byte % 32)) & 1u; }

 private:
  // Gives byte value index of values as its code.
  void setCode(std::uint8_t byte, const BitStringList& values, std::uint32_t index);

  // Presence is kept apart, so that a code takes 16 bytes rather than 24
  // with padding: the encoder is part of every converter, and smaller tables
  // cost less to allocate and fill on each open.
  SymbolCode codes_[256];
  std::uint32_t present_[256 / 32] = {};  // byte b: bit b % 32 of word b / 32
};

}  // namespace qvx::internal

#endif  // QVX_CODEC_SYMBOL_ENCODER_H

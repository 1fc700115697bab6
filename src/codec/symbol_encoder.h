// SymbolEncoder: writes the code of one byte of a key text.
//
// bind looks every byte value up in the code table once (a binary search on
// the sorted symbols, or the byte itself as the symbol index with the byte
// alphabet), so coding a byte afterwards is one array access and one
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

// The code of one byte value: bits in the code table's storage.
struct SymbolCode {
  const std::uint8_t* bits = nullptr;  // ceil(length / 8) bytes; null when absent
  std::uint32_t length = 0;            // in bits; 0 when absent or the empty code
  bool present = false;                // the byte is in the alphabet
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

  const SymbolCode& codeOf(std::uint8_t byte) const { return codes_[byte]; }

  // Writes the code of byte (nothing when it has none). Returns true when the
  // byte is in the alphabet.
  bool encodeByte(std::uint8_t byte, BitStream& out) const {
    const SymbolCode& code = codes_[byte];
    if (code.length > 0) out.writeBits(code.bits, code.length);
    return code.present;
  }

 private:
  SymbolCode codes_[256];
};

}  // namespace qvx::internal

#endif  // QVX_CODEC_SYMBOL_ENCODER_H

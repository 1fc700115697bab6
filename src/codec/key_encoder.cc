#include "codec/key_encoder.h"

#include <cassert>
#include <cstring>

namespace qvx::internal {

void KeyEncoder::prepare(const CodecSettings& settings, const SymbolEncoder& symbols) {
  settings_ = settings;
  symbols_ = &symbols;
  previous_.clear();
  if (settings_.repeatMode != 0) {
    previous_.assign(static_cast<std::size_t>(settings_.maxKeyLength) + 1, 0);
  }
  startStream();
}

void KeyEncoder::release() {
  previous_.clear();
  previous_.shrink_to_fit();
  previousLength_ = 0;
}

bool KeyEncoder::encodeSymbols(const std::uint8_t* text, std::uint32_t length, BitStream& out,
                               std::uint32_t bitLimit, std::uint32_t& bitsWritten) const {
  for (std::uint32_t i = 0; i < length; ++i) {
    const SymbolCode& code = symbols_->codeOf(text[i]);
    // Checked before writing, so a coder's work buffer never fills up, however
    // long the text or its codes.
    if (code.length > bitLimit - bitsWritten) return false;
    if (code.length > 0) out.writeBits(code.bits, code.length);
    bitsWritten += code.length;
  }
  return true;
}

bool KeyEncoder::encode(const std::uint8_t* text, std::uint32_t length, BitStream& out,
                        std::uint32_t bitLimit, std::uint32_t& bitsWritten) {
  assert(symbols_ != nullptr);
  bitsWritten = 0;
  if (settings_.repeatMode != 0) {
    if (bitLimit == 0) return false;
    // Whole-byte strings compare equal exactly when their lengths and bytes do.
    if (length == previousLength_ && std::memcmp(previous_.data(), text, length) == 0) {
      out.writeBit(1);
      bitsWritten = 1;
      return true;
    }
    if (length > settings_.maxKeyLength) return false;
    out.writeBit(0);
    bitsWritten = 1;
    if (length > 0) std::memcpy(previous_.data(), text, length);
    previous_[length] = 0;
    previousLength_ = length;
  }
  if (!encodeSymbols(text, length, out, bitLimit, bitsWritten)) return false;
  const std::uint8_t end = 0;
  return encodeSymbols(&end, 1, out, bitLimit, bitsWritten);
}

}  // namespace qvx::internal

#include "codec/key_encoder.h"

#include <cassert>
#include <cstring>

#include "storage/coding.h"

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

namespace {

// Gathers short codes into whole words before they reach the BitStream, so a
// key costs a few multi-bit writes instead of one per symbol. The bits, and
// their order, are those of one write per code.
class PendingBits {
 public:
  explicit PendingBits(BitStream& out) : out_(out) {}
  PendingBits(const PendingBits&) = delete;
  PendingBits& operator=(const PendingBits&) = delete;
  ~PendingBits() { flush(); }

  void append(const SymbolCode& code) {
    if (code.length > SymbolCode::kPackedBits) {
      flush();
      out_.writeBits(code.bits, code.length);
      return;
    }
    // count_ < 32 and code.length <= 32: the sum fits 64 bits.
    acc_ |= static_cast<std::uint64_t>(code.packed) << count_;
    count_ += code.length;
    if (count_ >= 32) {
      write(static_cast<std::uint32_t>(acc_), 32);
      acc_ >>= 32;
      count_ -= 32;
    }
  }
  void flush() {
    if (count_ > 0) write(static_cast<std::uint32_t>(acc_), count_);
    acc_ = 0;
    count_ = 0;
  }

 private:
  void write(std::uint32_t bits, std::uint32_t count) {
    std::uint8_t bytes[4];
    encodeFixed32(bytes, bits);
    out_.writeBits(bytes, count);
  }

  BitStream& out_;
  std::uint64_t acc_ = 0;    // pending bits, the first in bit 0
  std::uint32_t count_ = 0;  // below 32 between appends
};

}  // namespace

bool KeyEncoder::encodeSymbols(const std::uint8_t* text, std::uint32_t length, BitStream& out,
                               std::uint32_t bitLimit, std::uint32_t& bitsWritten) const {
  return encodeBytes(text, length, false, out, bitLimit, bitsWritten);
}

bool KeyEncoder::encodeBytes(const std::uint8_t* text, std::uint32_t length, bool endSymbol,
                             BitStream& out, std::uint32_t bitLimit,
                             std::uint32_t& bitsWritten) const {
  PendingBits pending(out);
  const std::uint32_t symbols = endSymbol ? length + 1 : length;
  for (std::uint32_t i = 0; i < symbols; ++i) {
    const SymbolCode& code = symbols_->codeOf(i < length ? text[i] : 0);
    // Checked before writing, so a coder's work buffer never fills up, however
    // long the text or its codes.
    if (code.length > bitLimit - bitsWritten) return false;
    pending.append(code);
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
  return encodeBytes(text, length, true, out, bitLimit, bitsWritten);
}

}  // namespace qvx::internal

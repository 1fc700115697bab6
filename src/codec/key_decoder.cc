#include "codec/key_decoder.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace qvx::internal {

void KeyDecoder::prepare(const CodecSettings& settings, SymbolDecoder& symbols) {
  settings_ = settings;
  symbols_ = &symbols;
  previous_.clear();
  if (settings_.repeatMode != 0) {
    previous_.assign(static_cast<std::size_t>(settings_.maxKeyLength) + 1, 0);
  }
  startStream();
}

void KeyDecoder::release() {
  previous_.clear();
  previous_.shrink_to_fit();
  previousLength_ = 0;
}

bool KeyDecoder::decode(std::uint8_t* text, std::uint32_t capacity, BitStream& in,
                        std::uint32_t& bitBudget, std::uint32_t& length) {
  assert(symbols_ != nullptr);
  const bool repeat = settings_.repeatMode != 0;
  if (repeat) {
    if (bitBudget == 0) return false;
    --bitBudget;
    if (in.readBit() != 0) {
      if (previousLength_ > capacity) return false;
      if (previousLength_ > 0) std::memcpy(text, previous_.data(), previousLength_);
      length = previousLength_;
      return true;
    }
  }
  // The previous-text buffer holds maxKeyLength bytes: a longer text could not
  // be repeated, and no encoder ever writes one.
  const std::uint32_t limit = std::min(capacity, settings_.maxKeyLength);
  std::uint32_t count = 0;
  for (;;) {
    const std::int32_t byte = symbols_->decodeByte(in, bitBudget);
    if (byte == SymbolDecoder::kNoByte) return false;
    if (byte == 0) break;
    if (count == limit) return false;
    text[count++] = static_cast<std::uint8_t>(byte);
  }
  if (repeat) {
    if (count > 0) std::memcpy(previous_.data(), text, count);
    previous_[count] = 0;
    previousLength_ = count;
  }
  length = count;
  return true;
}

}  // namespace qvx::internal

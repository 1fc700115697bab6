#include "codec/key_decoder.h"

#include <algorithm>
#include <cassert>

namespace qvx::internal {

void KeyDecoder::prepare(const CodecSettings& settings, SymbolDecoder& symbols) {
  settings_ = settings;
  symbols_ = &symbols;
  previous_.prepare(settings_.repeatMode != 0, settings_.maxKeyLength);
}

namespace {

// Bits and symbols from a BitStream, at most bitBudget bits of it.
class StreamSource {
 public:
  StreamSource(BitStream& in, std::uint32_t& bitBudget, SymbolDecoder& symbols)
      : in_(in), budget_(bitBudget), symbols_(symbols) {}
  int readBit() {
    if (budget_ == 0) return -1;
    --budget_;
    return static_cast<int>(in_.readBit());
  }
  std::int32_t readByte() { return symbols_.decodeByte(in_, budget_); }
  // The reference walk reads one symbol at a time.
  bool readTwo(std::int32_t&, std::int32_t&) { return false; }

 private:
  BitStream& in_;
  std::uint32_t& budget_;
  SymbolDecoder& symbols_;
};

// Bits and symbols from coded bytes in memory. The read position is its
// own until it is handed back to in by position().
class BytesSource {
 public:
  BytesSource(const CodedBits& in, SymbolDecoder& symbols)
      : in_(in), symbols_(symbols), position_(in.position()) {}
  int readBit() {
    const int bit = in_.bitAt(position_);
    if (bit >= 0) ++position_;
    return bit;
  }
  std::int32_t readByte() { return symbols_.decodeByteAt(in_, position_); }
  bool readTwo(std::int32_t& first, std::int32_t& second) {
    return symbols_.decodeTwoAt(in_, position_, first, second);
  }
  std::uint32_t position() const { return position_; }

 private:
  const CodedBits& in_;
  SymbolDecoder& symbols_;
  std::uint32_t position_;
};

}  // namespace

template <class Source>
bool KeyDecoder::decodeFrom(Source& source, std::uint8_t* text, std::uint32_t capacity,
                            std::uint32_t& length) {
  const bool repeat = settings_.repeatMode != 0;
  if (repeat) {
    const int bit = source.readBit();
    if (bit < 0) return false;
    if (bit != 0) return previous_.copyTo(text, capacity, length);
  }
  // The previous-text buffer holds maxKeyLength bytes: a longer text could not
  // be repeated, and no encoder ever writes one.
  const std::uint32_t limit = std::min(capacity, settings_.maxKeyLength);
  std::uint32_t count = 0;
  for (;;) {
    // Two symbols at once where the source can, as two single reads would
    // give them (the first is never the end symbol).
    std::int32_t byte = 0;
    std::int32_t second = 0;
    if (source.readTwo(byte, second)) {
      if (count == limit) return false;
      text[count++] = static_cast<std::uint8_t>(byte);
      byte = second;
    } else {
      byte = source.readByte();
      if (byte == SymbolDecoder::kNoByte) return false;
    }
    if (byte == 0) break;
    if (count == limit) return false;
    text[count++] = static_cast<std::uint8_t>(byte);
  }
  if (repeat) previous_.remember(text, count);
  length = count;
  return true;
}

bool KeyDecoder::decode(std::uint8_t* text, std::uint32_t capacity, BitStream& in,
                        std::uint32_t& bitBudget, std::uint32_t& length) {
  assert(symbols_ != nullptr);
  StreamSource source(in, bitBudget, *symbols_);
  return decodeFrom(source, text, capacity, length);
}

bool KeyDecoder::decode(std::uint8_t* text, std::uint32_t capacity, CodedBits& in,
                        std::uint32_t& length) {
  assert(symbols_ != nullptr);
  BytesSource source(in, *symbols_);
  const bool decoded = decodeFrom(source, text, capacity, length);
  in.seek(source.position());
  return decoded;
}

}  // namespace qvx::internal

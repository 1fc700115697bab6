#include "codec/key_encoder.h"

#include <cassert>

#include "storage/coding.h"

namespace qvx::internal {

void KeyEncoder::prepare(const CodecSettings& settings, const SymbolEncoder& symbols) {
  settings_ = settings;
  symbols_ = &symbols;
  previous_.prepare(settings_.repeatMode != 0, settings_.maxKeyLength);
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
  void appendBit(std::uint32_t bit) {
    acc_ |= static_cast<std::uint64_t>(bit & 1u) << count_;
    if (++count_ == 32) {
      write(static_cast<std::uint32_t>(acc_), 32);
      acc_ = 0;
      count_ = 0;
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

// Puts codes straight into 32-bit words, the first bit in bit 0 of the first
// word: the words a BitStream over a word buffer would hold.
class WordSink {
 public:
  explicit WordSink(std::uint32_t* words) : words_(words) {}
  WordSink(const WordSink&) = delete;
  WordSink& operator=(const WordSink&) = delete;
  // Pads the last word with zero bits.
  ~WordSink() {
    if (count_ > 0) words_[next_] = static_cast<std::uint32_t>(acc_);
  }

  void appendBit(std::uint32_t bit) { appendBits(bit, 1); }
  void append(const SymbolCode& code) {
    if (code.length <= SymbolCode::kPackedBits) {
      appendBits(code.packed, code.length);
      return;
    }
    for (std::uint32_t done = 0; done < code.length; done += 8) {
      const std::uint32_t take = code.length - done < 8 ? code.length - done : 8;
      appendBits(code.bits[done / 8] & ((1u << take) - 1u), take);
    }
  }

 private:
  // REQUIRES: count <= 32; bits has no bit set at or above count.
  void appendBits(std::uint32_t bits, std::uint32_t count) {
    acc_ |= static_cast<std::uint64_t>(bits) << count_;
    count_ += count;
    if (count_ >= 32) {
      words_[next_++] = static_cast<std::uint32_t>(acc_);
      acc_ >>= 32;
      count_ -= 32;
    }
  }

  std::uint32_t* words_;
  std::uint32_t next_ = 0;   // words written
  std::uint64_t acc_ = 0;    // pending bits, the first in bit 0
  std::uint32_t count_ = 0;  // below 32 between appends
};

}  // namespace

bool KeyEncoder::encodeSymbols(const std::uint8_t* text, std::uint32_t length, BitStream& out,
                               std::uint32_t bitLimit, std::uint32_t& bitsWritten) const {
  PendingBits pending(out);
  return encodeBytes(text, length, false, pending, bitLimit, bitsWritten);
}

template <class Sink>
bool KeyEncoder::encodeBytes(const std::uint8_t* text, std::uint32_t length, bool endSymbol,
                             Sink& sink, std::uint32_t bitLimit, std::uint32_t& bitsWritten) const {
  const std::uint32_t symbols = endSymbol ? length + 1 : length;
  for (std::uint32_t i = 0; i < symbols; ++i) {
    const SymbolCode& code = symbols_->codeOf(i < length ? text[i] : 0);
    // Checked before writing, so a coder's work buffer never fills up, however
    // long the text or its codes.
    if (code.length > bitLimit - bitsWritten) return false;
    sink.append(code);
    bitsWritten += code.length;
  }
  return true;
}

KeyEncoder::RepeatBit KeyEncoder::repeatBitOf(const std::uint8_t* text, std::uint32_t length,
                                              std::uint32_t bitLimit) {
  if (settings_.repeatMode == 0) return RepeatBit::kNone;
  if (bitLimit == 0) return RepeatBit::kRefused;
  // Whole-byte strings compare equal exactly when their lengths and bytes do.
  if (previous_.equals(text, length)) return RepeatBit::kOne;
  if (!previous_.fits(length)) return RepeatBit::kRefused;
  previous_.remember(text, length);
  return RepeatBit::kZero;
}

template <class Sink>
bool KeyEncoder::encodeKey(const std::uint8_t* text, std::uint32_t length, Sink& sink,
                           std::uint32_t bitLimit, std::uint32_t& bitsWritten) {
  assert(symbols_ != nullptr);
  bitsWritten = 0;
  switch (repeatBitOf(text, length, bitLimit)) {
    case RepeatBit::kRefused:
      return false;
    case RepeatBit::kOne:
      sink.appendBit(1);
      bitsWritten = 1;
      return true;
    case RepeatBit::kZero:
      sink.appendBit(0);
      bitsWritten = 1;
      break;
    case RepeatBit::kNone:
      break;
  }
  return encodeBytes(text, length, true, sink, bitLimit, bitsWritten);
}

bool KeyEncoder::encode(const std::uint8_t* text, std::uint32_t length, BitStream& out,
                        std::uint32_t bitLimit, std::uint32_t& bitsWritten) {
  PendingBits pending(out);
  return encodeKey(text, length, pending, bitLimit, bitsWritten);
}

bool KeyEncoder::encodeToWords(const std::uint8_t* text, std::uint32_t length, std::uint32_t* words,
                               std::uint32_t bitLimit, std::uint32_t& bitsWritten) {
  WordSink sink(words);
  return encodeKey(text, length, sink, bitLimit, bitsWritten);
}

}  // namespace qvx::internal

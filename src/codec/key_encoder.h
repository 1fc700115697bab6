// KeyEncoder: writes one text as a coded text.
//
// Coded text, in the order the bits are written:
//   1. repeatMode only: the repeat bit. 1 means the text equals the previous
//      text of the stream and ends the coded text; 0 means a text follows.
//   2. the code of each byte of the text, in order (a byte outside the
//      alphabet has no code and is dropped);
//   3. the code of the end symbol, byte 0.
// Each code goes in with its first step from the root first.
//
// The previous text (previous_text.h) is the last text encoded in full since
// startStream; a text sent as the repeat bit alone leaves it as it is.
// Encoding allocates nothing. One user at a time.
#ifndef QVX_CODEC_KEY_ENCODER_H
#define QVX_CODEC_KEY_ENCODER_H

#include <cstdint>

#include "codec/codec_settings.h"
#include "codec/previous_text.h"
#include "codec/symbol_encoder.h"
#include "storage/bit_stream.h"

namespace qvx::internal {

class KeyEncoder {
 public:
  KeyEncoder() = default;
  KeyEncoder(const KeyEncoder&) = delete;
  KeyEncoder& operator=(const KeyEncoder&) = delete;

  // Takes the settings and the symbol encoder (which must outlive this
  // encoder's use of it); in repeatMode allocates the previous text. Starts a
  // stream. Raises std::bad_alloc.
  void prepare(const CodecSettings& settings, const SymbolEncoder& symbols);
  // The previous text becomes empty: the next text is the first of a stream.
  void startStream() { previous_.clear(); }

  // Writes text (length bytes) to out as one coded text. Stops and returns
  // false as soon as the coded text would pass bitLimit bits, or (in
  // repeatMode) when a text that differs from the previous one is longer
  // than maxKeyLength; out then holds a partial coded text. Otherwise returns
  // true; bitsWritten is the coded text's length either way.
  // REQUIRES: prepare; out writes.
  bool encode(const std::uint8_t* text, std::uint32_t length, BitStream& out,
              std::uint32_t bitLimit, std::uint32_t& bitsWritten);

  // The coded text that encode would write to an empty stream, as 32-bit
  // words: bit j of it is bit j % 32 of words[j / 32], and the last word is
  // padded with zero bits. The same results as encode, and the same changes
  // to the previous text; on false the words hold a partial coded text.
  // REQUIRES: prepare; words holds ceil(bitLimit / 32) words.
  bool encodeToWords(const std::uint8_t* text, std::uint32_t length, std::uint32_t* words,
                     std::uint32_t bitLimit, std::uint32_t& bitsWritten);

  // Writes only the codes of the bytes of text (no repeat bit, no end
  // symbol), adding to bitsWritten; false, as for encode, when bitsWritten
  // would pass bitLimit.
  bool encodeSymbols(const std::uint8_t* text, std::uint32_t length, BitStream& out,
                     std::uint32_t bitLimit, std::uint32_t& bitsWritten) const;

  // The previous text and its length in bytes.
  const std::uint8_t* previousText() const { return previous_.data(); }
  std::uint32_t previousLength() const { return previous_.length(); }

 private:
  // The repeat bit of text, decided as encode does (and the previous text
  // updated when it is 0): none outside repeatMode, or refused.
  enum class RepeatBit { kNone, kZero, kOne, kRefused };
  RepeatBit repeatBitOf(const std::uint8_t* text, std::uint32_t length, std::uint32_t bitLimit);

  // The repeat bit, if any, then encodeBytes, into sink.
  template <class Sink>
  bool encodeKey(const std::uint8_t* text, std::uint32_t length, Sink& sink, std::uint32_t bitLimit,
                 std::uint32_t& bitsWritten);

  // The codes of text's bytes, then of the end symbol when endSymbol is set,
  // put into sink (see key_encoder.cc).
  template <class Sink>
  bool encodeBytes(const std::uint8_t* text, std::uint32_t length, bool endSymbol, Sink& sink,
                   std::uint32_t bitLimit, std::uint32_t& bitsWritten) const;

  CodecSettings settings_;
  const SymbolEncoder* symbols_ = nullptr;  // not owned
  PreviousText previous_;
};

}  // namespace qvx::internal

#endif  // QVX_CODEC_KEY_ENCODER_H

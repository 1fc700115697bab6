// KeyDecoder: reads one coded text (see key_encoder.h for its bits) back.
//
// It reads exactly the bits the encoder wrote for the text and never more
// than the budget its caller gives, so bits after the end symbol (padding or
// the next text) stay unread and data cut short ends the text as a failure
// instead of a read past the coded bytes.
//
// The previous text (previous_text.h) is the last text decoded in full since
// startStream; a coded text whose repeat bit is 1 decodes to it and leaves it
// as it is. Decoding allocates nothing. One user at a time.
#ifndef QVX_CODEC_KEY_DECODER_H
#define QVX_CODEC_KEY_DECODER_H

#include <cstdint>

#include "codec/codec_settings.h"
#include "codec/coded_bits.h"
#include "codec/previous_text.h"
#include "codec/symbol_decoder.h"
#include "storage/bit_stream.h"

namespace qvx::internal {

class KeyDecoder {
 public:
  KeyDecoder() = default;
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // Takes the settings and the symbol decoder (which must outlive this
  // decoder's use of it); in repeatMode allocates the previous text. Starts a
  // stream. Raises std::bad_alloc.
  void prepare(const CodecSettings& settings, SymbolDecoder& symbols);
  // The previous text becomes empty.
  void startStream() { previous_.clear(); }

  // Decodes one text into text (capacity bytes; no zero byte is added).
  // Returns true with length (bytes) set, or false when the bits run out
  // (bitBudget, which goes down by every bit read, reaches 0) before the end
  // symbol, the text would be longer than capacity or maxKeyLength, or the
  // tree is damaged. The previous text changes only on success.
  // REQUIRES: prepare; in reads.
  bool decode(std::uint8_t* text, std::uint32_t capacity, BitStream& in, std::uint32_t& bitBudget,
              std::uint32_t& length);
  // The same from coded bytes in memory, through the symbol decoder's lookup
  // table; the bits that in holds are the budget. Gives exactly what the
  // BitStream form gives for the same bits.
  bool decode(std::uint8_t* text, std::uint32_t capacity, CodedBits& in, std::uint32_t& length);

  const std::uint8_t* previousText() const { return previous_.data(); }
  std::uint32_t previousLength() const { return previous_.length(); }

 private:
  // The decoding steps shared by both forms of decode; Source yields bits
  // and symbols (see key_decoder.cc).
  template <class Source>
  bool decodeFrom(Source& source, std::uint8_t* text, std::uint32_t capacity,
                  std::uint32_t& length);

  PreviousText previous_;
  CodecSettings settings_;
  SymbolDecoder* symbols_ = nullptr;  // not owned
};

}  // namespace qvx::internal

#endif  // QVX_CODEC_KEY_DECODER_H

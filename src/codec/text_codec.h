// TextCodec: the engine of a NameCodec. It holds the model and codes one text
// per call, either way.
//
// Sides. A compressing call opens the encoder side and an expanding call the
// decoder side; a side stays open until a call of the other kind arrives.
// Opening a side discards the other side's previous text, so:
// - every compressText codes its text as the first text of a new stream (in
//   repeatMode its coded form begins with the repeat bit 0, except for the
//   empty text, which equals the empty previous text and is the bit 1 alone);
// - the decoder's previous text survives from one expandBytes to the next
//   while no compressing call comes between them: a coded text whose repeat
//   bit is 1 expands to the text decoded last.
// Compressing writes through a BitStream over a 64-word PassiveWordBuffer in
// memory; expanding reads the coded bytes in place (CodedBits). Every buffer
// is allocated once, when the model is loaded, so a call allocates nothing, a
// switch of side included.
//
// One user at a time; every call changes the state.
#ifndef QVX_CODEC_TEXT_CODEC_H
#define QVX_CODEC_TEXT_CODEC_H

#include <cstdint>
#include <memory>

#include "codec/coded_bits.h"
#include "codec/key_decoder.h"
#include "codec/key_encoder.h"
#include "codec/model_sections.h"
#include "codec/symbol_decoder.h"
#include "codec/symbol_encoder.h"
#include "storage/bit_stream.h"
#include "storage/word_buffer.h"

namespace qvx::internal {

class TextCodec {
 public:
  // Words of the compressing side's work buffer: far more than any accepted
  // coded text needs, since coding stops once it passes the caller's limit.
  static constexpr std::uint32_t kWorkWords = 64;

  TextCodec();
  TextCodec(const TextCodec&) = delete;
  TextCodec& operator=(const TextCodec&) = delete;
  ~TextCodec();

  // Replaces the model with the one block names (see loadModelSections) and
  // closes both sides. On a failure the codec holds no model. Raises
  // FormatError or MemoryError.
  void loadModel(const CodecDescriptor& block, Stream& stream);
  bool hasModel() const { return model_ != nullptr; }
  // REQUIRES: hasModel().
  const CodecSettings& settings() const { return model_->settings; }

  // The largest bit limit of a compressing call: the work buffer must never
  // fill up, since in memory it has nowhere to write its words out.
  static constexpr std::uint32_t kMaxBitLimit = 32 * kWorkWords - 1;

  // Codes text (length bytes) as the first text of a new stream into words,
  // zero-padded to a whole word: wordCount words, at most
  // ceil(bitLimit / 32). Returns false, with coding stopped, when the coded
  // form would pass bitLimit bits or the text does not fit the previous-text
  // buffer. REQUIRES: hasModel(); bitLimit <= kMaxBitLimit; words holds
  // ceil(bitLimit / 32) words.
  bool compressText(const std::uint8_t* text, std::uint32_t length, std::uint32_t bitLimit,
                    std::uint32_t* words, std::uint32_t& wordCount);

  // The bits every coded form of a text that starts with text begins with
  // (the repeat bit 0 in repeatMode, then the codes of text's bytes), into
  // words, zero-padded; bitCount gets their number. Returns false when they
  // pass bitLimit bits. A compressing call. REQUIRES: as compressText.
  bool compressPrefix(const std::uint8_t* text, std::uint32_t length, std::uint32_t bitLimit,
                      std::uint32_t* words, std::uint32_t& bitCount);

  // Decodes one text from the first byteCount bytes of coded into text
  // (capacity bytes) and puts a zero byte after it, reading the bytes in
  // place through the decoder's lookup table and never beyond byteCount.
  // Returns true with length (bytes, below capacity) set, or false when the
  // bytes end before the end symbol, the text would not leave room for the
  // zero byte or is longer than maxKeyLength, or the model is damaged; text
  // is then unspecified. REQUIRES: hasModel(); byteCount <=
  // CodedBits::kMaxBytes; capacity >= 1.
  bool expandBytes(const std::uint8_t* coded, std::uint32_t byteCount, std::uint8_t* text,
                   std::uint32_t capacity, std::uint32_t& length);

  // Whether byte has a code in the model; the coding calls write a byte
  // without one as nothing. REQUIRES: hasModel().
  bool hasCode(std::uint8_t byte) const { return symbolEncoder_.hasCode(byte); }

  // A scratch buffer of maxKeyLength + 1 bytes for building key texts.
  // Valid until the next loadModel. REQUIRES: hasModel().
  std::uint8_t* keyText() { return keyText_.get(); }

 private:
  void openEncoderSide();
  void openDecoderSide();
  // Copies the written words out. Returns their number.
  std::uint32_t takeWords(std::uint32_t* words);

  std::unique_ptr<CodecModel> model_;
  std::unique_ptr<std::uint8_t[]> keyText_;
  SymbolEncoder symbolEncoder_;
  SymbolDecoder symbolDecoder_;
  KeyEncoder encoder_;
  KeyDecoder decoder_;
  PassiveWordBuffer encodeWords_{Direction::Write};
  BitStream encodeBits_{Direction::Write};
  // At most one side is open.
  bool encoderOpen_ = false;
  bool decoderOpen_ = false;
};

}  // namespace qvx::internal

#endif  // QVX_CODEC_TEXT_CODEC_H

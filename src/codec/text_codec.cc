/*
 * Codes one text per call through a key encoder or key decoder that loadModel has prepared against
 * the same model. compressText has the encoder write straight into the caller's words, while
 * compressPrefix collects its bits in the member work buffer and copies them out through
 * takeWords. Each coding call first makes its own side the open one, which restarts the other
 * side's stream. A loadModel must have succeeded before any of them.
 */
#include "codec/text_codec.h"

#include <cassert>
#include <cstring>

namespace qvx::internal {

TextCodec::TextCodec() = default;

TextCodec::~TextCodec() = default;

void TextCodec::loadModel(const CodecDescriptor& block, Stream& stream) {
  // The old model goes first and the new one is stored last, so an exception in between leaves
  // hasModel() false.
  model_.reset();
  keyText_.reset();
  encoderOpen_ = false;
  decoderOpen_ = false;

  auto model = std::make_unique<CodecModel>();
  loadModelSections(block, stream, *model);
  const bool byteAlphabet = model->settings.byteAlphabet != 0;
  // The symbol coders keep pointers into the model; it stays at one heap address, so the final
  // move of the unique_ptr leaves them valid.
  symbolEncoder_.bind(model->codeTable, byteAlphabet);
  symbolDecoder_.bind(model->codeTree, byteAlphabet ? nullptr : &model->symbolTable);
  encoder_.prepare(model->settings, symbolEncoder_);
  decoder_.prepare(model->settings, symbolDecoder_);
  encodeWords_.allocate(kWorkWords);
  encodeBits_.attach(encodeWords_);
  keyText_.reset(new std::uint8_t[static_cast<std::size_t>(model->settings.maxKeyLength) + 1]);
  model_ = std::move(model);
}

void TextCodec::openEncoderSide() {
  decoder_.startStream();
  decoderOpen_ = false;
  encoderOpen_ = true;
}

void TextCodec::openDecoderSide() {
  encoder_.startStream();
  encoderOpen_ = false;
  decoderOpen_ = true;
}

std::uint32_t TextCodec::takeWords(std::uint32_t* words) {
  // Pads a partly filled word with zero bits and puts it into the buffer.
  encodeBits_.flush();
  // Read after the flush, so a partly filled last word counts: 40 bits give 2 words.
  const std::uint32_t count = encodeWords_.pos();
  std::memcpy(words, encodeWords_.items(), static_cast<std::size_t>(count) * 4);
  return count;
}

bool TextCodec::compressText(const std::uint8_t* text, std::uint32_t length, std::uint32_t bitLimit,
                             std::uint32_t* words, std::uint32_t& wordCount) {
  assert(hasModel() && bitLimit <= kMaxBitLimit);
  if (!encoderOpen_) openEncoderSide();
  encoder_.startStream();
  std::uint32_t bits = 0;
  if (!encoder_.encodeToWords(text, length, words, bitLimit, bits)) return false;
  // Rounds up to whole words: 33 bits give (33 + 31) / 32 = 2.
  wordCount = (bits + 31) / 32;
  return true;
}

bool TextCodec::compressPrefix(const std::uint8_t* text, std::uint32_t length,
                               std::uint32_t bitLimit, std::uint32_t* words,
                               std::uint32_t& bitCount) {
  assert(hasModel() && bitLimit <= kMaxBitLimit);
  if (!encoderOpen_) openEncoderSide();
  encodeWords_.setPosition(0);
  encodeBits_.reset();
  encoder_.startStream();
  std::uint32_t bits = 0;
  if (model_->settings.repeatMode != 0) {
    // A text that goes on after the prefix differs from the empty previous
    // text, so its repeat bit is 0.
    if (bitLimit == 0) return false;
    encodeBits_.writeBit(0);
    // The repeat bit counts toward bitLimit, so encodeSymbols starts from 1.
    bits = 1;
  }
  if (!encoder_.encodeSymbols(text, length, encodeBits_, bitLimit, bits)) return false;
  takeWords(words);
  bitCount = bits;
  return true;
}

bool TextCodec::expandBytes(const std::uint8_t* coded, std::uint32_t byteCount, std::uint8_t* text,
                            std::uint32_t capacity, std::uint32_t& length) {
  assert(hasModel() && byteCount <= CodedBits::kMaxBytes && capacity >= 1);
  if (!decoderOpen_) openDecoderSide();
  // The reader holds exactly the given bytes: a code that runs past them
  // fails instead of reading on.
  CodedBits bits(coded, byteCount);
  std::uint32_t count = 0;
  // One byte is held back for the zero byte, so capacity 1 has room for the empty text alone.
  if (!decoder_.decode(text, capacity - 1, bits, count)) return false;
  text[count] = 0;
  length = count;
  return true;
}

}  // namespace qvx::internal

#include "codec/text_codec.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "boundary/failure.h"
#include "storage/coding.h"

namespace qvx::internal {

TextCodec::TextCodec() = default;

TextCodec::~TextCodec() = default;

void TextCodec::loadModel(const CodecDescriptor& block, Stream& stream) {
  model_.reset();
  keyText_.reset();
  encoderOpen_ = false;
  decoderOpen_ = false;

  auto model = std::make_unique<CodecModel>();
  loadModelSections(block, stream, *model);
  const bool byteAlphabet = model->settings.byteAlphabet != 0;
  symbolEncoder_.bind(model->codeTable, byteAlphabet);
  symbolDecoder_.bind(model->codeTree, byteAlphabet ? nullptr : &model->symbolTable);
  encoder_.prepare(model->settings, symbolEncoder_);
  decoder_.prepare(model->settings, symbolDecoder_);
  encodeWords_.allocate(kWorkWords);
  encodeBits_.attach(encodeWords_);
  decodeWords_.allocate(kWorkWords);
  decodeBits_.attach(decodeWords_);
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
  const std::uint32_t count = encodeWords_.pos();
  std::memcpy(words, encodeWords_.items(), static_cast<std::size_t>(count) * 4);
  return count;
}

bool TextCodec::compressText(const std::uint8_t* text, std::uint32_t length,
                             std::uint32_t bitLimit, std::uint32_t* words,
                             std::uint32_t& wordCount) {
  assert(hasModel() && bitLimit <= kMaxBitLimit);
  if (!encoderOpen_) openEncoderSide();
  encodeWords_.setPosition(0);
  encodeBits_.reset();
  encoder_.startStream();
  std::uint32_t bits = 0;
  if (!encoder_.encode(text, length, encodeBits_, bitLimit, bits)) return false;
  wordCount = takeWords(words);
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
    bits = 1;
  }
  if (!encoder_.encodeSymbols(text, length, encodeBits_, bitLimit, bits)) return false;
  takeWords(words);
  bitCount = bits;
  return true;
}

bool TextCodec::expandBytes(const std::uint8_t* coded, std::uint32_t byteCount,
                            std::uint8_t* text, std::uint32_t capacity, std::uint32_t& length) {
  assert(hasModel() && byteCount <= 4 * kWorkWords && capacity >= 1);
  if (!decoderOpen_) openDecoderSide();
  // The coded bytes as little-endian words, the last completed with zeros.
  std::uint32_t* items = decodeWords_.items();
  const std::uint32_t whole = byteCount / 4;
  for (std::uint32_t i = 0; i < whole; ++i) items[i] = decodeFixed32(coded + 4 * i);
  const std::uint32_t tail = byteCount % 4;
  if (tail != 0) {
    std::uint8_t last[4] = {0, 0, 0, 0};
    std::memcpy(last, coded + 4 * whole, tail);
    items[whole] = decodeFixed32(last);
  }
  decodeWords_.setPosition(0);
  decodeBits_.reset();
  // The budget keeps every read inside the given bytes.
  std::uint32_t budget = 8 * byteCount;
  std::uint32_t count = 0;
  if (!decoder_.decode(text, capacity - 1, decodeBits_, budget, count)) return false;
  text[count] = 0;
  length = count;
  return true;
}

}  // namespace qvx::internal

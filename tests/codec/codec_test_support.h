// Shared helpers of the codec tests: models trained and stored the way the index creator
// does it (after a 100-byte header).
#ifndef QVX_TESTS_CODEC_CODEC_TEST_SUPPORT_H
#define QVX_TESTS_CODEC_CODEC_TEST_SUPPORT_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec/codec_settings.h"
#include "codec/codec_trainer.h"
#include "codec/name_codec.h"
#include "common/failure.h"
#include "storage/bit_stream.h"
#include "storage/index_header.h"
#include "storage/stream.h"
#include "storage/word_buffer.h"
#include "support/vector_stream.h"

namespace qvx::internal::testing {

using Bytes = std::vector<std::uint8_t>;

// A bit stream over a word buffer of its own, of 64 words.
struct BitsOverWords {
  explicit BitsOverWords(Direction direction) : words(direction), bits(direction) {
    words.allocate(64);
    bits.attach(words);
  }
  BitsOverWords(const BitsOverWords&) = delete;
  BitsOverWords& operator=(const BitsOverWords&) = delete;

  PassiveWordBuffer words;
  BitStream bits;
};

// An index file image holding only a model: 100 header bytes of zeros, then
// the three model sections as the trainer wrote them.
struct StoredModel {
  Bytes file;
  CodecDescriptor block;

  Bytes section(std::uint32_t begin, std::uint32_t end) const {
    return Bytes(file.begin() + begin, file.begin() + end);
  }
  Bytes codeTableSection() const { return section(block.codeTableOffset, block.codeTreeOffset); }
  Bytes codeTreeSection() const {
    const std::uint32_t end = block.symbolTableOffset == kNoSection
                                  ? static_cast<std::uint32_t>(file.size())
                                  : block.symbolTableOffset;
    return section(block.codeTreeOffset, end);
  }
  Bytes symbolTableSection() const {
    return section(block.symbolTableOffset, static_cast<std::uint32_t>(file.size()));
  }
};

inline StoredModel trainModel(const std::vector<std::string>& keys,
                              const CodecSettings& settings = kIndexCodecSettings) {
  CodecTrainer trainer(settings);
  trainer.start();
  for (const std::string& key : keys) trainer.addKey(key.c_str());
  if (trainer.finish() != 1) throw MemoryError();
  VectorStream stream;
  const Bytes header(kIndexHeaderSize, 0);
  stream.write(header.data(), kIndexHeaderSize);
  StoredModel model;
  trainer.storeModel(stream, model.block);
  model.file = stream.bytes();
  return model;
}

// A codec that loaded model from its file image.
inline std::unique_ptr<NameCodec> loadCodec(const StoredModel& model) {
  auto codec = std::make_unique<NameCodec>();
  VectorStream stream(model.file);
  codec->loadModel(model.block, stream);
  return codec;
}

inline Bytes hexBytes(const std::string& hex) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

inline std::string hexOf(const std::uint8_t* data, std::size_t count) {
  std::string text;
  char byte[4];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", data[i]);
    text += byte;
  }
  return text;
}
inline std::string hexOf(const Bytes& bytes) { return hexOf(bytes.data(), bytes.size()); }

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_CODEC_CODEC_TEST_SUPPORT_H

// The two ways of decoding must agree bit for bit: the reference walk over a
// BitStream, one tree step per bit, and the table-driven walk over coded
// bytes in memory that expandKey uses. Checked on valid and random coded
// texts, for trees shallower and deeper than the table, and a damaged one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codec/coded_bits.h"
#include "codec/key_decoder.h"
#include "codec/key_encoder.h"
#include "codec/model_sections.h"
#include "codec/symbol_decoder.h"
#include "codec/symbol_encoder.h"
#include "codec_test_support.h"
#include "storage/bit_stream.h"
#include "storage/coding.h"
#include "storage/word_buffer.h"

namespace qvx::internal {
namespace {

using testing::BitsOverWords;
using testing::Bytes;
using testing::StoredModel;
using testing::trainModel;

// Codes of up to 13 bits: counts 1, 2, 4, ... 4096 make a chain.
StoredModel deepModel() {
  std::vector<std::string> keys;
  for (int i = 0; i < 13; ++i) keys.push_back(std::string(std::size_t{1} << i, 'A' + i));
  return trainModel(keys);
}

// Node 2 = (5, 6) of the AAB/AC model made (5, 0): a cycle.
StoredModel cyclicModel() {
  StoredModel model = trainModel({"AAB", "AC"});
  const std::uint32_t bit = 8 * model.block.codeTreeOffset + 64 + 15;
  for (std::uint32_t i = 0; i < 3; ++i) {
    model.file[(bit + i) / 8] =
        static_cast<std::uint8_t>(model.file[(bit + i) / 8] & ~(1u << ((bit + i) % 8)));
  }
  return model;
}

class DecodePaths : public ::testing::TestWithParam<int> {
 protected:
  StoredModel stored() const {
    switch (GetParam()) {
      case 0:
        return trainModel({"NEW YORKNY", "SAINT PAULMN", "AMESIA", "ZZYZXCA", "Q-1.'/2 ()&CA"});
      case 1:
        return deepModel();
      case 2:
        return cyclicModel();
      default:
        return trainModel({"AB", "CD"}, CodecSettings{1, 1, 256});
    }
  }
};

TEST_P(DecodePaths, TableWalkAgreesWithTheReferenceWalk) {
  const StoredModel model = stored();
  CodecModel codecModel;
  testing::VectorStream stream(model.file);
  loadModelSections(model.block, stream, codecModel);
  const bool byteAlphabet = codecModel.settings.byteAlphabet != 0;
  SymbolDecoder symbols;
  symbols.bind(codecModel.codeTree, byteAlphabet ? nullptr : &codecModel.symbolTable);
  SymbolEncoder codes;
  codes.bind(codecModel.codeTable, byteAlphabet);
  KeyDecoder reference;
  KeyDecoder fast;
  reference.prepare(codecModel.settings, symbols);
  fast.prepare(codecModel.settings, symbols);
  KeyEncoder encoder;
  encoder.prepare(codecModel.settings, codes);

  BitsOverWords reading(Direction::Read);
  PassiveWordBuffer& readWords = reading.words;
  BitStream& readBits = reading.bits;
  BitsOverWords writing(Direction::Write);
  PassiveWordBuffer& writeWords = writing.words;
  BitStream& writeBits = writing.bits;

  std::mt19937 random(12345 + GetParam());
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ -.'";
  int decoded = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes coded(22, 0);
    std::uint32_t byteCount = 22;
    if (round % 2 == 0) {
      // A coded text of random letters (absent ones are dropped).
      std::string text;
      const int length = static_cast<int>(random() % 30);
      for (int i = 0; i < length; ++i) text += letters[random() % letters.size()];
      encoder.startStream();
      writeWords.setPosition(0);
      writeBits.reset();
      std::uint32_t bits = 0;
      if (!encoder.encode(reinterpret_cast<const std::uint8_t*>(text.data()),
                          static_cast<std::uint32_t>(text.size()), writeBits, 176, bits)) {
        continue;
      }
      writeBits.flush();
      for (std::uint32_t i = 0; i < writeWords.pos() && 4 * i < 22; ++i) {
        std::uint8_t word[4];
        encodeFixed32(word, writeWords.items()[i]);
        for (std::uint32_t j = 0; j < 4 && 4 * i + j < 22; ++j) coded[4 * i + j] = word[j];
      }
    } else {
      for (std::uint8_t& byte : coded) byte = static_cast<std::uint8_t>(random());
    }
    // Sometimes fewer bytes, cutting a code short.
    if (round % 5 == 1) byteCount = static_cast<std::uint32_t>(random() % 23);

    std::vector<std::uint32_t> words((byteCount + 3) / 4, 0);
    Bytes padded(coded.begin(), coded.begin() + byteCount);
    padded.resize(4 * words.size(), 0);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = decodeFixed32(&padded[4 * i]);
    readWords.fill(words.data(), static_cast<std::uint32_t>(words.size()));
    readWords.setPosition(0);
    readBits.reset();
    std::uint8_t textA[300];
    std::uint8_t textB[300];
    std::uint32_t lengthA = 0;
    std::uint32_t lengthB = 0;
    std::uint32_t budget = 8 * byteCount;
    // Now and then a text longer than the room given must fail in both.
    const std::uint32_t capacity = round % 7 == 3 ? 1 + random() % 6 : 259;
    const bool okA = reference.decode(textA, capacity, readBits, budget, lengthA);
    CodedBits bits(coded.data(), byteCount);
    const bool okB = fast.decode(textB, capacity, bits, lengthB);
    ASSERT_EQ(okA, okB) << "round " << round;
    if (okA) {
      ++decoded;
      ASSERT_EQ(std::string(textA, textA + lengthA), std::string(textB, textB + lengthB))
          << "round " << round;
      // The same bits were consumed.
      ASSERT_EQ(8 * byteCount - budget, bits.position()) << "round " << round;
    }
    ASSERT_EQ(std::string(reference.previousText(),
                          reference.previousText() + reference.previousLength()),
              std::string(fast.previousText(), fast.previousText() + fast.previousLength()));
  }
  EXPECT_GT(decoded, 500);
}

INSTANTIATE_TEST_SUITE_P(Models, DecodePaths, ::testing::Values(0, 1, 2, 3));

TEST(DecodePathsDeepModel, HasCodesLongerThanTheTable) {
  const StoredModel model = deepModel();
  CodecModel codecModel;
  testing::VectorStream stream(model.file);
  loadModelSections(model.block, stream, codecModel);
  EXPECT_GT(codecModel.codeTable.values().maxLength(), SymbolDecoder::kFastBits);
}

}  // namespace
}  // namespace qvx::internal

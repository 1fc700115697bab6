// The two ways of encoding must agree bit for bit: codes written to a
// BitStream over a word buffer, and codes put straight into words (the way
// compressKey codes keys). Checked on texts with repeats inside a stream,
// absent bytes and bit limits that stop the coding, with trained models and
// with a code table whose codes pass 32 bits.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codec/key_encoder.h"
#include "codec/model_sections.h"
#include "codec/symbol_encoder.h"
#include "codec_test_support.h"
#include "storage/bit_stream.h"
#include "storage/bit_string_map.h"
#include "storage/word_buffer.h"

namespace qvx::internal {
namespace {

using testing::BitsOverWords;
using testing::StoredModel;
using testing::trainModel;

// The codes and the table they point into.
struct Coder {
  CodecSettings settings;
  BitStringMap codeTable;  // made-up codes
  CodecModel model;        // trained codes
  SymbolEncoder codes;
};

// A code table made up for the test: 'A' and 'B' get codes of 40 and 33
// bits, 'C' one bit and the end symbol 3 bits; other bytes are absent.
std::unique_ptr<Coder> longCodes(std::uint32_t repeatMode) {
  auto coder = std::make_unique<Coder>();
  coder->settings = CodecSettings{repeatMode, 0, 64};
  coder->codeTable.init();
  const auto add = [&](std::uint8_t symbol, std::uint32_t bits, std::uint64_t pattern) {
    std::uint8_t value[8] = {};
    for (std::uint32_t j = 0; j < bits; ++j) {
      value[j / 8] = static_cast<std::uint8_t>(value[j / 8] | ((pattern >> j) & 1u) << (j % 8));
    }
    coder->codeTable.insert(&symbol, 8, value, bits);
  };
  add(0, 3, 0b101);
  add('A', 40, 0xA5'0F0F'3C3Cull);
  add('B', 33, 0x1'2345'6789ull);
  add('C', 1, 1);
  coder->codes.bind(coder->codeTable, false);
  return coder;
}

std::unique_ptr<Coder> trained(const StoredModel& stored) {
  auto coder = std::make_unique<Coder>();
  testing::VectorStream stream(stored.file);
  loadModelSections(stored.block, stream, coder->model);
  coder->settings = coder->model.settings;
  coder->codes.bind(coder->model.codeTable, coder->model.settings.byteAlphabet != 0);
  return coder;
}

std::unique_ptr<Coder> coderFor(int which) {
  switch (which) {
    case 0:
      return trained(
          trainModel({"NEW YORKNY", "SAINT PAULMN", "AMESIA", "ZZYZXCA", "Q-1.'/2 ()&CA"}));
    case 1: {
      std::vector<std::string> keys;  // codes of up to 13 bits
      for (int i = 0; i < 13; ++i) keys.push_back(std::string(std::size_t{1} << i, 'A' + i));
      return trained(trainModel(keys));
    }
    case 2:
      return trained(trainModel({"AB", "CD"}, CodecSettings{1, 1, 256}));
    case 3:
      return longCodes(1);
    default:
      return longCodes(0);
  }
}

class EncodePaths : public ::testing::TestWithParam<int> {};

TEST_P(EncodePaths, WordsAgreeWithTheStream) {
  const std::unique_ptr<Coder> coder = coderFor(GetParam());
  KeyEncoder streamed;
  KeyEncoder direct;
  streamed.prepare(coder->settings, coder->codes);
  direct.prepare(coder->settings, coder->codes);
  BitsOverWords stream(Direction::Write);
  PassiveWordBuffer& words = stream.words;
  BitStream& bits = stream.bits;

  std::mt19937 random(777 + GetParam());
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ -.'";
  std::string previous;
  int compared = 0;
  for (int round = 0; round < 4000; ++round) {
    if (round % 7 == 0) {
      streamed.startStream();
      direct.startStream();
    }
    // Often the text before it again, to take the repeat bit's paths.
    std::string text = previous;
    if (round % 3 != 0) {
      text.clear();
      const int length = static_cast<int>(random() % 30);
      for (int i = 0; i < length; ++i) text += letters[random() % letters.size()];
    }
    previous = text;
    const std::uint32_t limit = (round % 4 == 0) ? static_cast<std::uint32_t>(random() % 60) : 176;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::uint32_t>(text.size());

    words.setPosition(0);
    bits.reset();
    std::uint32_t streamedBits = 0;
    const bool streamedOk = streamed.encode(bytes, length, bits, limit, streamedBits);
    bits.flush();
    std::vector<std::uint32_t> expected(words.items(), words.items() + words.pos());

    std::vector<std::uint32_t> actual((limit + 31) / 32 + 1, 0xDEADBEEF);
    std::uint32_t directBits = 0;
    const bool directOk = direct.encodeToWords(bytes, length, actual.data(), limit, directBits);
    ASSERT_EQ(directOk, streamedOk) << "round " << round;
    ASSERT_EQ(directBits, streamedBits) << "round " << round;
    if (!directOk) continue;
    actual.resize((directBits + 31) / 32);
    ASSERT_EQ(actual, expected) << "round " << round << ", text " << text;
    ASSERT_EQ(direct.previousLength(), streamed.previousLength()) << "round " << round;
    ++compared;
  }
  EXPECT_GT(compared, 1000);
}

INSTANTIATE_TEST_SUITE_P(Models, EncodePaths, ::testing::Range(0, 5));

}  // namespace
}  // namespace qvx::internal

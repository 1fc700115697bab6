// The bits of coded texts, written and read by the key encoder and decoder
// over the model trained on AAB and AC (end symbol 10, A 0, B 110, C 111).
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

using testing::Bytes;
using testing::hexBytes;
using testing::hexOf;
using testing::VectorStream;

constexpr std::uint32_t kNoLimit = 2000;

const std::uint8_t* bytesOf(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

class KeyCodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto stored = testing::trainModel({"AAB", "AC"});
    VectorStream stream(stored.file);
    loadModelSections(stored.block, stream, model_);
    symbolEncoder_.bind(model_.codeTable, false);
    symbolDecoder_.bind(model_.codeTree, &model_.symbolTable);
    encoder_.prepare(model_.settings, symbolEncoder_);
    decoder_.prepare(model_.settings, symbolDecoder_);
    writeWords_.allocate(64);
    writeBits_.attach(writeWords_);
    readWords_.allocate(64);
    readBits_.attach(readWords_);
  }

  // Starts a new coded stream in memory.
  void startWriting() {
    writeWords_.setPosition(0);
    writeBits_.reset();
  }
  // The bytes written since startWriting, padded to a whole word.
  Bytes written() {
    writeBits_.flush();
    Bytes bytes(4 * writeWords_.pos());
    for (std::uint32_t i = 0; i < writeWords_.pos(); ++i) {
      encodeFixed32(bytes.data() + 4 * i, writeWords_.items()[i]);
    }
    return bytes;
  }
  // Encodes text and returns the bits it took.
  std::uint32_t encode(const std::string& text) {
    std::uint32_t bits = 0;
    EXPECT_TRUE(encoder_.encode(bytesOf(text), static_cast<std::uint32_t>(text.size()), writeBits_,
                                kNoLimit, bits));
    return bits;
  }
  void startReading(const Bytes& coded) {
    std::vector<std::uint32_t> words((coded.size() + 3) / 4);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = decodeFixed32(&coded[4 * i]);
    readWords_.fill(words.data(), static_cast<std::uint32_t>(words.size()));
    readWords_.setPosition(0);
    readBits_.reset();
  }
  // Decodes one text, or "<failed>".
  std::string decode(std::uint32_t& budget) {
    std::uint8_t text[300];
    std::uint32_t length = 0;
    if (!decoder_.decode(text, sizeof text, readBits_, budget, length)) return "<failed>";
    return std::string(reinterpret_cast<const char*>(text), length);
  }

  CodecModel model_;
  SymbolEncoder symbolEncoder_;
  SymbolDecoder symbolDecoder_;
  KeyEncoder encoder_;
  KeyDecoder decoder_;
  PassiveWordBuffer writeWords_{Direction::Write};
  BitStream writeBits_{Direction::Write};
  PassiveWordBuffer readWords_{Direction::Read};
  BitStream readBits_{Direction::Read};
};

struct CodingCase {
  const char* previous;  // coded first, in the same stream (null: none)
  const char* text;
  const char* coded;  // the text's own bytes, padded
  std::uint32_t bits;
};

TEST_F(KeyCodingTest, CodesKnownTexts) {
  const CodingCase cases[] = {
      {nullptr, "AB", "2C 00 00 00", 7},    // 0 0 110 10
      {nullptr, "CAB", "6E 01 00 00", 10},  // 0 111 0 110 10
      {nullptr, "AAB", "58 00 00 00", 8},   // 0 0 0 110 10
      {"AB", "", "02 00 00 00", 3},         // 0 10
      {nullptr, "", "01 00 00 00", 1},      // equals the empty previous text
      {nullptr, "AXB", "2C 00 00 00", 7},   // X is in no key: dropped
      {nullptr,
       "\x01"
       "A\xff"
       "B",
       "2C 00 00 00", 7},
  };
  for (const CodingCase& c : cases) {
    SCOPED_TRACE(c.text);
    encoder_.startStream();
    if (c.previous != nullptr) {
      startWriting();
      encode(c.previous);
    }
    startWriting();
    EXPECT_EQ(encode(c.text), c.bits);
    EXPECT_EQ(hexOf(written()), c.coded);
  }
}

TEST_F(KeyCodingTest, DecodesKnownTextsReadingOnlyTheirBits) {
  std::uint32_t budget = 32;
  startReading(hexBytes("2C 00 00 00"));
  EXPECT_EQ(decode(budget), "AB");
  EXPECT_EQ(budget, 25u);  // 7 bits read

  // The repeat bit 1 gives the previous text back after one bit.
  budget = 32;
  startReading(hexBytes("01 00 00 00"));
  EXPECT_EQ(decode(budget), "AB");
  EXPECT_EQ(budget, 31u);

  // A new stream starts with the empty previous text.
  decoder_.startStream();
  budget = 32;
  startReading(hexBytes("01 00 00 00"));
  EXPECT_EQ(decode(budget), "");
}

TEST_F(KeyCodingTest, StreamOfTextsRepeatsTheSecond) {
  startWriting();
  EXPECT_EQ(encode("AB"), 7u);
  EXPECT_EQ(encode("AB"), 1u);  // the repeat bit alone
  EXPECT_EQ(encode("CAB"), 10u);
  const Bytes coded = written();
  // 0 0 110 10 | 1 | 0 111 0 110 10: 18 bits.
  EXPECT_EQ(hexOf(coded), "AC 6E 01 00");
  std::uint32_t budget = 32;
  startReading(coded);
  EXPECT_EQ(decode(budget), "AB");
  EXPECT_EQ(decode(budget), "AB");
  EXPECT_EQ(decode(budget), "CAB");
  EXPECT_EQ(budget, 32u - 18u);
}

TEST_F(KeyCodingTest, DecoderStopsAtItsBudget) {
  const Bytes coded = hexBytes("2C 00 00 00");
  for (std::uint32_t budget = 0; budget < 7; ++budget) {
    decoder_.startStream();
    std::uint32_t left = budget;
    startReading(coded);
    EXPECT_EQ(decode(left), "<failed>") << "budget " << budget;
    EXPECT_EQ(left, 0u);
    // A failed decode leaves the previous text as it was.
    EXPECT_EQ(decoder_.previousLength(), 0u);
  }
}

TEST_F(KeyCodingTest, DecoderRefusesTextsLongerThanItsBuffer) {
  // Forty A's take 43 bits with the repeat bit and the end symbol; a 40-byte
  // buffer holds them, a 39-byte one does not.
  startWriting();
  encode(std::string(40, 'A'));
  const Bytes coded = written();
  std::uint8_t text[40];
  std::uint32_t length = 0;
  std::uint32_t budget = 8 * static_cast<std::uint32_t>(coded.size());
  startReading(coded);
  EXPECT_TRUE(decoder_.decode(text, 40, readBits_, budget, length));
  EXPECT_EQ(length, 40u);
  budget = 8 * static_cast<std::uint32_t>(coded.size());
  startReading(coded);
  EXPECT_FALSE(decoder_.decode(text, 39, readBits_, budget, length));
}

TEST_F(KeyCodingTest, EncoderStopsBeforeItsLimit) {
  // AB takes 7 bits: a limit of 6 stops it with at most 6 bits written.
  for (std::uint32_t limit = 0; limit < 7; ++limit) {
    encoder_.startStream();
    startWriting();
    std::uint32_t bits = 0;
    EXPECT_FALSE(encoder_.encode(bytesOf("AB"), 2, writeBits_, limit, bits)) << limit;
    EXPECT_LE(bits, limit);
  }
  encoder_.startStream();
  startWriting();
  std::uint32_t bits = 0;
  EXPECT_TRUE(encoder_.encode(bytesOf("AB"), 2, writeBits_, 7, bits));
  // A text longer than maxKeyLength (256) cannot become the previous text.
  encoder_.startStream();
  startWriting();
  const std::string tooLong(257, 'A');
  EXPECT_FALSE(encoder_.encode(bytesOf(tooLong), 257, writeBits_, kNoLimit, bits));
}

}  // namespace
}  // namespace qvx::internal

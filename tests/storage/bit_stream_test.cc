/*
 * Checks that bits are packed into 32-bit words lowest bit first and come back unchanged. Writer
 * and Reader each build a chain in which a BitStream sits on a WordBuffer and the WordBuffer on an
 * in-memory stream, so the tests can compare stored bytes with expected words. Written data has to
 * be flushed or closed before those bytes are looked at. Later tests replace the stream with a
 * PassiveWordBuffer, where the caller sets the position and running out of room is a FormatError.
 */
#include "storage/bit_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/failure.h"
#include "storage/word_buffer.h"
#include "support/vector_stream.h"

namespace qvx::internal {
namespace {

using testing::storedWords;
using testing::VectorStream;

// A writing chain over an in-memory stream.
struct Writer {
  explicit Writer(std::uint32_t capacity) {
    words.attach(capacity, stream);
    bits.attach(words);
  }
  // Members are destroyed in reverse order, so bits and words go before the stream they are
  // attached to. Keep the stream first.
  VectorStream stream;
  WordBuffer words{Direction::Write};
  BitStream bits{Direction::Write};
};

// A reading chain over given bytes.
struct Reader {
  Reader(std::vector<std::uint8_t> bytes, std::uint32_t capacity) : stream(std::move(bytes)) {
    words.attach(capacity, stream);
    bits.attach(words);
  }
  VectorStream stream;
  WordBuffer words{Direction::Read};
  BitStream bits{Direction::Read};
};

// "1" and "0" characters, bit 0 first.
void writeText(BitStream& out, const std::string& text) {
  for (char c : text) out.writeBit(c == '1');
}

// The word buffer is not closed here, so the bytes match only if flush() on the bit stream carries
// a part-filled word through to the stream.
std::vector<std::uint8_t> writtenBytes(const std::string& text, std::uint32_t capacity) {
  Writer w(capacity);
  writeText(w.bits, text);
  w.bits.flush();
  return w.stream.bytes();
}

// mt19937 gives a fixed sequence for a given seed, so a failing text is the same on each run.
std::string randomBits(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text.push_back(random() & 1 ? '1' : '0');
  return text;
}

TEST(BitStreamTest, StoredFormIsLsbFirstWholeWords) {
  struct Case {
    std::string bits;
    std::vector<std::uint32_t> words;
  };
  const Case cases[] = {
      {"", {}},
      {"1", {0x00000001}},
      {"0000000011", {0x00000300}},
      {std::string(32, '1'), {0xFFFFFFFF}},  // a complete word: flush adds nothing
      {std::string(33, '1'), {0xFFFFFFFF, 0x00000001}},
      {std::string(32, '0') + "01", {0, 0x00000002}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    // With one word of capacity the buffer has to pass words on while writing; with 16 each of
    // these texts fits whole. The stored bytes must not depend on that.
    for (std::uint32_t capacity : {1u, 16u}) {
      EXPECT_EQ(writtenBytes(c.bits, capacity), storedWords(c.words));
    }
  }
}

TEST(BitStreamTest, WriteBitsTakesExactlyTheLowBits) {
  Writer w(4);
  // The source byte has more ones than are asked for. If writeBits let the upper five through,
  // acc() would be 0xFF and not 0x7.
  const std::uint8_t ones = 0xFF;
  w.bits.writeBits(&ones, 3);
  EXPECT_EQ(w.bits.bits(), 3u);
  EXPECT_EQ(w.bits.acc(), 0x7u);
  const std::uint8_t data[] = {0xA5, 0xFF, 0x3C, 0xFF, 0xFF};
  w.bits.writeBits(data, 35);  // crosses the word: 29 bits, then 6
  w.bits.flush();
  // 3 ones, then 0xA5 0xFF 0x3C 0xFF and the low 3 bits of 0xFF.
  const std::uint64_t expected = 0x7u | (static_cast<std::uint64_t>(0x07FF3CFFA5ull) << 3);
  EXPECT_EQ(w.stream.bytes(), storedWords({static_cast<std::uint32_t>(expected),
                                           static_cast<std::uint32_t>(expected >> 32)}));
}

// Flushing in the middle and writing on stores the same bytes as one flush,
// whether the pushed word is still buffered or must be read back.
TEST(BitStreamTest, FlushThenContinueStoresTheSameBytes) {
  const std::string text = randomBits(200, 7);
  for (std::uint32_t capacity : {1u, 2u, 16u}) {
    const std::vector<std::uint8_t> once = writtenBytes(text, capacity);
    // The splits fall before the first bit (0), inside a word (1, 31, 33, 100, 199) and exactly
    // between words (32, 64), where no part-filled word is pending.
    for (std::size_t split : {0u, 1u, 31u, 32u, 33u, 64u, 100u, 199u}) {
      SCOPED_TRACE(::testing::Message() << "capacity " << capacity << " split " << split);
      Writer w(capacity);
      writeText(w.bits, text.substr(0, split));
      w.bits.flush();
      w.bits.flush();  // a second flush pushes nothing more
      const std::uint8_t bytes[] = {0};
      // A write of zero bits after a flush must not start or change a word.
      w.bits.writeBits(bytes, 0);
      writeText(w.bits, text.substr(split));
      w.bits.flush();
      w.bits.close();  // after flush: nothing more
      w.words.close();
      EXPECT_EQ(w.stream.bytes(), once);
    }
  }
}

// Without the two resets the writer would go on in the flushed word and "101" then "11" would give
// the single word 0x1D. With them the result is 0x5 and then 0x3.
TEST(BitStreamTest, ResetAfterFlushStartsAFreshWord) {
  Writer w(16);
  writeText(w.bits, "101");
  w.bits.flush();
  w.bits.reset();
  w.words.reset();
  writeText(w.bits, "11");
  w.bits.close();
  w.words.close();
  EXPECT_EQ(w.stream.bytes(), storedWords({0x5, 0x3}));
}

// Without endWord() the four bits 1, 1, 0, 1 would share one word, 0xB. Ending the word pads it
// with zeros, so "01" starts at bit 0 of the next word and gives 0x2.
TEST(BitStreamTest, EndWordAndCloseFinishTheWord) {
  Writer w(16);
  writeText(w.bits, "11");
  w.bits.endWord();
  writeText(w.bits, "01");
  w.bits.close();
  EXPECT_EQ(w.bits.bits(), 0u);
  w.words.close();
  EXPECT_EQ(w.stream.bytes(), storedWords({0x3, 0x2}));
}

// Runs of every width written and read back, crossing word boundaries.
TEST(BitStreamTest, WriteBitsReadBitsRoundTrip) {
  std::mt19937 random(11);
  std::vector<std::vector<std::uint8_t>> runs;
  std::vector<std::uint32_t> widths;
  Writer w(3);
  for (int i = 0; i < 300; ++i) {
    const std::uint32_t n = random() % 41;
    std::vector<std::uint8_t> data((n + 7) / 8);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    // One run in five is written bit by bit and, below, one in seven is read bit by bit. The
    // differing strides mix both ways of writing with both ways of reading.
    if (i % 5 == 0 && n > 0) {
      for (std::uint32_t k = 0; k < n; ++k) w.bits.writeBit(data[k / 8] >> (k % 8) & 1);
    } else {
      w.bits.writeBits(data.data(), n);
    }
    // Masked only after the write, so that writeBits was given random bits above the run and had
    // to drop them. For n = 11 the last byte keeps its low 3 bits.
    if (n % 8 != 0) data.back() &= static_cast<std::uint8_t>((1u << (n % 8)) - 1);
    runs.push_back(data);
    widths.push_back(n);
  }
  w.bits.flush();
  Reader r(w.stream.bytes(), 2);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // One byte more than the run needs, as a guard: it must still be 0xAA after the read, also for
    // a run of zero bits.
    std::vector<std::uint8_t> got(runs[i].size() + 1, 0xAA);
    if (i % 7 == 0) {
      for (std::uint32_t k = 0; k < widths[i]; ++k) {
        // The 0xAA fill has to be cleared before bits are ORed into a byte.
        if (k % 8 == 0) got[k / 8] = 0;
        got[k / 8] |= static_cast<std::uint8_t>(r.bits.readBit() << (k % 8));
      }
    } else {
      r.bits.readBits(got.data(), widths[i]);
    }
    EXPECT_EQ(got.back(), 0xAA) << "wrote past ceil(n/8) bytes";
    got.pop_back();
    ASSERT_EQ(got, runs[i]) << "run " << i << " of " << widths[i] << " bits";
  }
}

TEST(BitStreamTest, ReadBitsMasksTheLastByte) {
  const std::uint32_t counts[] = {1, 3, 8, 11, 30, 32};
  for (std::uint32_t n : counts) {
    SCOPED_TRACE(n);
    Reader r(storedWords({0xFFFFFFFF, 0xFFFFFFFF}), 4);
    std::vector<std::uint8_t> out(5, 0x55);
    r.bits.readBits(out.data(), n);
    for (std::uint32_t i = 0; i < 5; ++i) {
      // For n = 11, byte 0 has 8 bits and expects 0xFF, byte 1 has 11 % 8 = 3 bits and expects
      // 0x07, and bytes 2 to 4 must keep their 0x55.
      const std::uint32_t bitsInByte = n >= 8 * (i + 1) ? 8 : (n > 8 * i ? n % 8 : 0);
      const std::uint8_t expected =
          i < (n + 7) / 8 ? static_cast<std::uint8_t>((1u << bitsInByte) - 1) : 0x55;
      EXPECT_EQ(out[i], expected) << "byte " << i;
    }
  }
}

// Reading exactly the stored bits succeeds even at the end of the stream; one
// more bit is a FormatError. A 9th byte never makes a word.
TEST(BitStreamTest, ReadsToTheEndThenFormatError) {
  for (std::uint32_t storedBytes : {8u, 9u}) {
    SCOPED_TRACE(storedBytes);
    std::vector<std::uint8_t> bytes = storedWords({0x12345678, 0x9ABCDEF0});
    // For a size of 9 this adds a lone 0xFF after the two words; the read past bit 64 must still
    // fail.
    bytes.resize(storedBytes, 0xFF);
    Reader byBits(bytes, 2);
    std::uint8_t out[8];
    byBits.bits.readBits(out, 64);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 8), storedWords({0x12345678, 0x9ABCDEF0}));
    EXPECT_EQ(byBits.bits.bits(), 32u);  // the end of a word fetches nothing more
    EXPECT_THROW(byBits.bits.readBit(), FormatError);

    Reader byBit(bytes, 16);
    for (int i = 0; i < 64; ++i) byBit.bits.readBit();
    EXPECT_THROW(byBit.bits.readBits(out, 1), FormatError);
  }
}

TEST(BitStreamTest, NextWordSkipsTheRestOfTheWord) {
  // 0x6 has bit 0 clear and bits 1 and 2 set, so the reads 0 and 1 after the skip show that
  // reading resumed at bit 0 of the second word.
  Reader r(storedWords({0x1, 0x6}), 4);
  EXPECT_EQ(r.bits.readBit(), 1u);
  r.bits.nextWord();
  EXPECT_EQ(r.bits.readBit(), 0u);
  EXPECT_EQ(r.bits.readBit(), 1u);
}

// How the codec works on one key in memory: write, flush, take the words;
// then fill, rewind and read them back.
TEST(BitStreamTest, PassiveBufferInMemoryRoundTrip) {
  PassiveWordBuffer out(Direction::Write);
  out.allocate(64);
  BitStream writer(Direction::Write);
  writer.attach(out);
  const std::string text = randomBits(77, 3);
  // The second pass reuses buffer and writer. Both the position and the bit state must go back to
  // the start, or the 77 bits (two full words and 13 bits) would not end at word 3 again.
  for (int key = 0; key < 2; ++key) {
    out.setPosition(0);
    writer.reset();
    writeText(writer, text);
    writer.flush();
    ASSERT_EQ(out.pos(), 3u);
  }
  PassiveWordBuffer in(Direction::Read);
  in.allocate(64);
  in.fill(out.items(), out.pos());
  in.setPosition(0);
  BitStream reader(Direction::Read);
  reader.attach(in);
  std::string back;
  for (std::size_t i = 0; i < text.size(); ++i) back.push_back(reader.readBit() ? '1' : '0');
  EXPECT_EQ(back, text);
}

TEST(BitStreamTest, PassiveBufferInMemoryRefusesToOverflow) {
  PassiveWordBuffer out(Direction::Write);
  out.allocate(2);
  BitStream writer(Direction::Write);
  writer.attach(out);
  // 64 ones fill both words, and the second is pushed as soon as it is complete, without a flush.
  // A third word has no room: the write throws and the position stays at 2.
  writeText(writer, std::string(64, '1'));
  EXPECT_EQ(out.pos(), 2u);
  EXPECT_THROW(writeText(writer, std::string(32, '0')), FormatError);
  EXPECT_EQ(out.pos(), 2u);

  PassiveWordBuffer in(Direction::Read);
  in.allocate(2);
  in.setPosition(0);
  BitStream reader(Direction::Read);
  reader.attach(in);
  std::uint8_t bytes[9];
  reader.readBits(bytes, 64);
  EXPECT_THROW(reader.readBits(bytes, 8), FormatError);
}

// The call is made on the bit stream, so the count shows that it is handed down through the word
// buffer exactly once.
TEST(BitStreamTest, AbortReachesTheStream) {
  Writer w(4);
  w.bits.abort();
  EXPECT_EQ(w.stream.aborts, 1);
}

}  // namespace
}  // namespace qvx::internal

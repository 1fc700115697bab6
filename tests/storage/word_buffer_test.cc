#include "storage/word_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/failure.h"
#include "support/vector_stream.h"

namespace qvx::internal {
namespace {

using testing::storedWords;
using testing::VectorStream;

std::vector<std::uint32_t> countingWords(std::uint32_t n) {
  std::vector<std::uint32_t> words;
  for (std::uint32_t i = 0; i < n; ++i) words.push_back(0x01020300u + i);
  return words;
}

// Reads every word until the FormatError that ends the data.
std::vector<std::uint32_t> readAll(WordBuffer& buffer) {
  std::vector<std::uint32_t> words;
  for (;;) {
    try {
      words.push_back(buffer.getWord());
    } catch (const FormatError&) {
      return words;
    }
  }
}

TEST(WordBufferTest, CapacityZeroIsMemoryError) {
  VectorStream stream;
  WordBuffer buffer(Direction::Write);
  EXPECT_THROW(buffer.attach(0, stream), MemoryError);
  PassiveWordBuffer passive(Direction::Read);
  EXPECT_THROW(passive.allocate(0), MemoryError);
}

TEST(WordBufferTest, ResetStartsEachDirection) {
  VectorStream stream;
  WordBuffer reader(Direction::Read);
  reader.attach(8, stream);
  EXPECT_EQ(reader.pos(), 8u);
  EXPECT_EQ(reader.limit(), 8u);
  WordBuffer writer(Direction::Write);
  writer.attach(8, stream);
  EXPECT_EQ(writer.pos(), 0u);
}

// Full buffers go out in one write each, the rest only on flush, bytes least
// significant first.
TEST(WordBufferTest, WritesWholeBuffersThenFlushesTheRest) {
  for (std::uint32_t capacity : {1u, 3u, 4u, 16u}) {
    SCOPED_TRACE(capacity);
    VectorStream stream;
    WordBuffer buffer(Direction::Write);
    buffer.attach(capacity, stream);
    const std::vector<std::uint32_t> words = countingWords(10);
    for (std::uint32_t w : words) buffer.putWord(w);
    EXPECT_EQ(stream.writes, static_cast<int>(10 / capacity));
    EXPECT_EQ(stream.bytes().size(), 4u * (10 / capacity) * capacity);
    buffer.flush();
    EXPECT_EQ(stream.flushes, 1);
    EXPECT_EQ(stream.bytes(), storedWords(words));
    EXPECT_EQ(buffer.pos(), 0u);
  }
}

TEST(WordBufferTest, CloseWritesPendingWordsWithoutFlushingTheStream) {
  VectorStream stream;
  WordBuffer buffer(Direction::Write);
  buffer.attach(4, stream);
  buffer.putWord(0xAABBCCDD);
  buffer.close();
  EXPECT_EQ(stream.bytes(), (std::vector<std::uint8_t>{0xDD, 0xCC, 0xBB, 0xAA}));
  EXPECT_EQ(stream.flushes, 0);
  EXPECT_EQ(stream.closes, 0);
  buffer.abort();
  EXPECT_EQ(stream.aborts, 1);
}

// Stored lengths against capacities: whole words are delivered, a trailing
// incomplete word never is, and reading past the data is a FormatError.
TEST(WordBufferTest, ReadsWholeWordsThenFormatError) {
  struct Case {
    std::uint32_t storedBytes;
    std::uint32_t capacity;
  };
  const Case cases[] = {
      {9, 1}, {9, 2}, {9, 4}, {9, 64},  // the 9th byte is never delivered
      {8, 2}, {8, 4}, {0, 4}, {3, 4},  {40, 4}, {42, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.storedBytes << " bytes, capacity " << c.capacity);
    const std::vector<std::uint32_t> words = countingWords(c.storedBytes / 4);
    std::vector<std::uint8_t> bytes = storedWords(words);
    while (bytes.size() < c.storedBytes) bytes.push_back(0xEE);
    VectorStream stream(bytes);
    WordBuffer buffer(Direction::Read);
    buffer.attach(c.capacity, stream);
    EXPECT_EQ(readAll(buffer), words);
    // Once ended, it stays ended without reading the stream again.
    const int reads = stream.reads;
    EXPECT_THROW(buffer.getWord(), FormatError);
    EXPECT_EQ(stream.reads, reads);
  }
}

TEST(WordBufferTest, StepBackInsideTheWriteBuffer) {
  VectorStream stream;
  WordBuffer buffer(Direction::Write);
  buffer.attach(8, stream);
  for (std::uint32_t w : {1u, 2u, 3u}) buffer.putWord(w);
  buffer.stepBack(0);
  EXPECT_EQ(buffer.pos(), 3u);
  buffer.stepBack(2);
  EXPECT_EQ(buffer.items()[buffer.pos()], 2u);
  buffer.putWord(7);
  buffer.flush();
  EXPECT_EQ(stream.bytes(), storedWords({1, 7}));
}

// Stepping back past words already written rereads the word at the new
// position and leaves the stream there, so the next words overwrite it.
TEST(WordBufferTest, StepBackIntoWrittenWords) {
  VectorStream stream;
  WordBuffer buffer(Direction::Write);
  buffer.attach(2, stream);
  for (std::uint32_t w : {1u, 2u, 3u, 4u, 5u}) buffer.putWord(w);  // 1-4 written, 5 pending
  buffer.stepBack(3);
  EXPECT_EQ(buffer.pos(), 0u);
  EXPECT_EQ(buffer.items()[0], 3u);
  EXPECT_EQ(stream.tell(), 8u);
  buffer.putWord(9);
  buffer.flush();
  EXPECT_EQ(stream.bytes(), storedWords({1, 2, 9, 4}));
}

TEST(WordBufferTest, StepBackBeforeTheWrittenDataIsAnError) {
  VectorStream stream;  // empty: the word to step back to does not exist
  stream.seekAbsolute(4);
  WordBuffer buffer(Direction::Write);
  buffer.attach(4, stream);
  EXPECT_THROW(buffer.stepBack(1), FormatError);
}

TEST(WordBufferTest, StepBackWhileReading) {
  struct Case {
    std::uint32_t capacity;
    std::uint32_t got;
    std::uint32_t back;
  };
  // 10 words and two stray bytes: the short last refill read 10 bytes.
  const Case cases[] = {{4, 6, 3},   {4, 6, 1}, {4, 6, 6},  {4, 10, 3},
                        {4, 10, 10}, {3, 5, 4}, {16, 10, 4}};
  const std::vector<std::uint32_t> words = countingWords(10);
  std::vector<std::uint8_t> bytes = storedWords(words);
  bytes.push_back(0xEE);
  bytes.push_back(0xEE);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.capacity << " " << c.got << " " << c.back);
    VectorStream stream(bytes);
    WordBuffer buffer(Direction::Read);
    buffer.attach(c.capacity, stream);
    for (std::uint32_t i = 0; i < c.got; ++i) ASSERT_EQ(buffer.getWord(), words[i]);
    buffer.stepBack(c.back);
    for (std::uint32_t i = c.got - c.back; i < words.size(); ++i)
      ASSERT_EQ(buffer.getWord(), words[i]);
    EXPECT_THROW(buffer.getWord(), FormatError);
  }
}

TEST(WordBufferTest, FillCopiesAtMostTheCapacity) {
  PassiveWordBuffer buffer(Direction::Read);
  buffer.allocate(3);
  const std::vector<std::uint32_t> words = countingWords(5);
  buffer.fill(words.data(), 5);
  buffer.setPosition(0);
  EXPECT_EQ(readAll(buffer), countingWords(3));
}

// Without a stream the buffer never leaves its words: what would need the
// stream raises FormatError and leaves the buffer as it was.
TEST(PassiveWordBufferTest, InMemoryWriteStopsAtCapacity) {
  PassiveWordBuffer buffer(Direction::Write);
  buffer.allocate(4);
  for (std::uint32_t w : {1u, 2u, 3u, 4u}) buffer.putWord(w);
  EXPECT_EQ(buffer.pos(), 4u);
  EXPECT_THROW(buffer.putWord(5), FormatError);
  EXPECT_THROW(buffer.putWord(6), FormatError);
  EXPECT_EQ(buffer.pos(), 4u);
  EXPECT_EQ(std::vector<std::uint32_t>(buffer.items(), buffer.items() + 4),
            (std::vector<std::uint32_t>{1, 2, 3, 4}));
  // flush and close do nothing: the words stay for the caller to take.
  buffer.flush();
  buffer.close();
  EXPECT_EQ(buffer.pos(), 4u);
  buffer.stepBack(4);
  EXPECT_EQ(buffer.pos(), 0u);
  EXPECT_THROW(buffer.stepBack(1), FormatError);
  EXPECT_EQ(buffer.pos(), 0u);
}

TEST(PassiveWordBufferTest, InMemoryReadStopsAtCapacity) {
  PassiveWordBuffer buffer(Direction::Read);
  buffer.allocate(4);
  EXPECT_THROW(buffer.getWord(), FormatError);  // nothing filled: it would refill
  const std::vector<std::uint32_t> words = countingWords(4);
  buffer.fill(words.data(), 4);
  buffer.setPosition(0);
  EXPECT_EQ(readAll(buffer), words);
  buffer.setPosition(2);
  EXPECT_THROW(buffer.stepBack(3), FormatError);
  EXPECT_EQ(buffer.getWord(), words[2]);
  EXPECT_THROW(buffer.refill(), FormatError);
}

TEST(PassiveWordBufferTest, OverAStreamLeavesTheStreamToItsOwner) {
  VectorStream stream;
  PassiveWordBuffer buffer(Direction::Write);
  buffer.attach(2, stream);
  buffer.putWord(1);
  buffer.flush();
  buffer.close();
  buffer.abort();
  EXPECT_EQ(stream.bytes().size(), 0u);
  EXPECT_EQ(stream.flushes + stream.closes + stream.aborts, 0);
  buffer.putWord(2);  // a full buffer is still written out
  EXPECT_EQ(stream.bytes(), storedWords({1, 2}));
}

}  // namespace
}  // namespace qvx::internal

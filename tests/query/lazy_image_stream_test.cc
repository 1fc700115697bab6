// The converter's stream: reads in place until enough window reads have
// been made, then one read of the whole file and none after.
#include "query/lazy_image_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/failure.h"
#include "query/index_image.h"
#include "support/table_image.h"
#include "support/vector_stream.h"

namespace qvx::internal {
namespace {

using testing::VectorStream;

std::vector<std::uint8_t> numbered(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

struct Fixture {
  explicit Fixture(std::vector<std::uint8_t> bytes) : file(new VectorStream(std::move(bytes))) {
    stream = std::make_unique<LazyImageStream>(std::unique_ptr<Stream>(file));
  }
  VectorStream* file;  // owned by stream
  std::unique_ptr<LazyImageStream> stream;
};

// Reads 5 bytes at position and checks them against the numbered image.
void expectFiveAt(Stream& stream, std::uint32_t position) {
  std::uint8_t got[5] = {};
  stream.seekAbsolute(position);
  ASSERT_EQ(stream.read(got, 5), 5u);
  for (std::uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(got[i], static_cast<std::uint8_t>((position + i) * 7 + 3)) << position + i;
  }
  EXPECT_EQ(stream.tell(), position + 5);
}

TEST(LazyImageStreamTest, SwitchesToTheImageAfterEnoughArmedReads) {
  Fixture f(numbered(300000));  // more than one chunk of the image read
  for (std::uint32_t i = 0; i < 40; ++i) expectFiveAt(*f.stream, i * 11);  // not armed yet
  EXPECT_FALSE(f.stream->holdsImage());
  f.stream->arm();
  for (std::uint32_t i = 0; i < kReadsBeforeImage; ++i) expectFiveAt(*f.stream, 1000 + i);
  EXPECT_FALSE(f.stream->holdsImage());
  const int readsBefore = f.file->reads;
  expectFiveAt(*f.stream, 299990);
  EXPECT_TRUE(f.stream->holdsImage());
  EXPECT_EQ(f.stream->imageSize(), 300000u);
  const int readsAfterLoad = f.file->reads;
  EXPECT_GT(readsAfterLoad, readsBefore);
  for (std::uint32_t p : {0u, 77u, 123456u, 299995u}) expectFiveAt(*f.stream, p);
  EXPECT_EQ(f.file->reads, readsAfterLoad);
  // Reads across and past the end behave as the file's.
  std::uint8_t buffer[10];
  f.stream->seekAbsolute(299996);
  EXPECT_EQ(f.stream->read(buffer, 10), 4u);
  f.stream->seekAbsolute(400000);
  EXPECT_EQ(f.stream->read(buffer, 10), 0u);
  EXPECT_THROW(f.stream->write(buffer, 1), FileError);
}

// A stream whose reads fail from the n-th on.
class FailingFile final : public Stream {
 public:
  explicit FailingFile(int failFrom) : failFrom_(failFrom) {}
  void flush() override {}
  void close() override {}
  void abort() noexcept override {}
  std::uint32_t seekRelative(std::int32_t d) override { return position_ += d; }
  void write(const void*, std::uint32_t) override { throw FileError(); }
  std::uint32_t read(void* buffer, std::uint32_t count) override {
    if (++reads_ >= failFrom_) throw FileError(FileCause::Generic, 5);
    std::memset(buffer, 1, count);
    position_ += count;
    return count > 100 ? 100 : count;  // a file of endless ones, in short reads
  }
  std::uint32_t seekAbsolute(std::uint32_t p) override { return position_ = p; }
  std::uint32_t tell() override { return position_; }

 private:
  int failFrom_;
  int reads_ = 0;
  std::uint32_t position_ = 0;
};

TEST(LazyImageStreamTest, FailedLoadFailsThatReadAndKeepsReadingInPlace) {
  LazyImageStream stream(std::make_unique<FailingFile>(static_cast<int>(kReadsBeforeImage) + 1));
  stream.arm();
  std::uint8_t byte;
  for (std::uint32_t i = 0; i < kReadsBeforeImage; ++i) ASSERT_EQ(stream.read(&byte, 1), 1u);
  EXPECT_THROW(stream.read(&byte, 1), FileError);
  EXPECT_FALSE(stream.holdsImage());
}

// A file of endless bytes: never an index, never loaded.
class EndlessFile final : public Stream {
 public:
  void flush() override {}
  void close() override {}
  void abort() noexcept override {}
  std::uint32_t seekRelative(std::int32_t d) override { return position_ += d; }
  void write(const void*, std::uint32_t) override { throw FileError(); }
  std::uint32_t read(void* buffer, std::uint32_t count) override {
    std::memset(buffer, 2, count);
    position_ += count;
    return count;
  }
  std::uint32_t seekAbsolute(std::uint32_t p) override { return position_ = p; }
  std::uint32_t tell() override { return position_; }

 private:
  std::uint32_t position_ = 0;
};

TEST(LazyImageStreamTest, FileTooLargeForAnIndexIsNeverLoaded) {
  LazyImageStream stream(std::make_unique<EndlessFile>());
  stream.arm();
  std::uint8_t byte = 0;
  for (std::uint32_t i = 0; i <= kReadsBeforeImage + 2; ++i) {
    stream.seekAbsolute(12345);
    ASSERT_EQ(stream.read(&byte, 1), 1u);
  }
  EXPECT_FALSE(stream.holdsImage());
  EXPECT_EQ(stream.tell(), 12346u);
  EXPECT_EQ(byte, 2);
}

}  // namespace
}  // namespace qvx::internal

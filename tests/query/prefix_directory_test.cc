// The prefix directories: which entry a key selects, and loading the stored
// 256 entries once.
#include "query/prefix_directory.h"

#include <gtest/gtest.h>

#include "common/failure.h"
#include "support/table_image.h"
#include "support/vector_stream.h"

namespace qvx::internal {
namespace {

using testing::TableImage;
using testing::VectorStream;

// Checks how a key is turned into one of 256 directory entries, and how those entries are loaded
// and looked up. The ZIP directory selects by number bits, the city directory by the first key
// byte. Loading makes a single read, after which lookups work from memory; a directory that was
// never loaded, or whose load failed, answers with empty runs.
TEST(ZipDirectoryTest, BucketIsBitsNineToSixteen) {
  const struct {
    std::uint32_t zip;
    std::uint32_t bucket;
  } cases[] = {
      {0, 0},
      {511, 0},
      {512, 1},
      {99999, 195},  // the largest five-digit number
      {131071, 255},
      {131072, 0},  // 2^17 wraps to entry 0
      {0xFFFFFFFFu, 255},
  };
  ZipDirectory directory;
  for (const auto& c : cases) {
    std::uint8_t key[4];
    // The bucket is computed from the number's 4-byte encoded form. For 99999 the entry is 99999 /
    // 512 = 195, and 131072 / 512 = 256 wraps to 0.
    encodeFixed32(key, c.zip);
    EXPECT_EQ(directory.bucket(key), c.bucket) << c.zip;
  }
}

TEST(CityKeyDirectoryTest, BucketIsFirstKeyByte) {
  CityKeyDirectory directory;
  const std::uint8_t low[22] = {0x00, 0xFF, 0xFF};
  const std::uint8_t high[22] = {0xA7, 0x01};
  EXPECT_EQ(directory.bucket(low), 0u);
  EXPECT_EQ(directory.bucket(high), 0xA7u);
}

// 8 bytes of something else, then 256 entries {3b, b % 5}.
std::vector<std::uint8_t> directoryImage() {
  TableImage image;
  image.fill(8, 0xEE);
  // Entry 77, for example, holds first 231 and count 2.
  for (std::uint32_t b = 0; b < 256; ++b) {
    image.u16(static_cast<std::uint16_t>(3 * b));
    image.u16(static_cast<std::uint16_t>(b % 5));
  }
  return image.bytes();
}

TEST(PrefixDirectoryTest, LoadReadsAllEntriesOnceAndLookupReadsNothing) {
  VectorStream stream(directoryImage());
  CityKeyDirectory directory;
  directory.load(stream, 8);
  EXPECT_EQ(stream.reads, 1);
  EXPECT_EQ(stream.bytesRead, 1024u);
  for (std::uint32_t b : {0u, 1u, 77u, 255u}) {
    const std::uint8_t key[22] = {static_cast<std::uint8_t>(b)};
    const RecordRun run = directory.lookup(key);
    EXPECT_EQ(run.first, 3 * b);
    EXPECT_EQ(run.count, b % 5);
  }
  EXPECT_EQ(stream.reads, 1);
  EXPECT_EQ(directory.entryAt(256).count, 0u);
}

TEST(PrefixDirectoryTest, ShortDirectoryIsFormatErrorAndLeavesNoEntries) {
  std::vector<std::uint8_t> bytes = directoryImage();
  // One byte less than the 1024 that the entries take.
  bytes.resize(8 + 1023);
  VectorStream stream(bytes);
  ZipDirectory directory;
  EXPECT_THROW(directory.load(stream, 8), FormatError);
  // This number selects entry 7, stored as {21, 2} in the part of the file that is still there.
  // Zeros therefore show that a partial load is not kept.
  const RecordRun run = directory.lookupZip(512 * 7);
  EXPECT_EQ(run.first, 0u);
  EXPECT_EQ(run.count, 0u);
}

TEST(PrefixDirectoryTest, UnloadedDirectoryGivesEmptyRuns) {
  ZipDirectory directory;
  EXPECT_EQ(directory.lookupZip(99999).count, 0u);
}

}  // namespace
}  // namespace qvx::internal

// The sizes `qvx info` shows are read from the header by the tool itself,
// which sees the public header only: each one is held here to what the
// library's own header reader and record layouts say of the same file.
#include "host/info/index_summary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/coding.h"
#include "storage/index_header.h"
#include "storage/memory_stream.h"
#include "storage/table_layout.h"
#include "support/temp_dir.h"

namespace qvx::internal {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

IndexHeader libraryHeader(const std::vector<std::uint8_t>& bytes) {
  MemoryStream stream(bytes);
  IndexHeader header;
  EXPECT_EQ(header.readFrom(stream), HeaderValid);
  return header;
}

TEST(IndexSummaryTest, EveryFieldIsWhatTheLibraryReadsFromTheDefaultIndex) {
  const std::vector<std::uint8_t> bytes = readBytes(QVX_DEFAULT_INDEX);
  ASSERT_GT(bytes.size(), kIndexHeaderSize);
  const IndexHeader header = libraryHeader(bytes);

  qvxhost::IndexSummary summary;
  std::string error;
  ASSERT_TRUE(qvxhost::readIndexSummary(QVX_DEFAULT_INDEX, summary, error)) << error;
  EXPECT_EQ(summary.fileSize, bytes.size());
  EXPECT_EQ(summary.modelSize, header.zipDirectoryOffset - header.codec.codeTableOffset);

  const struct {
    const char* key;
    std::uint32_t records;
    std::uint32_t recordSize;
  } expected[] = {
      {"zip_table", header.zipTableCount, kZipRecordSize},
      {"city_table", header.cityTableCount, kCityRecordSize},
      {"state_table", header.stateTableCount, kStateRecordSize},
      {"zips_by_city", header.zipsByCityCount, kZipListEntrySize},
      {"zips_by_state", header.zipsByStateCount, kZipListEntrySize},
      {"city_key_table", header.cityKeyTableCount, kCodedKeySize},
  };
  ASSERT_EQ(summary.tables.size(), std::size(expected));
  for (std::size_t i = 0; i < summary.tables.size(); ++i) {
    EXPECT_STREQ(summary.tables[i].key, expected[i].key);
    EXPECT_EQ(summary.tables[i].records, expected[i].records) << expected[i].key;
    EXPECT_EQ(summary.tables[i].recordSize, expected[i].recordSize) << expected[i].key;
  }
}

// Counts moved to other values: the summary follows the header field by
// field, so a position read from the wrong bytes shows.
TEST(IndexSummaryTest, FollowsEachCountOfTheHeader) {
  std::vector<std::uint8_t> bytes = readBytes(QVX_DEFAULT_INDEX);
  ASSERT_GT(bytes.size(), kIndexHeaderSize);
  // Each count field gets a value of its own.
  const std::uint32_t countAt[] = {12, 20, 28, 36, 44, 52};
  for (std::uint32_t i = 0; i < std::size(countAt); ++i) {
    encodeFixed32(bytes.data() + countAt[i], 1000 + i);
  }
  const IndexHeader header = libraryHeader(bytes);
  TempDir dir;
  const std::string path = dir.file("renumbered.qvx");
  writeBytes(path, bytes);

  qvxhost::IndexSummary summary;
  std::string error;
  ASSERT_TRUE(qvxhost::readIndexSummary(path, summary, error)) << error;
  const std::uint32_t counts[] = {header.zipTableCount,    header.cityTableCount,
                                  header.stateTableCount,  header.zipsByCityCount,
                                  header.zipsByStateCount, header.cityKeyTableCount};
  for (std::size_t i = 0; i < summary.tables.size(); ++i) {
    EXPECT_EQ(summary.tables[i].records, counts[i]) << summary.tables[i].key;
  }
}

TEST(IndexSummaryTest, AHeaderCutShortIsRefusedByBoth) {
  std::vector<std::uint8_t> bytes = readBytes(QVX_DEFAULT_INDEX);
  bytes.resize(kIndexHeaderSize - 1);
  MemoryStream stream(bytes);
  IndexHeader header;
  EXPECT_EQ(header.readFrom(stream), HeaderTruncated);

  TempDir dir;
  const std::string path = dir.file("cut.qvx");
  writeBytes(path, bytes);
  qvxhost::IndexSummary summary;
  std::string error;
  EXPECT_FALSE(qvxhost::readIndexSummary(path, summary, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qvx::internal

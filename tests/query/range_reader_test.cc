// Range readers: a run made resident and shown as a view; damaged runs.
#include "query/range_reader.h"

#include <gtest/gtest.h>

#include "common/failure.h"
#include "support/table_image.h"
#include "support/vector_stream.h"

namespace qvx::internal {
namespace {

using testing::TableImage;
using testing::VectorStream;

// 100 ZIP numbers 10i after a 5-byte lead-in.
std::vector<std::uint8_t> listImage() {
  TableImage image;
  image.fill(5, 0xAB);
  // Number i starts at byte 5 + 4i, and the whole image is 405 bytes.
  for (std::uint32_t i = 0; i < 100; ++i) image.u32(10 * i);
  return image.bytes();
}

TEST(RangeReaderTest, ViewShowsTheRun) {
  VectorStream stream(listImage());
  RangeReader reader(4);
  reader.checkedAttach(stream, 5, 100);
  EXPECT_EQ(reader.view().count(), 0u);
  const struct {
    std::uint32_t first, count;
  } runs[] = {{10, 5}, {0, 1}, {95, 5}, {0, 100}, {99, 1}};
  // The runs jump forwards and backwards and include the whole list, which is longer than the
  // usual window of 16 records.
  for (const auto& run : runs) {
    const RangeView& view = reader.range(run.first, run.count);
    ASSERT_EQ(view.count(), run.count);
    for (std::uint32_t i = 0; i < run.count; ++i) {
      EXPECT_EQ(decodeFixed32(view.at(i)), 10 * (run.first + i)) << run.first << " " << i;
    }
  }
}

TEST(RangeReaderTest, RunInsideTheWindowReadsNothing) {
  VectorStream stream(listImage());
  RangeReader reader(4);
  reader.checkedAttach(stream, 5, 100);
  reader.range(20, 3);
  reader.range(30, 5);  // inside the 16 records from 20
  EXPECT_EQ(stream.reads, 1);
  // Index 0 of the view is the first record of the latest run, record 30, and not the first one in
  // the window, record 20.
  EXPECT_EQ(decodeFixed32(reader.view().at(0)), 300u);
}

TEST(RangeReaderTest, DamagedRunsAreFormatErrorsAndEmptyTheView) {
  VectorStream stream(listImage());
  RangeReader reader(4);
  reader.checkedAttach(stream, 5, 100);
  // The first run ends at 103 in a list of 100, the second starts just past the last record, the
  // third has the largest 16-bit values, and the last is one too long.
  const struct {
    std::uint32_t first, count;
  } runs[] = {{98, 5}, {100, 1}, {0xFFFF, 0xFFFF}, {0, 101}};
  for (const auto& run : runs) {
    // A good run comes first, so that the empty view below is the work of the refused call.
    reader.range(0, 3);
    EXPECT_THROW(reader.range(run.first, run.count), FormatError);
    EXPECT_EQ(reader.view().count(), 0u);
  }
  EXPECT_EQ(reader.range(100, 0).count(), 0u);  // an empty run at the end
}

TEST(RangeReaderTest, ListCutShortIsFormatError) {
  std::vector<std::uint8_t> bytes = listImage();
  // Leaves records 0 to 49 whole and 2 bytes of record 50. Attaching still succeeds; only the run
  // 45 to 54, which crosses the cut, fails.
  bytes.resize(5 + 4 * 50 + 2);
  VectorStream stream(bytes);
  RangeReader reader(4);
  reader.checkedAttach(stream, 5, 100);
  EXPECT_EQ(reader.range(0, 10).count(), 10u);
  EXPECT_THROW(reader.range(45, 10), FormatError);
  EXPECT_EQ(reader.view().count(), 0u);
}

TEST(RangeReaderTest, KeysOf22Bytes) {
  TableImage image;
  for (std::uint8_t i = 0; i < 20; ++i) image.fill(22, i);
  VectorStream stream(image.bytes());
  RangeReader reader(22);
  reader.checkedAttach(stream, 0, 20);
  const RangeView& view = reader.range(17, 3);
  EXPECT_EQ(view.at(0)[0], 17);
  // The last byte of the last key, which is right only if the view steps by 22 bytes.
  EXPECT_EQ(view.at(2)[21], 19);
}

TEST(RangeReaderTest, AttachRefusesCountsBeyondTheFormat) {
  VectorStream stream(listImage());
  RangeReader reader(4);
  // The first count that no longer fits in 16 bits.
  EXPECT_THROW(reader.checkedAttach(stream, 5, 65536), FormatError);
}

}  // namespace
}  // namespace qvx::internal

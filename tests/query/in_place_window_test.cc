// Windows that read records where they lie once the stream holds the file's
// image: same answers as copied windows, no reads, same refusals.
#include "query/in_place_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/failure.h"
#include "query/city_table_reader.h"
#include "query/range_reader.h"
#include "query/zip_table_reader.h"
#include "support/table_image.h"
#include "support/vector_stream.h"

namespace qvx::internal {
namespace {

using testing::TableImage;
using testing::VectorStream;

// ZIP records 100 + 3i (stateIndex i % 5, cityIndex i) for i < 60, then the
// same 60 numbers as a 4-byte list.
std::vector<std::uint8_t> image() {
  TableImage t;
  for (std::uint32_t i = 0; i < 60; ++i) {
    t.u32(100 + 3 * i);
    t.u8(static_cast<std::uint8_t>(i % 5));
    t.u16(static_cast<std::uint16_t>(i));
  }
  for (std::uint32_t i = 0; i < 60; ++i) t.u32(100 + 3 * i);
  return t.bytes();
}
constexpr std::uint32_t kListOffset = 60 * 7;

class InPlaceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { makeStream(image()); }
  void makeStream(std::vector<std::uint8_t> bytes) {
    file_ = new VectorStream(std::move(bytes));
    stream_ = std::make_unique<LazyImageStream>(std::unique_ptr<Stream>(file_));
  }
  // Makes the stream load its image.
  void loadImage() {
    stream_->arm();
    std::uint8_t byte;
    for (std::uint32_t i = 0; i <= kReadsBeforeImage; ++i) {
      stream_->seekAbsolute(0);
      stream_->read(&byte, 1);
    }
    ASSERT_TRUE(stream_->holdsImage());
  }

  VectorStream* file_ = nullptr;  // owned by stream_
  std::unique_ptr<LazyImageStream> stream_;
};

TEST_F(InPlaceWindowTest, FindsReadNothingOnceTheImageIsThere) {
  ZipTableReader zips;
  zips.checkedAttach(*stream_, 0, 60);
  zips.readInPlaceFrom(stream_.get());
  std::uint32_t city = 0;
  ASSERT_TRUE(zips.findCityIndex(103, {0, 60}, city));  // copied: the image is not there yet
  EXPECT_EQ(zips.window().cachedCount(), 60u);
  loadImage();
  const int reads = file_->reads;
  for (std::uint32_t i = 0; i < 60; ++i) {
    ASSERT_TRUE(zips.findCityIndex(100 + 3 * i, {i / 10 * 10, 10}, city)) << i;
    EXPECT_EQ(city, i);
    EXPECT_EQ(zips.window().residentCount(), 10u);
  }
  EXPECT_FALSE(zips.findCityIndex(101, {0, 10}, city));
  EXPECT_EQ(zips.stateIndexAt(59), 4u);
  EXPECT_EQ(file_->reads, reads);
  EXPECT_EQ(zips.window().cachedCount(), 0u);  // the copies were let go
  EXPECT_THROW(zips.findCityIndex(100, {55, 6}, city), FormatError);
  // The window's own refusal, in place: nothing stays resident.
  InPlaceWindow window;
  window.attach(*stream_, 0, 60, 7, kWindowRecords);
  window.readInPlaceFrom(stream_.get());
  window.ensure(50, 5);
  EXPECT_EQ(window.residentCount(), 5u);
  EXPECT_THROW(window.ensure(55, 6), FormatError);
  EXPECT_EQ(window.residentCount(), 0u);
}

TEST_F(InPlaceWindowTest, RangeViewsPointIntoTheImage) {
  RangeReader list(4);
  list.checkedAttach(*stream_, kListOffset, 60);
  list.readInPlaceFrom(stream_.get());
  loadImage();
  const RangeView& view = list.range(57, 3);
  ASSERT_EQ(view.count(), 3u);
  EXPECT_EQ(view.at(0), stream_->imageData() + kListOffset + 57 * 4);
  EXPECT_EQ(decodeFixed32(view.at(2)), 100u + 3 * 59);
  EXPECT_THROW(list.range(58, 3), FormatError);
  EXPECT_EQ(list.view().count(), 0u);
}

TEST_F(InPlaceWindowTest, TableCutShortFailsOnlyWhereItEnds) {
  std::vector<std::uint8_t> bytes = image();
  bytes.resize(7 * 30 + 3);
  makeStream(bytes);
  ZipTableReader zips;
  zips.checkedAttach(*stream_, 0, 60);
  zips.readInPlaceFrom(stream_.get());
  loadImage();
  std::uint32_t city = 0;
  EXPECT_TRUE(zips.findCityIndex(100 + 3 * 29, {20, 10}, city));
  EXPECT_THROW(zips.findCityIndex(100 + 3 * 30, {30, 1}, city), FormatError);
  EXPECT_THROW(zips.checkedRecordAt(45), FormatError);
}

}  // namespace
}  // namespace qvx::internal

// The build's good rows keep every row's ZIP code and place, also places
// too large for a row's fields, and stay in order across their blocks as they
// grow, move and shrink.
#include "host/build/input_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qvxhost {
namespace {

std::string text(const Location& at) {
  return std::to_string(at.file) + ":" + std::to_string(at.line);
}

struct PlaceCase {
  const char* name;
  std::uint32_t zip;
  Location at;
};

const PlaceCase kPlaces[] = {
    {"the first line", 501, {0, 1}},
    {"the largest place a row holds", 99999, {32766, 4294967294}},
    {"a file numbered 32,767", 10001, {32767, 5}},
    {"the line 4,294,967,295", 0, {3, 4294967295}},
    {"a line beyond 32 bits in a far file", 60601, {100000, 1000000000000}},
};

TEST(InputRecordsTest, KeepsEveryPlace) {
  InputRecords records;
  for (const PlaceCase& c : kPlaces) {
    records.rows.emplace_back();
    records.place(records.rows.size() - 1, c.zip, c.at);
  }
  for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
    SCOPED_TRACE(kPlaces[i].name);
    EXPECT_EQ(records.rows[i].zip(), kPlaces[i].zip);
    EXPECT_EQ(text(records.location(i)), text(kPlaces[i].at));
  }

  // Rows copied over each other take their places along, far or not; a row
  // placed anew loses its old place.
  records.copy(2, 0);  // far over near
  records.copy(1, 4);  // near over far
  records.place(3, 7, {1, 2});
  EXPECT_EQ(text(records.location(0)), text(kPlaces[2].at));
  EXPECT_EQ(records.rows[0].zip(), kPlaces[2].zip);
  EXPECT_EQ(text(records.location(4)), text(kPlaces[1].at));
  EXPECT_EQ(text(records.location(3)), "1:2");
  EXPECT_EQ(text(records.location(2)), text(kPlaces[2].at));

  // After a cut, positions used again start afresh.
  records.truncate(1);
  records.rows.emplace_back();
  records.place(1, 8, {2, 9});
  EXPECT_EQ(text(records.location(0)), text(kPlaces[2].at));
  EXPECT_EQ(text(records.location(1)), "2:9");
}

TEST(InputRecordsTest, RowsStayInOrderAcrossBlocks) {
  InputRecords records;
  constexpr std::uint32_t kRows = 10000;  // more than two blocks
  for (std::uint32_t i = 0; i < kRows; ++i) {
    records.rows.emplace_back();
    EXPECT_EQ(records.rows[i].city, 0u) << "a new row is zeros";
    records.rows[i].city = i;
    records.place(i, i % 100000, {0, i + 2});
  }
  records.truncate(5000);
  for (std::uint32_t i = 0; i < 3000; ++i) records.rows.emplace_back();
  ASSERT_EQ(records.rows.size(), 8000u);
  for (std::uint32_t i = 0; i < 5000; ++i) {
    ASSERT_EQ(records.rows[i].city, i);
    ASSERT_EQ(text(records.location(i)), "0:" + std::to_string(i + 2));
  }
  for (std::uint32_t i = 5000; i < 8000; ++i) ASSERT_EQ(records.rows[i].city, 0u) << i;

  records.release();
  EXPECT_TRUE(records.rows.empty());
}

}  // namespace
}  // namespace qvxhost

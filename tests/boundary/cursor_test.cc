// Walking a cursor: the patterns the host relies on, with three items and
// with none, and the ZIP cursor's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/zip_list_cursor.h"
#include "common/failure.h"
#include "query/range_view.h"
#include "storage/coding.h"

namespace qvx::internal {
namespace {

// A view over ZIP numbers held by the test.
class ZipRun {
 public:
  // Each number takes four bytes, so three numbers make a 12-byte buffer. With an empty list the
  // loop does not run and the view is set to a count of 0.
  explicit ZipRun(std::vector<std::uint32_t> zips) : bytes_(4 * zips.size()) {
    for (std::size_t i = 0; i < zips.size(); ++i) encodeFixed32(&bytes_[4 * i], zips[i]);
    view_.reset(bytes_.data(), static_cast<std::uint32_t>(zips.size()), 4);
  }
  const RangeView& view() const { return view_; }

 private:
  std::vector<std::uint8_t> bytes_;
  RangeView view_;
};

// Copies the text into a string at once, because the next step overwrites the characters the
// cursor points to. A refused step becomes "<end>", which no five-digit item can equal.
std::string next(qvx::ResultCursor& cursor) {
  const char* text = nullptr;
  return cursor.Next(&text) ? std::string(text) : std::string("<end>");
}

std::string prev(qvx::ResultCursor& cursor) {
  const char* text = nullptr;
  return cursor.Prev(&text) ? std::string(text) : std::string("<end>");
}

class CursorTest : public ::testing::Test {
 protected:
  ZipRun three_{{501, 90210, 12345}};
  ZipRun none_{{}};
  ZipListCursor cursor_;
};

TEST_F(CursorTest, ForwardAndBackwardWalks) {
  EXPECT_EQ(cursor_.fill(three_.view()), 3u);
  EXPECT_EQ(cursor_.Count(), 3u);
  // Next hands out the item at the position and then moves on: two calls bring the position from 0
  // to 2, which IsLast reports before 12345 is handed out.
  cursor_.MoveFirst();
  EXPECT_EQ(next(cursor_), "00501");
  EXPECT_EQ(next(cursor_), "90210");
  EXPECT_EQ(cursor_.IsLast(), 1);  // after Next handed out item count - 2
  EXPECT_EQ(next(cursor_), "12345");
  EXPECT_EQ(next(cursor_), "<end>");

  // MoveLast returns the last position, 2. Prev also hands out first and moves after, so two calls
  // reach position 0, and the third steps off the front, from where Next gives nothing either.
  EXPECT_EQ(cursor_.MoveLast(), 2u);
  EXPECT_EQ(cursor_.IsLast(), 1);
  EXPECT_EQ(cursor_.IsFirst(), 0);
  EXPECT_EQ(prev(cursor_), "12345");
  EXPECT_EQ(prev(cursor_), "90210");
  EXPECT_EQ(cursor_.IsFirst(), 1);
  EXPECT_EQ(prev(cursor_), "00501");
  EXPECT_EQ(prev(cursor_), "<end>");
  EXPECT_EQ(next(cursor_), "<end>");
}

TEST_F(CursorTest, PrevAfterNextHandsOutTheFollowingItem) {
  cursor_.fill(three_.view());
  // Next leaves the position at 1, so Prev hands out item 1, not the item just seen, and then item
  // 0.
  EXPECT_EQ(next(cursor_), "00501");
  EXPECT_EQ(prev(cursor_), "90210");
  EXPECT_EQ(prev(cursor_), "00501");
}

TEST_F(CursorTest, EmptyCursor) {
  // The first pass looks at a cursor that was never filled, the second at one filled with no
  // items; both must answer alike.
  for (int filled = 0; filled < 2; ++filled) {
    if (filled) cursor_.fill(none_.view());
    EXPECT_EQ(cursor_.Count(), 0u);
    EXPECT_EQ(cursor_.IsFirst(), 1);
    EXPECT_EQ(cursor_.IsLast(), 0);
    // The 0 does not promise an item at position 0; Count tells whether there is one.
    EXPECT_EQ(cursor_.MoveLast(), 0u);
    const char* text = "untouched";
    EXPECT_EQ(cursor_.Next(&text), 0);
    EXPECT_EQ(cursor_.Prev(&text), 0);
    EXPECT_STREQ(text, "untouched");
  }
}

TEST_F(CursorTest, ClearedCursorIsEmptyAndSafe) {
  cursor_.fill(three_.view());
  // Moves off position 0, so that clear is tried on a cursor in the middle of a walk.
  next(cursor_);
  cursor_.clear();
  EXPECT_EQ(cursor_.Count(), 0u);
  EXPECT_EQ(next(cursor_), "<end>");
  EXPECT_EQ(prev(cursor_), "<end>");
}

TEST_F(CursorTest, NullTextPointerIsRefusedWithoutMoving) {
  cursor_.fill(three_.view());
  EXPECT_EQ(cursor_.Next(nullptr), 0);
  EXPECT_EQ(cursor_.Prev(nullptr), 0);
  EXPECT_EQ(next(cursor_), "00501");
}

TEST_F(CursorTest, TextIsOverwrittenByTheNextItem) {
  cursor_.fill(three_.view());
  const char* first = nullptr;
  const char* second = nullptr;
  ASSERT_EQ(cursor_.Next(&first), 1);
  ASSERT_EQ(cursor_.Next(&second), 1);
  // Both calls return the same buffer, so a host that wants to keep an item must copy it before
  // the next step.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "90210");
}

// Only a damaged file stores a number beyond 99999: Fill refuses the whole
// run, so no text of more than five digits reaches the host.
TEST_F(CursorTest, FillRefusesNumbersOfMoreThanFiveDigits) {
  // The two ends of the accepted range: 0 is padded to five zeros, and 99999 is the largest number
  // that fits five digits.
  ZipRun edge({0, 99999});
  EXPECT_EQ(cursor_.fill(edge.view()), 2u);
  EXPECT_EQ(next(cursor_), "00000");
  EXPECT_EQ(next(cursor_), "99999");
  for (const std::uint32_t odd : {100000u, 4294967295u}) {
    // The good number 501 comes first, so the refusal has to come from checking beyond the first
    // item.
    ZipRun damaged({501, odd});
    EXPECT_THROW(cursor_.fill(damaged.view()), FormatError) << odd;
  }
}

}  // namespace
}  // namespace qvx::internal

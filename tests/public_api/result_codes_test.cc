// The result codes are part of the interface: their numbers never change and
// each has a meaning in words.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "qvxconv.h"

namespace {

// Pins the public result numbers and checks the words that go with them. The first test compares
// constants with literals, so renumbering one fails here even if everything still compiles. The
// second asks for the words of 20 codes and collects them in a set, where equal texts collapse
// into one entry.
TEST(ResultCodes, NumbersArePinned) {
  const struct {
    std::int32_t code;
    std::int32_t number;
  } cases[] = {
      {qvx::ResultOk, 0},
      {qvx::ResultUnknownFailure, -1},
      {qvx::ResultMemoryError, -2},
      {qvx::ResultFormatError, -3},
      {qvx::ResultFileError, -4},
      {qvx::ResultResourceError, -5},
      {qvx::ResultUserError, -6},
      {qvx::ResultNotSupported, -7},
      {qvx::ResultInvalidState, 101},
      {qvx::ResultInvalidCity, 102},
      {qvx::ResultInvalidZip, 103},
      {qvx::ResultCitiesOfStateNotFound, 104},
      {qvx::ResultCityOfZipNotFound, 105},
      {qvx::ResultZipsOfStateNotFound, 106},
      {qvx::ResultZipsOfCityNotFound, 107},
      {qvx::ResultStateOfZipNotFound, 108},
      {qvx::ResultStatesOfCityNotFound, 109},
      {qvx::ResultHeaderTruncated, 111},
      {qvx::ResultBadMagic, 112},
      {qvx::ResultNewerVersion, 113},
      {qvx::CreateOk, 0},
      {qvx::CreateCancelled, 1},
      {qvx::CreateNoRecords, 2},
      {qvx::CreateFailed, -1},
      {qvx::CreateMemoryError, -2},
      {qvx::CreateFileError, -3},
  };
  for (const auto& c : cases) EXPECT_EQ(c.code, c.number);
}

TEST(ResultCodes, EveryCodeHasItsOwnWords) {
  const std::int32_t codes[] = {0,   -1,  -2,  -3,  -4,  -5,  -6,  -7,  101, 102,
                                103, 104, 105, 106, 107, 108, 109, 111, 112, 113};
  // 110 lies in the gap between 109 and 111 and is not in the list above, so its words stand for
  // the answer to an unknown code.
  const std::string unknown = qvx::DescribeResult(110);
  std::set<std::string> seen;
  for (std::int32_t code : codes) {
    const std::string words = qvx::DescribeResult(code);
    // The code is streamed so that a failure names which number fell back to the unknown wording.
    EXPECT_NE(words, unknown) << code;
    seen.insert(words);
  }
  // 105 and 108 share their words: both mean the ZIP code is not in the index.
  EXPECT_EQ(seen.size(), std::size(codes) - 1);
  // 99 is not among the pinned creation codes, so it plays the part that 110 plays above.
  EXPECT_STRNE(qvx::DescribeCreateResult(qvx::CreateFileError), qvx::DescribeCreateResult(99));
}

}  // namespace

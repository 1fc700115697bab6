// The converter's state name directory: the built-in table, any letter case.
#include "boundary/state_name_directory.h"

#include <gtest/gtest.h>

namespace qvx::internal {
namespace {

// Looks up one state in both directions, from name to code and back, in several letter cases, then
// checks the misses. A hit returns 1 and sets the output; a miss returns 0 and leaves it alone.
TEST(StateNameDirectoryTest, LooksUpInAnyCase) {
  StateNameDirectory names;
  for (const char* name : {"NEW YORK", "new york", "New York", "nEW yORK"}) {
    const char* code = nullptr;
    ASSERT_EQ(names.CodeOfName(name, &code), 1) << name;
    EXPECT_STREQ(code, "NY");
  }
  for (const char* code : {"NY", "ny", "Ny"}) {
    const char* name = nullptr;
    ASSERT_EQ(names.NameOfCode(code, &name), 1) << code;
    EXPECT_STREQ(name, "NEW YORK");
  }
}

TEST(StateNameDirectoryTest, MissesAndNullsGiveZeroAndWriteNothing) {
  StateNameDirectory names;
  const char* out = "untouched";
  EXPECT_EQ(names.CodeOfName("NY", &out), 0);
  // Only letter case is forgiven: a trailing space makes it a different name.
  EXPECT_EQ(names.CodeOfName("NEW YORK ", &out), 0);
  EXPECT_EQ(names.NameOfCode("NEW YORK", &out), 0);
  EXPECT_EQ(names.NameOfCode("XX", &out), 0);
  EXPECT_EQ(names.NameOfCode(nullptr, &out), 0);
  EXPECT_EQ(names.CodeOfName(nullptr, &out), 0);
  // One check covers the six calls above, as they share the same output.
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(names.CodeOfName("NEW YORK", nullptr), 0);
  EXPECT_EQ(names.NameOfCode("NY", nullptr), 0);
}

}  // namespace
}  // namespace qvx::internal

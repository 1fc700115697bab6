// The path check made before a converter is built.
#include "boundary/path_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/failure.h"
#include "support/temp_dir.h"
#include "unprivileged.h"

namespace qvx::internal {
namespace {

// Checks which FileCause checkReadablePath throws for each kind of bad path, and that a readable
// file passes. causeOf turns the exception into a value to compare and checks its other fields on
// the way: osError stays -1 and a null path is reported as empty text.
FileCause causeOf(const char* path) {
  try {
    checkReadablePath(path);
  } catch (const FileError& e) {
    EXPECT_EQ(e.osError, -1);
    EXPECT_EQ(e.path, path ? path : "");
    return e.cause;
  }
  // Reached only when nothing was thrown. The failure is recorded here because the Generic
  // returned next could match an expected cause.
  ADD_FAILURE() << "no FileError for " << (path ? path : "(null)");
  return FileCause::Generic;
}

class PathCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    readable_ = folder_.file("readable");
    // The temporary stream closes at the end of the statement, so the byte is on disk before a
    // test starts.
    std::ofstream(readable_) << "x";
  }

  qvx::internal::testing::TempDir folder_{"path-check"};
  // Bound to folder_'s path, so it must stay declared after folder_.
  const std::filesystem::path& dir_ = folder_.path();
  std::string readable_;
};

TEST_F(PathCheckTest, ReadableFilePasses) { EXPECT_NO_THROW(checkReadablePath(readable_.c_str())); }

TEST_F(PathCheckTest, CausesOfRefusal) {
  EXPECT_EQ(causeOf(nullptr), FileCause::FileNotFound);
  EXPECT_EQ(causeOf((dir_ / "missing").c_str()), FileCause::FileNotFound);
  // A path through a file is neither missing nor denied.
  EXPECT_EQ(causeOf((readable_ + "/below").c_str()), FileCause::Generic);
}

TEST_F(PathCheckTest, UnreadableFileIsAccessDenied) {
  ASSERT_EQ(::chmod(readable_.c_str(), 0), 0);
  const int status = qvx::testing::runUnprivileged(
      [&] { return causeOf(readable_.c_str()) == FileCause::AccessDenied ? 0 : 1; });
  if (status < 0) GTEST_SKIP() << "running as root and cannot become an unprivileged user";
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace qvx::internal

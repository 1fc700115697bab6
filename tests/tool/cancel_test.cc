// Ctrl-C during `qvx build`: the tool stops with status 130 and leaves at
// OUTPUT exactly what was there before, and nothing beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "sample_data.h"
#include "tool_runner.h"

namespace qvxtest {
namespace {

constexpr int kInterrupted = 128 + SIGINT;

TEST(Cancel, InterruptDuringTheBuildKeepsTheEarlierIndex) {
  TempDir dir;
  writeFile(dir / "small.csv", kSampleCsv);
  const std::string index = dir / "zips.qvx";
  ASSERT_EQ(runTool({"build", dir / "small.csv", index, "--date", kSampleDate}).status, 0);
  const std::string earlier = readFile(index);
  const std::vector<std::string> files = dir.entries();

  // The signal goes out when the first progress line arrives, with the whole
  // build of the bundled data still ahead. Should a loaded machine let the
  // build finish first, the attempt proves nothing and is repeated.
  int cancelled = 0;
  for (int attempt = 0; attempt < 5 && cancelled == 0; ++attempt) {
    RunningTool build({"build", dataPath("us-zipcodes.csv"), index});
    ASSERT_TRUE(build.waitForLine("Scanning data"));
    build.signal(SIGINT);
    const ToolResult result = build.finish();
    if (result.status == 0) {
      ASSERT_EQ(runTool({"build", dir / "small.csv", index, "--date", kSampleDate}).status, 0);
      continue;
    }
    ++cancelled;
    EXPECT_EQ(result.status, kInterrupted) << result.err;
    EXPECT_NE(result.err.find("interrupted; " + index + " is unchanged"), std::string::npos)
        << result.err;
  }
  ASSERT_EQ(cancelled, 1) << "every build finished before its interrupt arrived";
  EXPECT_EQ(readFile(index), earlier);
  EXPECT_EQ(dir.entries(), files);
  EXPECT_EQ(runTool({"zip", "10001", "--index", index}).out, "NEW YORK, NY\n");
}

TEST(Cancel, InterruptWhileReadingTheInputWritesNothing) {
  TempDir dir;
  const std::string fifo = dir / "input.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunningTool build({"build", fifo, dir / "zips.qvx"});
  // Opening the pipe's writing end returns once the tool opened the reading
  // end, and the tool watches for the signal before it opens its input.
  const int writer = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  build.signal(SIGINT);
  const std::string text = kSampleCsv;
  ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(writer);
  const ToolResult result = build.finish();
  EXPECT_EQ(result.status, kInterrupted) << result.err;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"input.csv"});
}

}  // namespace
}  // namespace qvxtest

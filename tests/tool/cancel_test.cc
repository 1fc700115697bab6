// Ctrl-C (and SIGTERM, SIGHUP, SIGPIPE) during `qvx build`: the tool stops
// with status 128 + the signal and leaves at OUTPUT exactly what was there
// before, and nothing beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
  writeFile(dir.file("small.csv"), kSampleCsv);
  const std::string index = dir.file("zips.qvx");
  ASSERT_EQ(runTool({"build", dir.file("small.csv"), index, "--date", kSampleDate}).status, 0);
  const std::string earlier = readFile(index);
  const std::vector<std::string> files = dir.entries();

  // The signal goes out when the first progress line arrives, with the whole
  // build of the bundled data still ahead. Should a loaded machine let the
  // build finish first, the attempt proves nothing and is repeated. A hang-up
  // and a termination are handled like Ctrl-C.
  for (const int number : {SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE(number);
    int cancelled = 0;
    for (int attempt = 0; attempt < 5 && cancelled == 0; ++attempt) {
      RunningTool build({"build", dataPath("us-zipcodes.csv"), index});
      ASSERT_TRUE(build.waitForLine("Scanning data"));
      build.signal(number);
      const ToolResult result = build.finish();
      if (result.status == 0) {
        ASSERT_EQ(runTool({"build", dir.file("small.csv"), index, "--date", kSampleDate}).status,
                  0);
        continue;
      }
      ++cancelled;
      EXPECT_EQ(result.status, number == SIGINT ? kInterrupted : 128 + number) << result.err;
      EXPECT_NE(result.err.find("interrupted; " + index + " is unchanged"), std::string::npos)
          << result.err;
    }
    ASSERT_EQ(cancelled, 1) << "every build finished before its signal arrived";
  }
  EXPECT_EQ(readFile(index), earlier);
  EXPECT_EQ(dir.entries(), files);
  EXPECT_EQ(runTool({"zip", "10001", "--index", index}).out, "NEW YORK, NY\n");
}

TEST(Cancel, InterruptWhileReadingTheInputWritesNothing) {
  TempDir dir;
  const std::string fifo = dir.file("input.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunningTool build({"build", fifo, dir.file("zips.qvx")});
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

// The reader of the progress goes away after two lines, as with
// `qvx build ... 2>&1 | head -n 2`: the next line raises SIGPIPE, which stops
// the build like Ctrl-C (the tool exits by itself, not killed by the signal);
// nothing is written.
TEST(Cancel, ClosedPipeStopsTheBuildAndWritesNothing) {
  TempDir dir;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string tool = toolPath(), input = dataPath("us-zipcodes.csv"),
                    output = dir.file("zips.qvx");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[0]);
    close(ends[1]);
    execl(tool.c_str(), tool.c_str(), "build", input.c_str(), output.c_str(), nullptr);
    _exit(127);
  }
  close(ends[1]);
  std::string head;
  char c;
  for (int lines = 0; lines < 2 && read(ends[0], &c, 1) == 1;) {
    head += c;
    if (c == '\n') ++lines;
  }
  close(ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_NE(head.find("Scanning data"), std::string::npos) << head;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE);
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
}  // namespace qvxtest

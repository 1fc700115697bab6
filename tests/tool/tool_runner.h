// tool_runner.h: runs the built qvx tool as a separate process, the way a
// user or a script does, and collects its exit status and output.
#ifndef QVX_TESTS_TOOL_TOOL_RUNNER_H
#define QVX_TESTS_TOOL_TOOL_RUNNER_H

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qvxtest {

// The qvx executable under test, the bundled data and the default index.
std::string toolPath();
std::string dataPath(const std::string& name);
std::string defaultIndexPath();

struct ToolResult {
  int status = -1;  // the exit status, or 128 + the signal that ended the process
  std::string out;
  std::string err;
};

// Environment changes for a run: a name mapped to nullopt is removed. Runs
// never inherit QVX_INDEX unless it is given here.
using Environment = std::map<std::string, std::optional<std::string>>;

// Runs program (the tool by default) with args and waits for it.
ToolResult runTool(const std::vector<std::string>& args, const Environment& environment = {});
ToolResult runProgram(const std::string& program, const std::vector<std::string>& args,
                      const Environment& environment = {});

// A started process whose standard error the test reads while it runs.
// Standard output is discarded.
class RunningTool {
 public:
  explicit RunningTool(const std::vector<std::string>& args);
  ~RunningTool();  // kills and reaps the process if the test did not wait
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;

  // Reads standard error until a line holding `text` has been read; false at
  // its end. Everything read is kept for finish().
  bool waitForLine(const std::string& text);
  void signal(int number);
  // Reads the rest of standard error and waits for the process.
  ToolResult finish();

 private:
  pid_t pid_ = -1;
  int errFd_ = -1;
  std::string err_;
};

// Text file helpers.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);

// The tests' temporary folder (support/temp_dir.h).
using qvx::internal::testing::TempDir;

}  // namespace qvxtest

#endif  // QVX_TESTS_TOOL_TOOL_RUNNER_H

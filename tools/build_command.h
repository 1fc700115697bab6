// build_command.h: `qvx build INPUT OUTPUT`, an index file from a ZIP code table.
#ifndef QVX_TOOLS_BUILD_COMMAND_H
#define QVX_TOOLS_BUILD_COMMAND_H

#include <string>

#include "input_validation.h"

namespace qvxtool {

struct BuildOptions {
  std::string input;
  std::string output;
  std::string date;  // YYYY-MM-DD; empty for today
  DuplicatePolicy onDuplicate = DuplicatePolicy::kError;
};

// Reads and checks the input, then builds the index with a progress display
// on standard error; Ctrl-C stops the build and leaves OUTPUT as it was.
// Returns the process's exit status: 0 built, 1 input rejected or build failed,
// 2 a bad argument or a file that cannot be read or written, 128 + signal when
// interrupted.
int runBuild(const BuildOptions& options);

}  // namespace qvxtool

#endif  // QVX_TOOLS_BUILD_COMMAND_H

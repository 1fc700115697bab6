// build_command.h: `qvx build INPUT... OUTPUT`, an index file from ZIP code
// tables.
#ifndef QVX_TOOL_BUILD_BUILD_COMMAND_H
#define QVX_TOOL_BUILD_BUILD_COMMAND_H

#include <cstddef>
#include <string>
#include <vector>

#include "host/build/row_checker.h"
#include "host/input/column_mapping.h"

namespace qvxtool {

struct BuildOptions {
  std::vector<std::string> inputs;  // "-" is standard input
  std::string output;
  std::string date;  // YYYY-MM-DD; empty for the newest modification date of the inputs
  qvxhost::DuplicatePolicy onDuplicate = qvxhost::DuplicatePolicy::kError;
  qvxhost::MappingOptions mapping;
  std::size_t maxErrors = 20;        // detail lines of faults shown
  std::string report;                // --report FILE; empty for none
  bool skipInvalid = false;          // build from the good rows when some are bad
  bool force = false;                // write over an input or a file that is not an index
  bool quiet = false;                // print errors only
  std::vector<std::string> sources;  // --source NAME|DATE|LICENCE|CREDIT
};

// Checks the output, reads and checks every input in one pass, reports the
// faults, then builds the index with a progress display on standard error;
// Ctrl-C stops the build and leaves OUTPUT as it was. Returns the process's
// exit status: 0 built, 1 input rejected or build failed, 2 a bad argument or
// a file that cannot be read or written, 128 + signal when interrupted.
int runBuild(const BuildOptions& options);

}  // namespace qvxtool

#endif  // QVX_TOOL_BUILD_BUILD_COMMAND_H

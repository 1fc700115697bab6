// check_command.h: `qvx check`: the verdict on every row of address lists.
#ifndef QVX_TOOL_CHECK_CHECK_COMMAND_H
#define QVX_TOOL_CHECK_CHECK_COMMAND_H

#include <string>
#include <vector>

#include "query/query_session.h"

namespace qvxtool {

struct CheckOptions {
  std::vector<std::string> inputs;  // files; none (or "-") is standard input
  std::string columns;              // --columns, as for qvx build
  bool noHeader = false;            // --no-header
  bool json = false;                // --json: one JSON object per row
  bool onlyProblems = false;        // --only-problems: leave out ok rows
  bool fix = false;                 // --fix: correct fixable rows in their own columns
};

// Checks every row, writes the rows to standard output and a summary to
// standard error. Returns 0 when every row is ok, 1 when any is not, 2 when
// an input or the index cannot be read or the output cannot be written.
int runCheck(const QueryOptions& queryOptions, const CheckOptions& options);

}  // namespace qvxtool

#endif  // QVX_TOOL_CHECK_CHECK_COMMAND_H

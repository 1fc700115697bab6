// input_pass.h: the one pass of `qvx build` over its input files: each file
// is mapped by itself (a GeoNames file and a CSV with a header may be mixed),
// every row is checked, bad rows go to the report file, and reading stops as
// soon as the input cannot fit an index.
#ifndef QVX_TOOLS_INPUT_PASS_H
#define QVX_TOOLS_INPUT_PASS_H

#include <memory>
#include <string>
#include <vector>

#include "column_mapping.h"
#include "interrupt_flag.h"
#include "report_file.h"
#include "row_checker.h"
#include "table_reader.h"

namespace qvxtool {

// Opens every input before any is read, so that a missing, unreadable or
// folder input is reported at once. Returns an empty vector after printing
// "qvx: cannot read NAME: REASON" for the first that fails.
std::vector<std::unique_ptr<qvxinput::TableReader>> openInputs(
    const std::vector<std::string>& names);

struct InputPassOptions {
  qvxinput::MappingOptions mapping;
  bool quiet = false;  // no line per file
};

// A status of readInputs besides the exit statuses: a signal stopped it.
inline constexpr int kReadInterrupted = -1;

// Reads readers[i] (named names[i]) in turn into checker, writing each bad row
// to report when it is open. Prints a line per file (unless quiet) and the
// reason when reading stops early. Returns 0 when every file was read to its
// end, kReadInterrupted, or the exit status to end with (1 for input that
// cannot make an index, 2 for a read error).
int readInputs(const std::vector<std::unique_ptr<qvxinput::TableReader>>& readers,
               const std::vector<std::string>& names, const InputPassOptions& options,
               RowChecker& checker, ReportFile& report, InterruptFlag& interrupt);

}  // namespace qvxtool

#endif  // QVX_TOOLS_INPUT_PASS_H

// input_pass.h: the one pass of `qvx build` over its input files: each file
// is mapped by itself (a GeoNames file and a CSV with a header may be mixed),
// every row is checked, bad rows go to the report file, and reading stops as
// soon as the input cannot fit an index.
#ifndef QVX_HOST_BUILD_INPUT_PASS_H
#define QVX_HOST_BUILD_INPUT_PASS_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/build/place_log.h"
#include "host/build/report_file.h"
#include "host/build/row_checker.h"
#include "host/input/column_mapping.h"
#include "host/input/table_reader.h"
#include "qvxconv.h"

namespace qvxhost {

// Opens every input before any is read, so that a missing, unreadable or
// folder input is reported at once. Returns an empty vector after writing
// "PROGRAM: cannot read NAME: REASON" to messages for the first that fails.
std::vector<std::unique_ptr<qvxhost::TableReader>> openInputs(const std::vector<std::string>& names,
                                                              const std::string& program,
                                                              std::FILE* messages);

struct InputPassOptions {
  qvxhost::MappingOptions mapping;
  bool quiet = false;  // no line per file
  // Receives the place fields (place_columns.h) of every good row of a table
  // that has such columns; may be null.
  PlaceLog* places = nullptr;
};

// How a pass over the inputs ended.
enum class InputOutcome {
  complete,   // every file was read to its end
  cancelled,  // the cancel flag was raised
  rejected,   // the input cannot make an index (not a table, too many rows)
  readError,  // a file could not be read
};

// Reads readers[i] (named names[i]) in turn into checker, writing each bad row
// to report when it is open. Writes a line per file to messages (unless
// quiet) and the reason when reading stops early. Returns 0 when every file was read to its
// end, or why it stopped early.
InputOutcome readInputs(const std::vector<std::unique_ptr<qvxhost::TableReader>>& readers,
                        const std::vector<std::string>& names, const InputPassOptions& options,
                        RowChecker& checker, ReportFile& report, qvx::CancelFlag& cancel,
                        std::FILE* messages);

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_INPUT_PASS_H

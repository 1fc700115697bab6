// index_build.h: an index file from tables of ZIP codes, the one way every
// front end builds one (`qvx build`, the Python package's build).
//
// The steps, each of which may end the build with its outcome:
//   1. the output and the report are checked before any input is read, so
//      that a long read never ends in "cannot write";
//   2. one pass reads and checks every row (input_pass.h and row_checker.h),
//      or takes the rows a front end feeds in;
//   3. the faults are reported (fault_log.h); with skipInvalid the good rows
//      go on, otherwise nothing is written;
//   4. the library builds the file from the good rows, in the form they were
//      checked (record_source.h);
//   5. when the input gives positions, the geography companion file of the
//      index is written beside it (host/geo/geo_writer.h), tied to the index.
// Messages go to the stream the caller names, each line opened with the
// caller's program name ("qvx: ..."), in the same words for every front end.
#ifndef QVX_HOST_BUILD_INDEX_BUILD_H
#define QVX_HOST_BUILD_INDEX_BUILD_H

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/build/input_pass.h"
#include "host/build/report_file.h"
#include "host/build/row_checker.h"
#include "host/geo/geo_types.h"
#include "host/input/column_mapping.h"
#include "qvxconv.h"

namespace qvxhost {

struct BuildRequest {
  std::string program = "qvx";      // opens every message line
  std::vector<std::string> inputs;  // the inputs' names; "-" is standard input
  std::string output;
  // The data date; none takes the newest modification date of the input
  // files (today for rows fed in).
  std::optional<qvx::DataDate> date;
  bool dateGiven = false;  // the date came from the user (--date)
  DuplicatePolicy onDuplicate = DuplicatePolicy::kError;
  MappingOptions mapping;
  std::size_t maxErrors = 20;  // detail lines of faults shown
  std::string report;          // a file listing every bad row; empty for none
  bool skipInvalid = false;    // build from the good rows when some are bad
  bool force = false;          // write over an input or a file that is not an index
  bool quiet = false;          // errors only
  // The sources of the data, for the companion file written beside the
  // index when the input says where its ZIP codes are (place_columns.h).
  // A source's row count is the number of kept rows whose `source` column
  // names it (any letter case), or every kept row when no row names one.
  std::vector<qvxhost::geo::GeoSource> sources;
};

enum class BuildOutcome {
  built,      // the file is written
  usage,      // a bad argument, or an input or report that cannot be read or written
  output,     // the index file cannot be written there
  rejected,   // the input cannot make an index, or the library refused it
  cancelled,  // the cancel flag was raised; the output is unchanged
};

// Puts rows into the checker, as readInputs does for files; the checker's
// places name request.inputs[file].
using RowFeed = std::function<InputOutcome(RowChecker&, ReportFile&, qvx::CancelFlag&)>;

// A source as a command line gives it: "NAME|YYYY-MM-DD|LICENCE|CREDIT" (the
// credit may hold '|'); nullopt when a part is missing or the date is not a
// day.
std::optional<qvxhost::geo::GeoSource> parseSource(std::string_view text);

// Runs the steps above. feed null reads request.inputs as tables. progress
// receives the library's reports (a refusal among them, which the build also
// reports as a message). messages, cancel and progress are borrowed for the
// call.
BuildOutcome buildIndex(const BuildRequest& request, const RowFeed* feed, std::FILE* messages,
                        qvx::CancelFlag& cancel, qvx::ProgressSink& progress);

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_INDEX_BUILD_H

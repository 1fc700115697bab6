// build_source.h: index builds for Python, through the host layer's one
// build (host/build/index_build.h): the same reading of files, the same row
// checks and fault texts, the same duplicate policy as `qvx build`.
//
// A build keeps the GIL from start to end. An index holds at most 65,535
// records, so a build takes tens of milliseconds; keeping the GIL lets the
// progress callback and the Ctrl-C check run at every poll without changing
// threads, and it keeps a second build of another Python thread from running
// at the same time, which the library does not allow.
#ifndef QVXCONV_PYTHON_BUILD_SOURCE_H
#define QVXCONV_PYTHON_BUILD_SOURCE_H

#include <pybind11/pybind11.h>

#include <string>
#include <tuple>
#include <vector>

namespace qvxpy {

namespace py = pybind11;

// What build() was asked besides its source.
struct BuildSettings {
  std::string output;
  std::tuple<int, int, int> date;  // year, month, day; (0, 0, 0) for the files' date
  std::string onDuplicate;         // "error", "first" or "last"
  bool skipInvalid = false;
  std::string report;  // a file listing every bad row; empty for none
  py::object progress;
};

// A row handed over by Python: zip, city, state, zip_state (may be empty).
using PythonRow = std::tuple<std::string, std::string, std::string, std::string>;

// Builds from the tables in files (CSV, TSV or GeoNames), as `qvx build`
// does; or from rows, named "rows" with their numbers as lines in messages.
// Returns the build's report (the lines `qvx build` prints). progress is
// None or a callable (message: str, fraction: float); an exception it raises
// cancels the build and is raised again here, as is KeyboardInterrupt when
// Ctrl-C arrives. The output file is replaced only when the build succeeds.
// Raises InputError for input that cannot make an index (the message lists
// the faults), IndexWriteError when the output cannot be written, BuildError
// when the library refuses the data, and RuntimeError for a build started
// while another runs on the same thread (from a progress callback).
std::string buildFromFiles(const std::vector<std::string>& files, const BuildSettings& settings);
std::string buildFromRows(const std::vector<PythonRow>& rows, const BuildSettings& settings);

}  // namespace qvxpy

#endif  // QVXCONV_PYTHON_BUILD_SOURCE_H

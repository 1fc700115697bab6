// build_source.h: an index build from rows that Python handed over.
//
// The build keeps the GIL from start to end. An index holds at most 65,535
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

// One record of a build; every text already checked by the caller.
struct BuildRow {
  std::string zip;
  std::string city;
  std::string state;     // the city's state
  std::string zipState;  // the ZIP code's own state
};

// Builds the index of rows at path, stamped with date (year, month, day).
// progress is None or a callable (message: str, fraction: float); an
// exception it raises cancels the build and is raised again here, as is
// KeyboardInterrupt when Ctrl-C arrives during the build. The file at path is
// replaced only when the build succeeds. Raises BuildError or IndexWriteError
// for the library's refusals.
void buildIndex(const std::vector<BuildRow>& rows, const std::string& path,
                std::tuple<int, int, int> date, const py::object& progress);

}  // namespace qvxpy

#endif  // QVXCONV_PYTHON_BUILD_SOURCE_H

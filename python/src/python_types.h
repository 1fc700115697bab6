// python_types.h: the Python classes that the extension hands out or raises,
// defined in the package's Python files (qvxconv/_records.py,
// qvxconv/errors.py) and looked up once when the extension is imported.
#ifndef QVXCONV_PYTHON_PYTHON_TYPES_H
#define QVXCONV_PYTHON_PYTHON_TYPES_H

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "host/check/address_checker.h"

namespace qvxpy {

namespace py = pybind11;

// Imports the package's record and error modules and keeps their classes for
// the life of the process. Called once, from the module's initialisation.
void loadPythonTypes();

// A new qvxconv.Place(zip, city, state) holding zip and copies of the two
// texts. REQUIRES: the GIL is held; the texts are NUL-terminated.
py::object makePlace(py::object zip, const char* city, const char* state);

// A new qvxconv.CheckResult(status, reason, city_expected, state_expected,
// suggestion) of a checker's verdict. REQUIRES: the GIL is held.
py::object makeCheckResult(const qvxhost::CheckResult& result);

// The classes qvxconv.Place, County, DataSource and Matches.
py::handle placeType();
py::handle countyType();
py::handle dataSourceType();
py::handle matchesType();

// Raises the package's exception for a library result code (never ResultOk):
// InvalidArgumentError (a ValueError) for malformed texts, IndexFileError (an
// OSError) when a file cannot be read, IndexFormatError for a damaged index,
// QvxError otherwise. subject names what failed (a path, a text), may be empty.
[[noreturn]] void raiseResult(std::int32_t code, std::string_view subject);

// Raises BuildError, or IndexWriteError (an OSError) when the index file
// cannot be written, for a CreateIndex result other than CreateOk.
[[noreturn]] void raiseCreateResult(std::int32_t code, std::string_view subject);

// Why a build wrote nothing, besides the library's own refusals.
enum class BuildFailure {
  input,   // the input cannot make an index: InputError (a BuildError and a ValueError)
  output,  // the index file cannot be written there: IndexWriteError (an OSError)
};

// Raises the exception of failure, its description the build's report (the
// lines `qvx build` prints), its subject the index file.
[[noreturn]] void raiseBuildFailure(BuildFailure failure, std::string_view report,
                                    std::string_view subject);

// The geographic failures (qvxconv.errors): an index without positions, a
// ZIP code without a known position, a companion file that is refused.
enum class GeoError { noPositions, unknownPosition, file };

// Raises the GeographyError of kind, with description and subject (may be
// empty); its code is 0.
[[noreturn]] void raiseGeography(GeoError kind, const std::string& description,
                                 std::string_view subject);

// Gives place (a new qvxconv.Place) its geography: the tuple (latitude,
// longitude, county, county_fips, other_names) that its properties read.
// REQUIRES: the GIL is held.
void setPlaceGeography(const py::object& place, py::tuple geography);

// Raises ValueError with message.
[[noreturn]] void raiseValueError(const char* message);

}  // namespace qvxpy

#endif  // QVXCONV_PYTHON_PYTHON_TYPES_H

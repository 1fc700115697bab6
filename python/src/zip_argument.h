// zip_argument.h: a ZIP code given to a method as one argument.
#ifndef QVXCONV_PYTHON_ZIP_ARGUMENT_H
#define QVXCONV_PYTHON_ZIP_ARGUMENT_H

#include <pybind11/pybind11.h>

#include <cstdint>

namespace qvxpy {

namespace py = pybind11;

// Raises TypeError for a ZIP code argument of function that is not a str:
// it names the text wanted ("90210"), and for an int the text of that number
// with its leading zeros, which is what a number read from a table most
// often lost. REQUIRES: the GIL is held.
[[noreturn]] void raiseNotZipText(PyObject* value, const char* function);

// The number of a ZIP code text read as every lookup reads it. Raises
// TypeError (raiseNotZipText) for a non-str, ValueError for a text holding a
// NUL, InvalidArgumentError for a text that is no ZIP code.
std::uint32_t zipArgument(const py::handle& value, const char* function);

}  // namespace qvxpy

#endif  // QVXCONV_PYTHON_ZIP_ARGUMENT_H

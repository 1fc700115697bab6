/*
 * Reads one ZIP code argument from Python: zipArgument checks the type, takes the UTF-8 text,
 * refuses a NUL and lets qvxhost::zipNumberOf read the rest, throwing at the first step that
 * fails.
 */
#include "zip_argument.h"

#include <string>
#include <string_view>

#include "host/text/place_texts.h"
#include "python_types.h"
#include "qvxconv.h"

namespace qvxpy {

void raiseNotZipText(PyObject* value, const char* function) {
  // bool is a subclass of int in Python; True is kept out here and gets the general message.
  if (PyLong_Check(value) && !PyBool_Check(value)) {
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
    if (overflow == 0 && number >= 0 && number <= 99999) {
      // Adding 100000 and dropping the first digit pads to five: 501 gives "100501", then "00501".
      const std::string padded = std::to_string(100000 + number).substr(1);
      PyErr_Format(PyExc_TypeError,
                   "%s() wants a ZIP code text such as \"90210\", not int: "
                   "write \"%s\" (a ZIP code keeps its leading zeros)",
                   function, padded.c_str());
      throw py::error_already_set();
    }
  }
  PyErr_Format(PyExc_TypeError, "%s() wants a ZIP code text such as \"90210\", not %.100s",
               function, Py_TYPE(value)->tp_name);
  throw py::error_already_set();
}

std::uint32_t zipArgument(const py::handle& value, const char* function) {
  if (!PyUnicode_Check(value.ptr())) raiseNotZipText(value.ptr(), function);
  Py_ssize_t size = 0;
  // The bytes belong to the str, so text is valid only while value lives.
  const char* data = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (data == nullptr) throw py::error_already_set();
  const std::string_view text(data, static_cast<std::size_t>(size));
  if (text.find('\0') != std::string_view::npos) raiseValueError("a text holds a NUL character");
  const std::optional<std::uint32_t> number = qvxhost::zipNumberOf(text);
  if (!number) raiseResult(qvx::ResultInvalidZip, text);
  return *number;
}

}  // namespace qvxpy

#include "python_types.h"

#include <cstring>
#include <string>

#include "qvxconv.h"

namespace qvxpy {
namespace {

// Strong references that live until the process ends: the interpreter may
// already be gone when static destructors run, so they are never released.
struct PythonTypes {
  PyObject* place = nullptr;
  PyObject* qvxError = nullptr;
  PyObject* invalidArgument = nullptr;
  PyObject* indexFile = nullptr;
  PyObject* indexFormat = nullptr;
  PyObject* build = nullptr;
  PyObject* indexWrite = nullptr;
};

PythonTypes types;

PyObject* attributeOf(const py::module_& module, const char* name) {
  return py::object(module.attr(name)).release().ptr();
}

// The exception class for a ResultCode.
PyObject* classOfResult(std::int32_t code) {
  switch (code) {
    case qvx::ResultInvalidState:
    case qvx::ResultInvalidCity:
    case qvx::ResultInvalidZip:
      return types.invalidArgument;
    case qvx::ResultFileError:
      return types.indexFile;
    case qvx::ResultFormatError:
    case qvx::ResultHeaderTruncated:
    case qvx::ResultBadMagic:
    case qvx::ResultNewerVersion:
      return types.indexFormat;
    default:
      return types.qvxError;
  }
}

[[noreturn]] void raise(PyObject* type, std::int32_t code, const char* description,
                        std::string_view subject) {
  py::object subjectText = py::none();
  if (!subject.empty()) {
    // Bytes that are not UTF-8 (a path, a text from the caller) are kept as escapes.
    subjectText = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(subject.data(), static_cast<Py_ssize_t>(subject.size()), "replace"));
    if (!subjectText) throw py::error_already_set();
  }
  py::object error = py::reinterpret_borrow<py::object>(type)(code, description, subjectText);
  PyErr_SetObject(type, error.ptr());
  throw py::error_already_set();
}

}  // namespace

void loadPythonTypes() {
  const py::module_ records = py::module_::import("qvxconv._records");
  const py::module_ errors = py::module_::import("qvxconv.errors");
  types.place = attributeOf(records, "Place");
  types.qvxError = attributeOf(errors, "QvxError");
  types.invalidArgument = attributeOf(errors, "InvalidArgumentError");
  types.indexFile = attributeOf(errors, "IndexFileError");
  types.indexFormat = attributeOf(errors, "IndexFormatError");
  types.build = attributeOf(errors, "BuildError");
  types.indexWrite = attributeOf(errors, "IndexWriteError");
}

py::handle placeType() { return types.place; }

py::object makePlace(const char* zip, const char* city, const char* state) {
  // Place is a named tuple; filling a tuple of its type directly skips the
  // Python-level constructor, which costs more than the lookup itself.
  auto* type = reinterpret_cast<PyTypeObject*>(types.place);
  py::object place = py::reinterpret_steal<py::object>(type->tp_alloc(type, 3));
  if (!place) throw py::error_already_set();
  const char* texts[3] = {zip, city, state};
  for (Py_ssize_t i = 0; i < 3; ++i) {
    PyObject* text =
        PyUnicode_DecodeUTF8(texts[i], static_cast<Py_ssize_t>(std::strlen(texts[i])), "replace");
    if (text == nullptr) throw py::error_already_set();
    PyTuple_SET_ITEM(place.ptr(), i, text);
  }
  return place;
}

void raiseResult(std::int32_t code, std::string_view subject) {
  raise(classOfResult(code), code, qvx::DescribeResult(code), subject);
}

void raiseCreateResult(std::int32_t code, std::string_view subject) {
  raise(code == qvx::CreateFileError ? types.indexWrite : types.build, code,
        qvx::DescribeCreateResult(code), subject);
}

void raiseValueError(const char* message) {
  PyErr_SetString(PyExc_ValueError, message);
  throw py::error_already_set();
}

}  // namespace qvxpy

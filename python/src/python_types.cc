/*
 * Looks up the package's Python classes once, keeps them in one process-wide struct, and builds
 * records and raises exceptions from them. loadPythonTypes() has to run first, since the other
 * functions use the struct's pointers as they are. The record makers turn C++ texts into str
 * objects and move them into a freshly allocated tuple. The exception functions choose a class and
 * a code and mostly end in raise(), which sets the Python error and throws py::error_already_set.
 * The shared struct also caches objects made on demand, so its use relies on the GIL.
 */
#include "python_types.h"

#include <array>
#include <cstring>
#include <string>

#include "qvxconv.h"

namespace qvxpy {
namespace {

// Strong references that live until the process ends: the interpreter may
// already be gone when static destructors run, so they are never released.
struct PythonTypes {
  PyObject* place = nullptr;
  PyObject* checkResult = nullptr;
  PyObject* county = nullptr;
  PyObject* dataSource = nullptr;
  PyObject* matches = nullptr;
  PyObject* verdictNames[3] = {nullptr, nullptr, nullptr};  // by Verdict
  // Shared by textOf for empty texts, so an empty field costs a reference count and no new str.
  PyObject* emptyText = nullptr;
  // CheckResult("ok", "", "", "", ""), made at its first use.
  PyObject* okResult = nullptr;
  // The str of each two-capital state code met so far, by its letters.
  PyObject* stateCodes[26][26] = {};
  PyObject* qvxError = nullptr;
  PyObject* invalidArgument = nullptr;
  PyObject* indexFile = nullptr;
  PyObject* indexFormat = nullptr;
  PyObject* build = nullptr;
  PyObject* indexWrite = nullptr;
  PyObject* input = nullptr;
  PyObject* noPositions = nullptr;
  PyObject* unknownPosition = nullptr;
  PyObject* geographyFile = nullptr;
  PyObject* geoAttribute = nullptr;  // "_geo"
};

PythonTypes types;

// Returns a strong reference that the caller owns: release() gives up the py::object without
// lowering the count. A missing name throws py::error_already_set.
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
    // Codes not listed above still get an exception, of the general class.
    default:
      return types.qvxError;
  }
}

// Calls the class with (code, description, subject), an empty subject becoming None. description
// must be valid UTF-8, as pybind11 decodes it strictly; only subject is decoded leniently.
[[noreturn]] void raise(PyObject* type, std::int32_t code, const char* description,
                        std::string_view subject) {
  py::object subjectText = py::none();
  if (!subject.empty()) {
    // Bytes that are not UTF-8 (a path, a text from the caller) are kept as escapes.
    subjectText = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(subject.data(), static_cast<Py_ssize_t>(subject.size()), "replace"));
    // Faulty bytes do not lead here, because "replace" puts U+FFFD in their place; null means
    // another failure, such as no memory.
    if (!subjectText) throw py::error_already_set();
  }
  py::object error = py::reinterpret_borrow<py::object>(type)(code, description, subjectText);
  // The error must be set before the throw, since py::error_already_set takes over the current
  // Python error when it is constructed.
  PyErr_SetObject(type, error.ptr());
  throw py::error_already_set();
}

}  // namespace

void loadPythonTypes() {
  const py::module_ records = py::module_::import("qvxconv._records");
  const py::module_ errors = py::module_::import("qvxconv.errors");
  types.place = attributeOf(records, "Place");
  types.checkResult = attributeOf(records, "CheckResult");
  types.county = attributeOf(records, "County");
  types.dataSource = attributeOf(records, "DataSource");
  types.matches = attributeOf(records, "Matches");
  // The enum's values index the three-element array, here and in makeCheckResult, so a new verdict
  // needs a larger array and an entry in this list.
  for (const qvxhost::Verdict verdict :
       {qvxhost::Verdict::kOk, qvxhost::Verdict::kFixable, qvxhost::Verdict::kInvalid})
    types.verdictNames[static_cast<int>(verdict)] =
        PyUnicode_InternFromString(qvxhost::verdictName(verdict));
  types.emptyText = PyUnicode_InternFromString("");
  types.qvxError = attributeOf(errors, "QvxError");
  types.invalidArgument = attributeOf(errors, "InvalidArgumentError");
  types.indexFile = attributeOf(errors, "IndexFileError");
  types.indexFormat = attributeOf(errors, "IndexFormatError");
  types.build = attributeOf(errors, "BuildError");
  types.indexWrite = attributeOf(errors, "IndexWriteError");
  types.input = attributeOf(errors, "InputError");
  types.noPositions = attributeOf(errors, "NoPositionsError");
  types.unknownPosition = attributeOf(errors, "UnknownPositionError");
  types.geographyFile = attributeOf(errors, "GeographyFileError");
  // Made once so that setPlaceGeography need not build the name for each place.
  types.geoAttribute = PyUnicode_InternFromString("_geo");
}

// These four return borrowed handles, null until loadPythonTypes() has run and valid from then on
// because the references are kept.
py::handle placeType() { return types.place; }
py::handle countyType() { return types.county; }
py::handle dataSourceType() { return types.dataSource; }
py::handle matchesType() { return types.matches; }

namespace {

// A new str of text (UTF-8, faulty bytes replaced); the shared empty str for "".
py::object textOf(std::string_view text) {
  if (text.empty()) return py::reinterpret_borrow<py::object>(types.emptyText);
  PyObject* object =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (object == nullptr) throw py::error_already_set();
  // The decoder returned a new reference, so it is stolen; borrowing would add a second one and
  // leak the str.
  return py::reinterpret_steal<py::object>(object);
}

// A new record of a named-tuple class holding items. Filling a tuple of the
// class directly skips the Python-level constructor, which costs more than a
// lookup.
template <std::size_t N>
py::object makeRecord(PyObject* recordType, std::array<py::object, N>& items) {
  auto* type = reinterpret_cast<PyTypeObject*>(recordType);
  // N must equal the number of fields of the class, because the constructor that would count them
  // is skipped.
  PyObject* record = type->tp_alloc(type, static_cast<Py_ssize_t>(N));
  if (record == nullptr) throw py::error_already_set();
  // PyTuple_SET_ITEM takes over a reference and release() gives one up, so the counts balance and
  // items is left empty.
  for (std::size_t i = 0; i < N; ++i)
    PyTuple_SET_ITEM(record, static_cast<Py_ssize_t>(i), items[i].release().ptr());
  return py::reinterpret_steal<py::object>(record);
}

// The str of a state code; one shared str per two-capital code.
py::object stateTextOf(const char* state) {
  const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  // Only two letters A to Z fit the 26 by 26 cache: "CA" belongs at [2][0], while "" or "ca" goes
  // to textOf. The tests run left to right, so a short text stops them before anything past its
  // NUL is read.
  if (!capital(state[0]) || !capital(state[1]) || state[2] != '\0') return textOf(state);
  PyObject*& shared = types.stateCodes[state[0] - 'A'][state[1] - 'A'];
  // The table keeps this reference for good. If textOf throws, the entry stays null and the next
  // call tries again.
  if (shared == nullptr) shared = textOf(state).release().ptr();
  return py::reinterpret_borrow<py::object>(shared);
}

}  // namespace

py::object makePlace(py::object zip, const char* city, const char* state) {
  // makeRecord fills by position, so this order has to be the field order of the class.
  std::array<py::object, 3> items = {std::move(zip), textOf(city), stateTextOf(state)};
  return makeRecord(types.place, items);
}

py::object makeCheckResult(const qvxhost::CheckResult& result) {
  // Most rows are right: they share one record, as a tuple may.
  const bool plainOk = result.verdict == qvxhost::Verdict::kOk && result.reason.empty() &&
                       result.zipExpected.empty() && result.cityExpected.empty() &&
                       result.stateExpected.empty() && result.suggestion.empty();
  if (plainOk && types.okResult != nullptr)
    return py::reinterpret_borrow<py::object>(types.okResult);
  // Six items by position: verdict name, reason, expected ZIP code, city and state, then
  // suggestion. An ok verdict with any text set also comes here and is not cached.
  std::array<py::object, 6> items = {
      py::reinterpret_borrow<py::object>(types.verdictNames[static_cast<int>(result.verdict)]),
      textOf(result.reason),
      textOf(result.zipExpected),
      textOf(result.cityExpected),
      textOf(result.stateExpected),
      textOf(result.suggestion)};
  py::object record = makeRecord(types.checkResult, items);
  // Copying the handle adds a reference for the cache, so record still owns the one returned to
  // the caller.
  if (plainOk) types.okResult = py::object(record).release().ptr();
  return record;
}

void raiseResult(std::int32_t code, std::string_view subject) {
  raise(classOfResult(code), code, qvx::DescribeResult(code), subject);
}

void raiseCreateResult(std::int32_t code, std::string_view subject) {
  // Creation codes are described by their own function, so they must not be passed to raiseResult,
  // which reads a code as a lookup result.
  raise(code == qvx::CreateFileError ? types.indexWrite : types.build, code,
        qvx::DescribeCreateResult(code), subject);
}

void raiseGeography(GeoError kind, const std::string& description, std::string_view subject) {
  PyObject* type = kind == GeoError::noPositions       ? types.noPositions
                   : kind == GeoError::unknownPosition ? types.unknownPosition
                                                       : types.geographyFile;
  raise(type, 0, description.c_str(), subject);
}

void setPlaceGeography(const py::object& place, py::tuple geography) {
  // Sets the attribute by the generic path, past any __setattr__ the class defines; the class must
  // still have room for it, in a __dict__ or a slot.
  if (PyObject_GenericSetAttr(place.ptr(), types.geoAttribute, geography.ptr()) != 0)
    throw py::error_already_set();
}

void raiseValueError(const char* message) {
  PyErr_SetString(PyExc_ValueError, message);
  throw py::error_already_set();
}

void raiseBuildFailure(BuildFailure failure, std::string_view report, std::string_view subject) {
  // The report's lines, without the newline after the last.
  while (!report.empty() && report.back() == '\n') report.remove_suffix(1);
  const bool output = failure == BuildFailure::output;
  // The failure carries no library code, so one is chosen here by its kind. The report is copied
  // because a string_view need not end in a NUL; the copy lives until raise() throws.
  raise(output ? types.indexWrite : types.input, output ? qvx::CreateFileError : qvx::CreateFailed,
        std::string(report).c_str(), subject);
}

}  // namespace qvxpy

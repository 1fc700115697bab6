// The address checks of an Index: rows copied out of Python objects, checked
// without the GIL, and handed back as qvxconv.CheckResult records or, for
// whole columns, as columns.
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/check/list_checker.h"
#include "host/check/verdict_columns.h"
#include "index.h"
#include "python_types.h"

namespace qvxpy {
namespace {

// The text of one cell: a str as it is, None and NaN as "", an integral
// float as its integer (a ZIP code column that a data frame read as
// numbers), anything else as its str().
std::string cellText(PyObject* cell) {
  if (PyUnicode_Check(cell)) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(cell, &size);
    if (text == nullptr) throw py::error_already_set();
    return std::string(text, static_cast<std::size_t>(size));
  }
  if (cell == Py_None) return {};
  if (PyFloat_Check(cell)) {
    const double value = PyFloat_AS_DOUBLE(cell);
    if (std::isnan(value)) return {};
    if (value == std::floor(value) && std::fabs(value) < 1e15)
      return std::to_string(static_cast<long long>(value));
  }
  return py::str(cell).cast<std::string>();
}

std::vector<std::string> textsOf(const py::sequence& cells) {
  std::vector<std::string> texts;
  texts.reserve(cells.size());
  for (const py::handle cell : cells) texts.push_back(cellText(cell.ptr()));
  return texts;
}

const char* const kFieldNames[3] = {"zip", "city", "state"};

// The three texts of a row: a tuple or list (zip, city, state, ...) or a
// mapping with the keys "zip", "city" and "state".
void appendRow(PyObject* row, std::vector<std::string> (&columns)[3]) {
  if ((PyTuple_Check(row) || PyList_Check(row)) && PySequence_Fast_GET_SIZE(row) >= 3) {
    for (int i = 0; i < 3; ++i) columns[i].push_back(cellText(PySequence_Fast_GET_ITEM(row, i)));
    return;
  }
  if (PyMapping_Check(row) && !PyUnicode_Check(row) && !PySequence_Check(row)) {
    for (int i = 0; i < 3; ++i) {
      py::object cell =
          py::reinterpret_steal<py::object>(PyMapping_GetItemString(row, kFieldNames[i]));
      if (!cell) throw py::error_already_set();
      columns[i].push_back(cellText(cell.ptr()));
    }
    return;
  }
  PyErr_Format(PyExc_TypeError,
               "a row is a (zip, city, state) tuple or a mapping with those keys, not %.100s",
               Py_TYPE(row)->tp_name);
  throw py::error_already_set();
}

// Six object columns of the results, in the order of verdictValues. A text
// that many rows share (most are empty, "ok" or one reason) is made once.
py::tuple verdictColumns(const std::vector<qvxhost::CheckResult>& results) {
  const py::object empty = py::module_::import("numpy").attr("empty");
  py::tuple columns(qvxhost::kVerdictColumns);
  for (std::size_t field = 0; field < qvxhost::kVerdictColumns; ++field) {
    py::array column = empty(results.size(), py::arg("dtype") = "object");
    auto** cells = static_cast<PyObject**>(column.mutable_data());
    std::unordered_map<std::string_view, py::object> made;
    for (std::size_t i = 0; i < results.size(); ++i) {
      const std::string_view text = qvxhost::verdictValues(results[i])[field];
      py::object& str = made[text];
      if (!str) str = py::str(text.data(), text.size());
      // numpy.empty filled the column with None: one reference is given back.
      PyObject* old = cells[i];
      cells[i] = str.inc_ref().ptr();
      Py_XDECREF(old);
    }
    columns[field] = std::move(column);
  }
  return columns;
}

}  // namespace

py::list Index::checkRows(const py::list& rows, qvxhost::LetterCaseTally& cases) {
  std::vector<std::string> columns[3];
  for (auto& column : columns) column.reserve(rows.size());
  // Items are read one by one: the list may be changed by the caller's code
  // that cellText runs (str() of an object), so no pointer into it is kept.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    py::object row = rows[i];
    appendRow(row.ptr(), columns);
  }
  const std::vector<qvxhost::CheckResult> results =
      checkTexts(columns[0], columns[1], columns[2], cases);
  py::list records(results.size());
  for (std::size_t i = 0; i < results.size(); ++i) records[i] = makeCheckResult(results[i]);
  return records;
}

py::tuple Index::checkColumns(const py::sequence& zips, const py::sequence& cities,
                              const py::sequence& states) {
  const std::vector<std::string> zipTexts = textsOf(zips);
  const std::vector<std::string> cityTexts = textsOf(cities);
  const std::vector<std::string> stateTexts = textsOf(states);
  if (cityTexts.size() != zipTexts.size() || stateTexts.size() != zipTexts.size())
    raiseValueError("the zip, city and state columns differ in length");
  qvxhost::LetterCaseTally cases;  // the columns are the whole list
  return verdictColumns(checkTexts(zipTexts, cityTexts, stateTexts, cases));
}

std::vector<qvxhost::CheckResult> Index::checkTexts(const std::vector<std::string>& zipTexts,
                                                    const std::vector<std::string>& cityTexts,
                                                    const std::vector<std::string>& stateTexts,
                                                    qvxhost::LetterCaseTally& cases) {
  std::vector<qvxhost::CheckResult> results(zipTexts.size());
  withoutGil([&](qvxhost::AddressChecker& checker) {
    // The rows go on the list that cases counted: a corrected city takes the
    // case of the list so far, as in one run of qvx check over it.
    qvxhost::ListChecker list(checker, cases);
    for (std::size_t i = 0; i < results.size(); ++i)
      results[i] = list.check(zipTexts[i], cityTexts[i], stateTexts[i]);
    cases = list.cityCases();
  });
  return results;
}

py::list Index::suggestCities(const std::string& city, const std::string& state) {
  std::vector<std::string> places;
  withoutGil(
      [&](qvxhost::AddressChecker& checker) { places = checker.suggestCities(city, state); });
  py::list list(places.size());
  for (std::size_t i = 0; i < places.size(); ++i) list[i] = py::str(places[i]);
  return list;
}

}  // namespace qvxpy

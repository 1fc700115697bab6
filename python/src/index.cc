/*
 * Answers Python's questions about one index file through the library's converter. The queries
 * take the index's mutex, get the converter, which raises once the index is closed, and ask it.
 * List answers pass from a cursor through listOf, and zips and statesOf go on to matches for
 * suggestions, while lookup joins a city, a state and the ZIP code's geography into one place.
 * Not-found results become None or an empty list; other failures raise. The checker is made at its
 * first use, and close drops everything under the same mutex.
 */
#include "index.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/ascii.h"
#include "gil_lock.h"
#include "host/text/place_texts.h"
#include "python_types.h"

namespace qvxpy {
namespace {

// The library reads C strings: a text with a NUL inside would be read short.
const char* textOf(const std::string& text) {
  if (text.find('\0') != std::string::npos) raiseValueError("a text holds a NUL character");
  // The pointer borrows text's buffer, so text must outlive the library call that reads it.
  return text.c_str();
}

// A result that means "nothing found" rather than an error.
bool isNotFound(std::int32_t result) {
  switch (result) {
    case qvx::ResultCitiesOfStateNotFound:
    case qvx::ResultCityOfZipNotFound:
    case qvx::ResultZipsOfStateNotFound:
    case qvx::ResultZipsOfCityNotFound:
    case qvx::ResultStateOfZipNotFound:
    case qvx::ResultStatesOfCityNotFound:
      return true;
    default:
      return false;
  }
}

// Decodes a library text as UTF-8 into a new str. With "replace", malformed bytes become U+FFFD
// instead of raising, so null here means another failure, such as lack of memory.
py::str strOf(const char* text) {
  PyObject* object =
      PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)), "replace");
  if (object == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(object);
}

}  // namespace

Index::Index(std::string path) : path_(std::move(path)) {
  qvx::Converter* opened = nullptr;
  const std::int32_t result = OpenQVXConverter(textOf(path_), &opened);
  if (result != qvx::ResultOk) raiseResult(result, path_);
  converter_.reset(opened);
}

void Index::raiseClosed() { raiseValueError("operation on a closed index"); }

qvx::Converter& Index::converter() {
  if (!converter_) raiseClosed();
  return *converter_;
}

bool Index::closed() {
  GilFriendlyLock held(mutex_);
  return !converter_;
}

// The GIL is held again once the lock is taken, which clearing placeGeographies_ needs: it drops
// references to Python objects. A second call only resets what is already empty.
void Index::close() {
  GilFriendlyLock held(mutex_);
  checker_.reset();  // borrows the companion file and the converter
  placeGeographies_.clear();
  geography_.reset();
  zipTable_.reset();
  converter_.reset();
}

// matches and withoutGil call this with the GIL released, so nothing in here may touch Python
// objects.
qvxhost::AddressChecker& Index::checker() {
  // As qvx check: a usable companion file names places' former names.
  if (!checker_) {
    const Geography& geography = *geographyLocked();
    checker_ = std::make_unique<qvxhost::AddressChecker>(
        *converter_, geography.ok() ? &geography.file() : nullptr);
  }
  return *checker_;
}

py::object Index::dataDate() {
  GilFriendlyLock held(mutex_);
  const qvx::DataDate* date = converter().GetDataDate();
  // The import runs at the first call only. release() gives up ownership, so the reference to the
  // date class is not dropped by a destructor at process exit, when the interpreter may be gone.
  static py::handle dateType = py::object(py::module_::import("datetime").attr("date")).release();
  return dateType(date->year, date->month, date->day);
}

py::object Index::lookup(const py::str& zip) {
  // The str's own UTF-8 form: no copy for the usual ASCII text.
  Py_ssize_t size = 0;
  // The buffer belongs to the str and stays valid while zip does. Null means a str without a UTF-8
  // form, such as one with a lone surrogate, or no memory; the Python error is then already set.
  const char* text = PyUnicode_AsUTF8AndSize(zip.ptr(), &size);
  if (text == nullptr) throw py::error_already_set();
  const std::string_view subject(text, static_cast<std::size_t>(size));
  if (subject.find('\0') != std::string_view::npos) raiseValueError("a text holds a NUL character");
  GilFriendlyLock held(mutex_);
  qvx::Converter& conv = converter();
  const char* found = nullptr;
  std::int32_t result = conv.CityOfZipCode(text, &found);
  if (isNotFound(result)) return py::none();
  if (result != qvx::ResultOk) raiseResult(result, subject);
  // The next successful CityOfZipCode or StateOfZipCode overwrites the text.
  const std::string city = found;
  result = conv.StateOfZipCode(text, &found);
  if (isNotFound(result)) return py::none();
  if (result != qvx::ResultOk) raiseResult(result, subject);
  // A text of five digits is its ZIP code already: the caller's str serves.
  const bool fiveDigits =
      size == 5 && std::all_of(subject.begin(), subject.end(), qvx::internal::isDigit);
  // The place is named by its five digits whatever form was asked: "501" gives "00501". The same
  // digits give the number its geography is looked up by.
  const std::string canonical = fiveDigits ? std::string(subject) : qvxhost::canonicalZip(subject);
  py::object zipText =
      fiveDigits ? py::reinterpret_borrow<py::object>(zip) : py::object(py::str(canonical));
  // found still points into the converter, so the place must be built before the lock is let go.
  py::object place = makePlace(std::move(zipText), city.c_str(), found);
  const std::optional<std::uint32_t> number = qvxhost::zipNumberOf(canonical);
  if (number) {
    py::object geography = placeGeography(*number);
    if (!geography.is_none())
      setPlaceGeography(place, py::reinterpret_steal<py::tuple>(geography.release()));
  }
  return place;
}

py::object Index::matches(py::list items, std::int32_t result, const std::string& city,
                          const std::string& state) {
  // Only ResultOk or a not-found result gets here, because listOf ran first and raised for the
  // others. After ResultOk the suggestions stay empty.
  py::list suggestions;
  if (isNotFound(result)) {
    // As the tool's city and states-of answers: the places the name most
    // likely meant, from the same checker. REQUIRES: the lock is held.
    std::vector<std::string> meant;
    {
      // Other Python threads may run during the search, but the mutex stays held because the
      // checker uses the converter. The block ends before the loop below, which needs the GIL to
      // make strs.
      py::gil_scoped_release noGil;
      meant = checker().suggestCities(city, state);
    }
    for (const std::string& place : meant) suggestions.append(strOf(place.c_str()));
  }
  return matchesType()(std::move(items), std::move(suggestions));
}

// Copies a cursor's texts into a sorted Python list. The caller holds the lock until this returns,
// since the converter's next call overwrites the cursor. The cursor is read only after ResultOk;
// subject serves only the error.
py::list Index::listOf(std::int32_t result, qvx::ResultCursor* cursor, std::string_view subject) {
  if (isNotFound(result)) return py::list();
  if (result != qvx::ResultOk) raiseResult(result, subject);
  // Items come in the index's stored order; the caller gets them sorted.
  std::vector<std::string> items;
  items.reserve(cursor->Count());
  cursor->MoveFirst();
  for (const char* text = nullptr; cursor->Next(&text);) items.emplace_back(text);
  std::sort(items.begin(), items.end());
  py::list list(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) list[i] = strOf(items[i].c_str());
  return list;
}

py::object Index::zips(const std::string& city, const std::string& state) {
  GilFriendlyLock held(mutex_);
  qvx::ResultCursor* cursor = nullptr;
  const std::int32_t result = converter().ZipCodesOfCity(textOf(city), textOf(state), &cursor);
  // An error names the text at fault: the state for ResultInvalidState, otherwise the city.
  return matches(listOf(result, cursor, result == qvx::ResultInvalidState ? state : city), result,
                 city, state);
}

py::list Index::zipsOfState(const std::string& state) {
  GilFriendlyLock held(mutex_);
  qvx::ResultCursor* cursor = nullptr;
  const std::int32_t result = converter().ZipCodesOfState(textOf(state), &cursor);
  return listOf(result, cursor, state);
}

py::list Index::cities(const std::string& state) {
  GilFriendlyLock held(mutex_);
  qvx::ResultCursor* cursor = nullptr;
  const std::int32_t result = converter().CitiesOfState(textOf(state), &cursor);
  return listOf(result, cursor, state);
}

py::object Index::statesOf(const std::string& city) {
  GilFriendlyLock held(mutex_);
  qvx::ResultCursor* cursor = nullptr;
  const std::int32_t result = converter().StatesOfCity(textOf(city), &cursor);
  return matches(listOf(result, cursor, city), result, city, "");
}

py::list Index::states() {
  GilFriendlyLock held(mutex_);
  qvx::ResultCursor* cursor = nullptr;
  const std::int32_t result = converter().AllStates(&cursor);
  return listOf(result, cursor, {});
}

py::object Index::stateName(const std::string& code) {
  // Checked before the lock is taken, so a malformed code raises ValueError without waiting for a
  // running batch.
  if (!qvx::internal::isTwoLetters(code)) raiseValueError("a state code is two letters");
  GilFriendlyLock held(mutex_);
  const char* name = nullptr;
  // A result of 0 means an unknown code. The name is copied into a str below while the lock is
  // still held.
  if (converter().GetStateNames()->NameOfCode(textOf(code), &name) == 0) return py::none();
  return strOf(name);
}

py::object Index::stateCode(const std::string& name) {
  if (name.empty()) raiseValueError("a state name is not empty");
  GilFriendlyLock held(mutex_);
  const char* code = nullptr;
  if (converter().GetStateNames()->CodeOfName(textOf(name), &code) == 0) return py::none();
  return strOf(code);
}

}  // namespace qvxpy

// module.cc: the extension module qvxconv._core. It only declares what Python
// sees; the work is in index.cc and build_source.cc. The package's
// __init__.py presents these names with the rest of the API.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <exception>
#include <new>

#include "build_source.h"
#include "host/check/verdict_columns.h"
#include "index.h"
#include "python_types.h"
#include "zip_argument.h"

namespace py = pybind11;
using qvxpy::Index;

namespace {

// Gathers the arguments that _build_files and _build_rows share, so that both hand the builder the
// same settings. Copying progress takes a Python reference, so the GIL must be held here.
qvxpy::BuildSettings buildSettings(const std::string& path, std::tuple<int, int, int> date,
                                   const std::string& onDuplicate, bool skipInvalid,
                                   const std::string& report, const py::object& progress) {
  // The values are matched by position: path, onDuplicate and report are all strings, so swapping
  // two of them would still compile.
  return {path, date, onDuplicate, skipInvalid, report, progress};
}

// Index.lookup(zip), called as a plain CPython method (METH_FASTCALL) rather
// than through pybind11's dispatcher: one lookup costs little more than the
// library's own work, and the dispatcher's argument matching (a function
// record, a vector of arguments, a keyword check) cost about as much again.
// It takes the same arguments as a pybind11 method would: one str, given by
// position or as zip=.
PyObject* lookupFast(PyObject* self, PyObject* const* args, Py_ssize_t count, PyObject* names) {
  PyObject* zip = nullptr;
  // CPython passes null for names when the call has no keywords, and PyTuple_GET_SIZE must not be
  // given null.
  const Py_ssize_t keywords = names == nullptr ? 0 : PyTuple_GET_SIZE(names);
  // Masks off the flag bit that a vectorcall count may carry, leaving the number of positional
  // arguments.
  const Py_ssize_t positional = PyVectorcall_NARGS(count);
  // In this calling convention keyword values follow the positional ones in args, and names holds
  // only their names. So lookup("90210") has one positional and no keyword, and
  // lookup(zip="90210") has none and one; in both the text is args[0]. A call such as
  // lookup("90210", zip="90210") counts one of each and falls through to the TypeError.
  if (positional == 1 && keywords == 0) {
    zip = args[0];
  } else if (positional == 0 && keywords == 1 &&
             PyUnicode_CompareWithASCIIString(PyTuple_GET_ITEM(names, 0), "zip") == 0) {
    zip = args[0];
  } else {
    // Outside the try block the error is set by hand: a CPython method reports failure by setting
    // an exception and returning null.
    PyErr_SetString(PyExc_TypeError, "lookup() takes one argument, zip");
    return nullptr;
  }
  // CPython calls this function from C code, through which a C++ exception must not pass.
  // pybind11's dispatcher would translate exceptions, but this method bypasses it, so the handlers
  // below do that work.
  try {
    // reinterpret_borrow further down checks no type, so anything that is not a str has to be
    // turned away here. Subclasses of str pass.
    if (!PyUnicode_Check(zip)) qvxpy::raiseNotZipText(zip, "lookup");
    // The method descriptor admits only instances of Index (or its Python
    // subclasses), whose first value is the Index: no search through
    // pybind11's type registry, which costs a seventh of a lookup.
    const py::detail::value_and_holder held =
        reinterpret_cast<py::detail::instance*>(self)->get_value_and_holder();
    // A Python subclass can define __init__ without calling the base one. The object then exists
    // but holds no Index, and value_ptr would have nothing to give.
    if (!held.holder_constructed()) {
      PyErr_SetString(PyExc_TypeError, "lookup() on an Index that was never initialised");
      return nullptr;
    }
    // args holds borrowed references, so the py::str takes one of its own for the length of the
    // call. release() hands the result's single reference to the caller; without it the object
    // would be dropped on return. None travels the same way, as a real object, because null would
    // mean an error.
    return held.value_ptr<Index>()->lookup(py::reinterpret_borrow<py::str>(zip)).release().ptr();
  } catch (py::error_already_set& error) {
    // Puts the Python exception back as the current one, with its own type and traceback. This
    // handler must stand before the one for std::exception, which is a base of error_already_set
    // and would turn it into a RuntimeError.
    error.restore();
  } catch (const std::bad_alloc&) {
    // Also derived from std::exception, so it is caught first to become a MemoryError.
    PyErr_NoMemory();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  }
  // Reached only from the handlers, each of which has set a Python exception; null without one
  // would be a SystemError.
  return nullptr;
}

// The method descriptor keeps a pointer to this record instead of copying it, so the record must
// live as long as the module: it has static storage and is not a local of the init function. The
// cast goes through void (*)() because lookupFast takes more parameters than a PyCFunction;
// METH_FASTCALL | METH_KEYWORDS tells CPython the real signature, and the flags and the parameter
// list must change together.
PyMethodDef lookupMethod = {
    "lookup", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&lookupFast)),
    METH_FASTCALL | METH_KEYWORDS,
    R"(lookup(zip: str) -> Place | None

The place of a ZIP code: Place(zip, city, state) with the five-digit ZIP
code, or None when the index does not hold it. The text may be five digits,
fewer ("501" is 00501), ZIP+4 ("90210-1234", "90210 1234") or nine digits;
a number raises TypeError (ZIP codes keep their leading zeros as texts).
When the index has a companion file of positions, the place also carries
latitude, longitude, county, county_fips and other_names (see Place).

    >>> idx.lookup("90210")
    Place(zip='90210', city='BEVERLY HILLS', state='CA'))"};

}  // namespace

// Runs once when Python first imports the module, with the GIL held. It loads the Python types,
// declares the classes, replaces one method by a faster form and adds the module's functions. An
// exception thrown in here makes the import fail.
PYBIND11_MODULE(_core, m) {
  // The docstrings carry signatures written for Python readers.
  py::options options;
  // The setting lasts as long as the options object, so options must stay in scope until the last
  // def below; otherwise pybind11 would add its generated signatures to the docstrings.
  options.disable_function_signatures();

  m.doc() = "The compiled part of qvxconv; use the names of the qvxconv package.";
  // Done at import, before any method can be called, as the answers of Index are built from these
  // Python types.
  qvxpy::loadPythonTypes();

  // Python can only make a tally and pass it on; its counts have no accessors here. checkRows
  // takes it by reference, so passing the same object with each batch of a list carries the counts
  // forward.
  py::class_<qvxhost::LetterCaseTally>(m, "_CaseTally",
                                       "The letter cases of one list's cities, counted so far.")
      .def(py::init<>());

  // None of these bindings releases the GIL through a call guard, so the methods start with it
  // held, as GilFriendlyLock requires; those that can work without it release it themselves.
  // Adding a gil_scoped_release guard here would break that and the code that makes Python
  // objects.
  py::class_<Index>(m, "Index", R"(An open ZIP code index file.

Open one with qvxconv.open(). An Index is a context manager that closes the
file on exit; after close() every query raises ValueError.

Lists come sorted, and empty when nothing is found. City and state texts match
without regard to letter case; a state is given by its two-letter code or its
name. A malformed text raises InvalidArgumentError, a ValueError, with the
library's result code.

An Index may be shared by threads: calls on it take turns under a lock.
Threads that should check rows in parallel open one Index each.)")
      .def(py::init<std::string>(), py::arg("path"), R"(Index(path: str)

Opens the index file at path. Prefer qvxconv.open(), which also accepts path
objects and finds the bundled index.)")
      .def_property_readonly("path", &Index::path, "The path of the index file.")
      .def_property_readonly("closed", &Index::closed, "True once the index is closed.")
      .def_property_readonly("data_date", &Index::dataDate,
                             "The date of the data stored in the index, a datetime.date.")
      .def("close", &Index::close, R"(close() -> None

Closes the index file. Closing again does nothing.)")
      .def(
          "__enter__", [](py::object self) { return self; }, "Returns the index itself.")
      .def(
          "__exit__", [](Index& self, const py::args&) { self.close(); }, "Closes the index.")
      .def("__repr__",
           [](Index& self) {
             // Going through Python's repr quotes the path and escapes its special characters.
             // closed() takes the index's lock, so printing an Index that is busy with a batch
             // waits for the batch to end.
             return "<qvxconv.Index " + py::repr(py::str(self.path())).cast<std::string>() +
                    (self.closed() ? " closed>" : ">");
           })
      .def("zips", &Index::zips, py::arg("city"), py::arg("state"),
           R"(zips(city: str, state: str) -> Matches

The ZIP codes of a city in a state, as a Matches (a list). When none is
found the list is empty and its suggestions name the places the city most
likely meant, as the qvx tool's "did you mean".

    >>> idx.zips("Beverly Hills", "CA")
    ['90209', '90210', '90211', '90212', '90213']
    >>> idx.zips("St. Louis", "MO").suggestions
    ['SAINT LOUIS, MO'])")
      .def("zips_of_state", &Index::zipsOfState, py::arg("state"),
           R"(zips_of_state(state: str) -> list[str]

The ZIP codes of a state.)")
      .def("cities", &Index::cities, py::arg("state"), R"(cities(state: str) -> list[str]

The cities of a state.)")
      .def("states_of", &Index::statesOf, py::arg("city"), R"(states_of(city: str) -> Matches

The codes of the states that have a city of this name, as a Matches (a
list); when empty, its suggestions name the places the name most likely
meant.)")
      .def("states", &Index::states, R"(states() -> list[str]

Every state code in the index.)")
      .def("state_name", &Index::stateName, py::arg("code"),
           R"(state_name(code: str) -> str | None

The name of a two-letter state code, in capitals, or None when the code is
not a state's. Raises ValueError when code is not two letters.

    >>> idx.state_name("ny")
    'NEW YORK')")
      .def("state_code", &Index::stateCode, py::arg("name"),
           R"(state_code(name: str) -> str | None

The two-letter code of a state name, or None when no state has that name.
Raises ValueError for an empty name.

    >>> idx.state_code("new york")
    'NY')")
      .def("suggest_cities", &Index::suggestCities, py::arg("city"), py::arg("state") = "",
           R"(suggest_cities(city: str, state: str = "") -> list[str]

The places a city name most likely meant, as "CITY, ST", nearest first; empty
when none is near. state may be empty (any state), a code or a state name.

    >>> idx.suggest_cities("St. Louis", "MO")
    ['SAINT LOUIS, MO'])")
      .def_property_readonly("has_positions", &Index::hasPositions,
                             R"(True when the index has a usable companion file of positions
(X.qvxgeo beside X.qvx): the geographic methods answer.)")
      .def_property_readonly("sources", &Index::sources,
                             R"(The sources of the index's geographic data, as qvx info lists them:
a list of DataSource(name, date, rows, licence, credit), date a
datetime.date. Empty when the index has no companion file; raises
GeographyFileError when the file is refused.)")
      .def("distance", &Index::distance, py::arg("zip_a"), py::arg("zip_b"), py::arg("unit") = "mi",
           R"(distance(zip_a: str, zip_b: str, unit: str = "mi") -> float

The great-circle distance between two ZIP codes in miles ("mi") or
kilometres ("km"), as qvx distance gives it. Raises UnknownPositionError
(a LookupError) naming a ZIP code without a known position, NoPositionsError
when the index has no positions.

    >>> round(idx.distance("90210", "10001"), 1)
    2453.3)")
      .def("near", &Index::near, py::arg("centre"), py::arg("radius"), py::arg("unit") = "mi",
           R"(near(centre: str | tuple[float, float], radius: float, unit: str = "mi")
    -> list[tuple[str, float]]

The ZIP codes within radius of a ZIP code or of a (latitude, longitude)
point, as (zip, distance) pairs sorted by distance, then ZIP code; one at
exactly the radius is inside, and the centre ZIP code comes first at 0.
The same answer as qvx near.)")
      .def("nearest", &Index::nearest, py::arg("latitude"), py::arg("longitude"), py::arg("k") = 1,
           py::arg("unit") = "mi",
           R"(nearest(latitude: float, longitude: float, k: int = 1, unit: str = "mi")
    -> list[tuple[str, float]]

The k ZIP codes nearest to a point, as (zip, distance) pairs, nearest
first, ties by ZIP code; all of them when k exceeds their count. The same
answer as qvx nearest.)")
      .def("county", &Index::county, py::arg("zip"), R"(county(zip: str) -> County | None

The county of a ZIP code: County(name, fips, state), or None when the data
does not place the ZIP code or names no county for it (qvx county says
"not found" then).

    >>> idx.county("90210")
    County(name='Los Angeles', fips='06037', state='CA'))")
      .def("county_zips", &Index::countyZips, py::arg("state"), py::arg("county"),
           R"(county_zips(state: str, county: str) -> list[str]

The ZIP codes of a county, ascending, as qvx county-zips lists them; empty
when the state has no such county. state is a code or a name; county a name
(any letter case) or a FIPS code of 3 digits (within the state) or 5. Raises
ValueError when state names no state or county is neither.)")
      .def("_distance_column", &Index::distanceColumn, py::arg("zips_a"), py::arg("zips_b"),
           py::arg("unit"), "See Index.distance_columns().")
      .def("_nearest_columns", &Index::nearestColumns, py::arg("latitudes"), py::arg("longitudes"),
           py::arg("k"), py::arg("unit"), "See Index.nearest_columns().")
      .def("_lookup_positions", &Index::lookupPositions, py::arg("zips"),
           "See Index.lookup_columns().")
      .def("_lookup_codes", &Index::lookupCodes, py::arg("zips"), py::arg("names"),
           "_lookup_codes(zips: numpy.ndarray, names: list[str]) -> list[tuple]\n\n"
           "The category codes of the answer columns; see Index.lookup_columns().")
      .def("_check_rows", &Index::checkRows, py::arg("rows"), py::arg("cases"),
           "_check_rows(rows: list, cases: _CaseTally) -> list[CheckResult]\n\n"
           "One batch of Index.check(); cases carries the list's letter cases.")
      .def("_check_columns", &Index::checkColumns, py::arg("zips"), py::arg("cities"),
           py::arg("states"),
           "_check_columns(zips, cities, states) -> tuple[numpy.ndarray, ...]\n\n"
           "The verdicts on rows given as three columns, as six object columns in\n"
           "the order of CheckResult's fields; see qvxconv.check_frame().");

  // Index.lookup is a plain CPython method (see lookupMethod above), set after
  // the class is made.
  py::object indexClass = m.attr("Index");
  // The descriptor is bound to the Index type, and CPython checks self against that type before
  // calling lookupFast. The unchecked cast of self there relies on this, so the function must not
  // be exposed in a way that skips the check, such as a plain module function.
  PyObject* lookup =
      PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(indexClass.ptr()), &lookupMethod);
  if (lookup == nullptr) throw py::error_already_set();
  // PyDescr_NewMethod returned a new reference, which the temporary takes over and drops at the
  // end of the statement; the class keeps its own.
  indexClass.attr("lookup") = py::reinterpret_steal<py::object>(lookup);

  m.def(
      "_verdict_column_names",
      [](const std::vector<std::string>& names) {
        const auto chosen = qvxhost::verdictColumnNames(names);
        // Copied into a vector of strings, which pybind11/stl.h turns into a Python list.
        return std::vector<std::string>(chosen.begin(), chosen.end());
      },
      py::arg("names"),
      R"(_verdict_column_names(names: list[str]) -> list[str]

The names of the columns a check adds to a table whose own columns are
names, as qvx check names them: "check_status" ... "check_suggestion", the
prefix given one more underscore while any of them is taken.)");
  // Before the body runs, pybind11 copies files into C++ strings and checks that date is a
  // sequence of three integers; arguments that do not fit raise TypeError and no build starts.
  m.def(
      "_build_files",
      [](const std::vector<std::string>& files, const std::string& path,
         std::tuple<int, int, int> date, const std::string& onDuplicate, bool skipInvalid,
         const std::string& report, const py::object& progress) {
        return qvxpy::buildFromFiles(
            files, buildSettings(path, date, onDuplicate, skipInvalid, report, progress));
      },
      py::arg("files"), py::arg("path"), py::arg("date"), py::arg("on_duplicate"),
      py::arg("skip_invalid"), py::arg("report"), py::arg("progress"),
      R"(_build_files(files, path, date, on_duplicate, skip_invalid, report, progress) -> str

Builds an index from tables in files, as qvx build does; use qvxconv.build().)");
  // The whole list of rows is converted to PythonRow values before the build begins, so a row that
  // cannot be converted raises TypeError at once, and memory must hold the converted rows beside
  // the Python ones.
  m.def(
      "_build_rows",
      [](const std::vector<qvxpy::PythonRow>& rows, const std::string& path,
         std::tuple<int, int, int> date, const std::string& onDuplicate, bool skipInvalid,
         const std::string& report, const py::object& progress) {
        return qvxpy::buildFromRows(
            rows, buildSettings(path, date, onDuplicate, skipInvalid, report, progress));
      },
      py::arg("rows"), py::arg("path"), py::arg("date"), py::arg("on_duplicate"),
      py::arg("skip_invalid"), py::arg("report"), py::arg("progress"),
      R"(_build_rows(rows, path, date, on_duplicate, skip_invalid, report, progress) -> str

Builds an index from rows (zip, city, state, zip_state); use qvxconv.build().)");
}

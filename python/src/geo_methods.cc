// The geographic questions of an Index, one answer at a time: the companion
// file's queries (host/geo), the same the qvx tool's geographic commands ask.
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>

#include "gil_lock.h"
#include "host/build/data_date.h"
#include "host/text/place_texts.h"
#include "index.h"
#include "python_types.h"
#include "zip_argument.h"

namespace qvxpy {
namespace {

using qvxhost::geo::DistanceUnit;
using qvxhost::geo::GeoOutcome;

// Matching is exact, so "KM" or an empty text raises ValueError with the refused text quoted by
// repr().
DistanceUnit unitOf(const std::string& unit) {
  if (unit == "mi") return DistanceUnit::miles;
  if (unit == "km") return DistanceUnit::kilometres;
  throw py::value_error("unit is \"mi\" or \"km\", not " +
                        py::repr(py::str(unit)).cast<std::string>());
}

// Raises for an outcome other than ok of a question about zip.
void raiseOutcome(GeoOutcome outcome, std::uint32_t zip) {
  // Running out of memory says nothing about the ZIP code, so it leaves as bad_alloc, which
  // pybind11 turns into MemoryError. Any other outcome is reported as an unknown position of zip.
  if (outcome == GeoOutcome::outOfMemory) throw std::bad_alloc();
  raiseGeography(GeoError::unknownPosition, qvxhost::geo::describeOutcome(outcome),
                 qvxhost::zipText(zip));
}

// Makes Python objects, so callers run it only after their scope without the GIL has ended. The
// order of the result is kept.
py::list zipDistances(const qvxhost::geo::NearResult& result) {
  py::list list(result.zips.size());
  for (std::size_t i = 0; i < result.zips.size(); ++i)
    list[i] = py::make_tuple(qvxhost::zipText(result.zips[i].zip), result.zips[i].distance);
  return list;
}

// NaN compares false with 0, so the sign test alone would let it through; isfinite stops it, and
// infinity too. A radius of 0 is accepted.
double checkedRadius(double radius) {
  if (!std::isfinite(radius) || radius < 0)
    throw py::value_error("radius is a distance of 0 or more");
  return radius;
}

qvxhost::geo::GeoPoint checkedPoint(double latitude, double longitude) {
  const qvxhost::geo::GeoPoint point{latitude, longitude};
  if (!qvxhost::geo::isValidPoint(point))
    throw py::value_error(
        "a point is (latitude, longitude) in degrees: latitude -90 to 90, "
        "longitude -180 to 180");
  return point;
}

// A text that does not parse as a date is handed back as a str instead of raising, so one odd date
// does not hide the other sources.
py::object dateOf(const std::string& text) {
  const std::optional<qvx::DataDate> date = qvxhost::parseDataDate(text);
  if (!date) return py::str(text);
  // release() gives up ownership on purpose: the type is imported once and its reference is never
  // dropped, so no destructor touches Python after the interpreter has ended.
  static py::handle dateType = py::object(py::module_::import("datetime").attr("date")).release();
  return dateType(date->year, date->month, date->day);
}

}  // namespace

// REQUIRES: mutex_ is held. A Geography is kept even when its file could not be opened, so the
// opening is tried once per Index and not at each question.
const std::shared_ptr<const Geography>& Index::geographyLocked() {
  if (!geography_) geography_ = std::make_shared<const Geography>(path_);
  return geography_;
}

// Hands out a shared copy, so a caller can go on using the file after the lock is gone. Without a
// converter_ the pointer stays null, and the error is raised only once the GIL is back.
std::shared_ptr<const Geography> Index::geography() {
  std::shared_ptr<const Geography> geography;
  {
    // The GIL goes before the mutex is awaited, and on leaving the scope the mutex is freed first,
    // as locals end in reverse order. So this thread never waits for one while holding the other;
    // swapping these two lines could deadlock with a thread that holds the GIL and wants the
    // mutex.
    py::gil_scoped_release noGil;
    std::lock_guard<std::mutex> held(mutex_);
    if (converter_) geography = geographyLocked();
  }
  if (!geography) raiseClosed();
  return geography;
}

// The gate before queries() and table(), which dereference pointers that are null when the file
// did not open.
std::shared_ptr<const Geography> Index::usableGeography() {
  std::shared_ptr<const Geography> geography = this->geography();
  if (!geography->ok()) geography->raiseUnusable();
  return geography;
}

// A missing or refused file gives false, not an error; a closed index still raises. The first call
// opens the file.
bool Index::hasPositions() { return geography()->ok(); }

// REQUIRES: mutex_ and the GIL are held, for the cache and the Python objects in it. None means no
// usable file or a number outside the ZIP range.
py::object Index::placeGeography(std::uint32_t zip) {
  const Geography& geography = *geographyLocked();
  if (!geography.ok() || zip >= static_cast<std::uint32_t>(ZipTable::kZipCount)) return py::none();
  // A ZIP code's tuple is made at its first lookup and shared by the places
  // of later ones: three queries and five objects cost three lookups.
  if (placeGeographies_.empty()) placeGeographies_.resize(ZipTable::kZipCount);
  // An empty object marks a ZIP code not asked yet. One without any data still gets a tuple,
  // (None, None, None, None, ()), so it is not queried again.
  py::object& cached = placeGeographies_[zip];
  if (!cached) cached = newPlaceGeography(geography, zip);
  return cached;
}

// The tuple's order is latitude, longitude, county name, county FIPS, other names; code that
// unpacks it relies on that order.
py::object Index::newPlaceGeography(const Geography& geography, std::uint32_t zip) {
  const qvxhost::geo::GeoQueries& queries = geography.queries();
  const qvxhost::geo::PositionResult position = queries.position(zip);
  const qvxhost::geo::CountyResult county = queries.county(zip);
  const qvxhost::geo::OtherNamesResult others =
      geography.hasOtherNames(zip) ? queries.otherNames(zip) : qvxhost::geo::OtherNamesResult{};
  const auto textOrNone = [](const std::string& text) {
    // Both branches are turned into py::object because the conditional operator needs one common
    // type, which none and str lack.
    return text.empty() ? py::object(py::none()) : py::object(py::str(text));
  };
  const bool placed = position.outcome == GeoOutcome::ok;
  py::tuple names(others.names.size());
  for (std::size_t i = 0; i < others.names.size(); ++i) names[i] = py::str(others.names[i]);
  return py::make_tuple(
      placed ? py::object(py::float_(position.position.latitude)) : py::object(py::none()),
      placed ? py::object(py::float_(position.position.longitude)) : py::object(py::none()),
      textOrNone(county.county.name), textOrNone(county.county.fips), std::move(names));
}

double Index::distance(const py::handle& zipA, const py::handle& zipB, const std::string& unit) {
  const std::uint32_t a = zipArgument(zipA, "distance");
  const std::uint32_t b = zipArgument(zipB, "distance");
  const DistanceUnit distanceUnit = unitOf(unit);
  const std::shared_ptr<const Geography> geography = usableGeography();
  const qvxhost::geo::GeoQueries& queries = geography->queries();
  // The outcome of each side, so that the error names the ZIP code at fault.
  for (const std::uint32_t zip : {a, b}) {
    const GeoOutcome outcome = queries.position(zip).outcome;
    if (outcome != GeoOutcome::ok) raiseOutcome(outcome, zip);
  }
  // Both sides have passed the position check by now, so a failure left here is reported under the
  // first ZIP code.
  const qvxhost::geo::DistanceResult result = queries.distance(a, b, distanceUnit);
  if (result.outcome != GeoOutcome::ok) raiseOutcome(result.outcome, a);
  return result.distance;
}

// A str is taken as a ZIP code, a tuple or list as a point: "90210" takes the first path, (34.1,
// -118.4) the second. Unit and radius are checked before the companion file is opened.
py::list Index::near(const py::handle& centre, double radius, const std::string& unit) {
  const DistanceUnit distanceUnit = unitOf(unit);
  checkedRadius(radius);
  qvxhost::geo::NearResult result;
  if (PyUnicode_Check(centre.ptr())) {
    const std::uint32_t zip = zipArgument(centre, "near");
    const std::shared_ptr<const Geography> geography = usableGeography();
    {
      // The search touches C++ data only, and the local shared_ptr keeps the file alive while
      // other Python threads run.
      py::gil_scoped_release noGil;
      result = geography->queries().near(zip, radius, distanceUnit);
    }
    if (result.outcome != GeoOutcome::ok) raiseOutcome(result.outcome, zip);
    return zipDistances(result);
  }
  if (!PyTuple_Check(centre.ptr()) && !PyList_Check(centre.ptr()))
    throw py::type_error(std::string("near() takes a ZIP code text such as \"90210\" or a "
                                     "(latitude, longitude) pair, not ") +
                         Py_TYPE(centre.ptr())->tp_name);
  const py::sequence pair = py::reinterpret_borrow<py::sequence>(centre);
  if (pair.size() != 2) throw py::value_error("a point is a (latitude, longitude) pair");
  const qvxhost::geo::GeoPoint point = checkedPoint(pair[0].cast<double>(), pair[1].cast<double>());
  const std::shared_ptr<const Geography> geography = usableGeography();
  {
    py::gil_scoped_release noGil;
    result = geography->queries().near(point, radius, distanceUnit);
  }
  if (result.outcome == GeoOutcome::outOfMemory) throw std::bad_alloc();
  return zipDistances(result);
}

py::list Index::nearest(double latitude, double longitude, py::ssize_t k, const std::string& unit) {
  const DistanceUnit distanceUnit = unitOf(unit);
  const qvxhost::geo::GeoPoint point = checkedPoint(latitude, longitude);
  // Must come before the cast to an unsigned size below, where -1 would turn into a huge count.
  if (k < 1) throw py::value_error("k is at least 1");
  const std::shared_ptr<const Geography> geography = usableGeography();
  qvxhost::geo::NearResult result;
  {
    py::gil_scoped_release noGil;
    result = geography->queries().nearest(point, static_cast<std::size_t>(k), distanceUnit);
  }
  if (result.outcome == GeoOutcome::outOfMemory) throw std::bad_alloc();
  return zipDistances(result);
}

// Unlike distance(), an unplaced ZIP code is an answer here, not an error. A name or a FIPS code
// alone is enough for a record.
py::object Index::county(const py::handle& zip) {
  const std::uint32_t number = zipArgument(zip, "county");
  const std::shared_ptr<const Geography> geography = usableGeography();
  const qvxhost::geo::CountyResult result = geography->queries().county(number);
  if (result.outcome == GeoOutcome::outOfMemory) throw std::bad_alloc();
  // As the tool: a ZIP code the data does not place, or whose county it
  // does not name, has no county to give.
  if (result.outcome != GeoOutcome::ok ||
      (result.county.name.empty() && result.county.fips.empty()))
    return py::none();
  return countyType()(result.county.name, result.county.fips, result.county.state);
}

py::list Index::countyZips(const std::string& state, const std::string& county) {
  if (state.find('\0') != std::string::npos || county.find('\0') != std::string::npos)
    raiseValueError("a text holds a NUL character");
  std::string code;
  {
    // The lock covers only the use of the converter. It must end before usableGeography(), which
    // locks the same non-recursive mutex and would otherwise wait for itself.
    GilFriendlyLock held(mutex_);
    code = qvxhost::canonicalState(*converter().GetStateNames(), state);
  }
  const std::shared_ptr<const Geography> geography = usableGeography();
  const qvxhost::geo::ZipListResult result = geography->queries().countyZips(code, county);
  if (result.outcome == GeoOutcome::outOfMemory) throw std::bad_alloc();
  if (result.outcome == GeoOutcome::invalidArgument)
    throw py::value_error(county + ", " + state +
                          ": county_zips() takes a state (code or name) and a county name "
                          "or a FIPS code of 3 or 5 digits");
  py::list list(result.zips.size());
  for (std::size_t i = 0; i < result.zips.size(); ++i) list[i] = qvxhost::zipText(result.zips[i]);
  return list;
}

py::list Index::sources() {
  // Takes geography() and not usableGeography(), since an index without a companion file simply
  // has no sources. The missing test must come first: a missing file is not ok() either and would
  // raise.
  const std::shared_ptr<const Geography> geography = this->geography();
  if (geography->missing()) return py::list();
  if (!geography->ok()) geography->raiseUnusable();
  const std::vector<qvxhost::geo::GeoSource> sources = geography->file().sources();
  py::list list(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const qvxhost::geo::GeoSource& source = sources[i];
    list[i] = dataSourceType()(source.name, dateOf(source.date), source.rowCount, source.licence,
                               source.credit);
  }
  return list;
}

}  // namespace qvxpy

// index.h: qvxconv.Index, one open index file behind a lock.
//
// Threads: an Index may be shared by Python threads. The library's converter
// is used by one thread at a time, and it hands out texts and cursors that
// its next call overwrites, so every call holds the index's lock while it
// works and copies out what it returns. A single lookup keeps the GIL as well
// (releasing it would cost more than the lookup); a batch of checks releases
// the GIL and keeps the lock. A thread that finds the lock taken waits
// without the GIL, so it never stalls the thread that holds the lock.
// Threads that should check in parallel open one Index each: opening costs
// tens of microseconds.
#ifndef QVXCONV_PYTHON_INDEX_H
#define QVXCONV_PYTHON_INDEX_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "geography.h"
#include "host/check/address_checker.h"
#include "host/text/letter_case.h"
#include "qvxconv.h"
#include "zip_table.h"

namespace qvxpy {

namespace py = pybind11;

class Index {
 public:
  // Opens the index file at path; raises the package's errors.
  explicit Index(std::string path);
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;

  const std::string& path() const { return path_; }
  bool closed();
  // Closes the file; later calls raise ValueError. Closing twice is allowed.
  void close();

  py::object dataDate();
  py::object lookup(const py::str& zip);
  // A qvxconv.Matches: a list that, when empty, carries suggestions.
  py::object zips(const std::string& city, const std::string& state);
  py::list zipsOfState(const std::string& state);
  py::list cities(const std::string& state);
  py::object statesOf(const std::string& city);
  py::list states();
  py::object stateName(const std::string& code);
  py::object stateCode(const std::string& name);

  // The verdicts on a batch of rows, as a list of qvxconv.CheckResult. Each
  // row is a (zip, city, state) tuple or list or a mapping with those keys;
  // a text is a str, None and NaN read as "", an integral float as its
  // integer, anything else as its str(). The texts are copied first; the
  // checks then run without the GIL. Defined in check_batch.cc.
  // cases: the letter cases of the list's earlier rows, carried from batch
  // to batch of one list and updated with this batch's.
  py::list checkRows(const py::list& rows, qvxhost::LetterCaseTally& cases);
  // The verdicts on three columns of equal length, the whole list, as six
  // NumPy object columns in the order of the CheckResult fields: each
  // distinct text is one str that its rows share, no record per row.
  py::tuple checkColumns(const py::sequence& zips, const py::sequence& cities,
                         const py::sequence& states);
  // The answer columns named by names ("city", "state") for a 1-D array of
  // ZIP code texts (zip_slots.h says how its cells are read): per name, a
  // (codes, categories) tuple, codes an int8/int16/int32 array with one
  // number per row, -1 where the row's text names no ZIP code of the index,
  // categories the sorted list of texts the numbers stand for. The table of
  // every ZIP code is decoded at the first call and kept; the rows are read
  // without the GIL except for the items of an object array. Defined in
  // zip_columns.cc.
  py::list lookupCodes(const py::array& zips, const std::vector<std::string>& names);
  // The places a city name most likely meant, nearest first.
  py::list suggestCities(const std::string& city, const std::string& state);

  // The geographic answers of the companion file (geography.h), the same as
  // the qvx tool's distance, near, nearest and county commands and `qvx
  // info`'s sources. ZIP codes are texts read as lookup() reads them; units
  // "mi" or "km". They raise NoPositionsError for an index without the file,
  // GeographyFileError when it is refused, UnknownPositionError for a ZIP
  // code without a position, ValueError or TypeError for bad arguments.
  // Defined in geo_methods.cc.
  double distance(const py::handle& zipA, const py::handle& zipB, const std::string& unit);
  // centre: a ZIP code text or a (latitude, longitude) pair.
  py::list near(const py::handle& centre, double radius, const std::string& unit);
  py::list nearest(double latitude, double longitude, py::ssize_t k, const std::string& unit);
  // A qvxconv.County, or None when the data names no county for the ZIP code.
  py::object county(const py::handle& zip);
  py::list countyZips(const std::string& state, const std::string& county);
  // Every source of the geographic data as qvxconv.DataSource; empty
  // without a companion file.
  py::list sources();
  bool hasPositions();

  // The column forms (geo_columns.cc), each a NumPy array per answer,
  // computed from the per-slot table without the GIL (but for the items of
  // an object array). Distances are NaN where either ZIP code has no
  // position; nearest ZIP codes are numbers into the returned categories,
  // -1 where the point is missing or not a valid position.
  py::array distanceColumn(const py::array& zipsA, const py::array& zipsB, const std::string& unit);
  // (zip codes: k int32 arrays, distances: k float64 arrays, categories)
  py::tuple nearestColumns(const py::array& latitudes, const py::array& longitudes, py::ssize_t k,
                           const std::string& unit);
  // (latitude, longitude) float64 arrays, NaN where there is no position.
  py::tuple lookupPositions(const py::array& zips);

 private:
  // Runs work(checker) under the lock, without the GIL. work must not touch
  // Python objects. Raises ValueError when the index is closed.
  template <typename Work>
  void withoutGil(Work&& work);
  // The open converter; raises ValueError when the index is closed.
  // REQUIRES: the lock is held.
  qvx::Converter& converter();
  py::list listOf(std::int32_t result, qvx::ResultCursor* cursor, std::string_view subject);
  // items as a qvxconv.Matches, with the suggestions for city (in state, or
  // any state when empty) when result says nothing was found.
  // REQUIRES: the lock is held; the GIL is held.
  py::object matches(py::list items, std::int32_t result, const std::string& city,
                     const std::string& state);

  // The verdicts on the rows of the three texts, checked without the GIL.
  std::vector<qvxhost::CheckResult> checkTexts(const std::vector<std::string>& zipTexts,
                                               const std::vector<std::string>& cityTexts,
                                               const std::vector<std::string>& stateTexts,
                                               qvxhost::LetterCaseTally& cases);
  [[noreturn]] static void raiseClosed();
  // The table of every ZIP code, decoded at the first call (without the GIL,
  // under the lock). Raises ValueError when the index is closed.
  std::shared_ptr<const ZipTable> zipTable();
  // The checker of the open converter, made at its first use.
  // REQUIRES: the lock is held and the index is open.
  qvxhost::AddressChecker& checker();
  // The companion file, opened at the first call and kept, usable or not.
  // REQUIRES: the lock is held and the index is open.
  const std::shared_ptr<const Geography>& geographyLocked();
  // The same, taking the lock; raises ValueError when the index is closed.
  std::shared_ptr<const Geography> geography();
  // The same, raising the failure when it cannot be used.
  std::shared_ptr<const Geography> usableGeography();
  // (latitude, longitude, county, county_fips, other_names) of a ZIP code.
  // REQUIRES: the lock is held and the index is open; the GIL is held.
  py::object placeGeography(std::uint32_t zip);
  static py::object newPlaceGeography(const Geography& geography, std::uint32_t zip);

  std::string path_;
  std::mutex mutex_;
  // Both null once closed; guarded by mutex_. The checker borrows the
  // converter, so it is declared after it and destroyed first.
  std::unique_ptr<qvx::Converter> converter_;
  std::unique_ptr<qvxhost::AddressChecker> checker_;
  // Made from the converter at its first use; guarded by mutex_. Callers
  // keep their own reference while they read it, so close() may drop it.
  std::shared_ptr<const ZipTable> zipTable_;
  // Opened at the first geographic question; guarded by mutex_, shared as
  // the table is.
  std::shared_ptr<const Geography> geography_;
  // The geography tuple of each ZIP code looked up so far, by ZIP number
  // (empty until the first); guarded by mutex_, touched with the GIL held.
  std::vector<py::object> placeGeographies_;
};

template <typename Work>
void Index::withoutGil(Work&& work) {
  bool open = false;
  {
    py::gil_scoped_release noGil;
    std::lock_guard<std::mutex> held(mutex_);
    open = converter_ != nullptr;
    if (open) work(checker());
  }
  if (!open) raiseClosed();
}

}  // namespace qvxpy

#endif  // QVXCONV_PYTHON_INDEX_H

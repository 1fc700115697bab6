// geography.h: the companion file of an Index (positions, counties, other
// names of its ZIP codes) as the Python package holds it, and the per-slot
// table that answers whole columns.
//
// The file is opened at the first geographic question and kept, as the
// GeoFile the qvx tool opens for each of its geographic answers: the same
// checks, the same messages. A file that is missing or refused is kept as
// that outcome, so every geographic question raises the same error while
// the index's other lookups go on working, as the tool's do.
//
// Both are immutable once made: any thread may read them without a lock.
#ifndef QVXCONV_PYTHON_GEOGRAPHY_H
#define QVXCONV_PYTHON_GEOGRAPHY_H

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/geo/geo_file.h"
#include "host/geo/geo_queries.h"
#include "host/geo/great_circle.h"
#include "zip_table.h"

namespace qvxpy {

namespace py = pybind11;

// The answers of every slot of a ZipTable (ZipTable::kSlotCount of them),
// taken from the queries of the companion file.
struct GeoTable {
  std::vector<double> latitude;                       // degrees, NaN where the slot has no position
  std::vector<double> longitude;                      // degrees, NaN where the slot has no position
  std::vector<qvxhost::geo::PreparedPoint> prepared;  // of the position, where there is one
  TableColumn county;                                 // "county": the county's name
  TableColumn countyFips;                             // "county_fips": five digits
  // Every ZIP code with a position, ascending, and per ZIP number its place
  // in that list (-1 when it has no position): the categories of a column
  // of nearest ZIP codes.
  std::vector<std::string> placedZips;
  std::vector<std::int32_t> placedNumber;

  bool hasPosition(std::int32_t slot) const { return latitude[slot] == latitude[slot]; }
};

class Geography {
 public:
  // Opens the companion file beside the index at indexPath.
  explicit Geography(const std::string& indexPath);
  Geography(const Geography&) = delete;
  Geography& operator=(const Geography&) = delete;

  bool ok() const { return file_ != nullptr; }
  bool missing() const { return status_ == qvxhost::geo::GeoOpenStatus::missing; }
  // Raises what an index without a usable companion file raises: NoPositionsError
  // when there is none, IndexFileError when it cannot be read, IndexFormatError
  // when it is damaged, newer or of another index; the message names the file.
  // REQUIRES: !ok(); the GIL is held.
  [[noreturn]] void raiseUnusable() const;
  // REQUIRES: ok().
  const qvxhost::geo::GeoFile& file() const { return *file_; }
  const qvxhost::geo::GeoQueries& queries() const { return *queries_; }
  // The per-slot table, made at the first call (tens of milliseconds).
  // REQUIRES: ok(); may run without the GIL.
  const GeoTable& table() const;
  // Whether the file lists other names for zip: most ZIP codes have none,
  // and GeoQueries::otherNames scans every entry.
  bool hasOtherNames(std::uint32_t zip) const {
    return zip < withOtherNames_.size() && withOtherNames_[zip];
  }

 private:
  qvxhost::geo::GeoOpenStatus status_;
  std::string error_;
  std::unique_ptr<qvxhost::geo::GeoFile> file_;
  std::unique_ptr<qvxhost::geo::GeoQueries> queries_;
  std::vector<bool> withOtherNames_;  // by ZIP number
  mutable std::once_flag tableMade_;
  mutable std::unique_ptr<GeoTable> table_;
};

}  // namespace qvxpy

#endif  // QVXCONV_PYTHON_GEOGRAPHY_H

// place_log.h: the place fields (position, county, other names, source) of
// the good rows of a build's input, kept in the order the rows were read,
// until the build knows which rows it keeps.
//
// Layout: each row's fields become the row of the companion file at once
// (qvxhost::geo::GeoRow), so that handing them to the writer moves them instead
// of copying every text again; a row's source is a number into the few
// source names the input uses.
#ifndef QVX_HOST_BUILD_PLACE_LOG_H
#define QVX_HOST_BUILD_PLACE_LOG_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/build/fault_log.h"
#include "host/build/input_records.h"
#include "host/geo/geo_types.h"
#include "host/input/place_columns.h"

namespace qvxhost {

// The place rows of the kept records, and how many of them each source
// name of PlaceLog::sourceNames() gave.
struct KeptPlaces {
  std::vector<qvxhost::geo::GeoRow> rows;
  std::vector<std::uint32_t> rowsOfSource;
};

class PlaceLog {
 public:
  // REQUIRES: rows are added in the order they were read (by file, then
  // line), each place once.
  void add(Location at, PlaceFields fields);
  bool empty() const { return at_.empty(); }

  // The rows of the records that have place fields, in the records' order,
  // each given its record's ZIP code and ZIP state; the log is emptied.
  KeptPlaces take(const InputRecords& records);
  // The distinct source texts of the rows added, as the rows wrote them.
  const std::vector<std::string>& sourceNames() const { return sourceNames_; }

 private:
  // The position of the row read at `at`, or at_.size() when none.
  std::size_t find(Location at, std::size_t guess) const;

  std::vector<Location> at_;  // ascending
  std::vector<qvxhost::geo::GeoRow> rows_;
  std::vector<std::uint32_t> sourceOf_;  // into sourceNames_
  std::vector<std::string> sourceNames_;
};

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_PLACE_LOG_H

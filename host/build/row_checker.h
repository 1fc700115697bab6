// row_checker.h: checks the mapped rows of a ZIP code table one at a time and
// keeps the good ones as the records of an index.
//
// Every fault of a row is found, not only the first: a missing column, a
// control byte (0x00-0x1F, 0x7F) in a field, a ZIP code that is not five
// digits, an empty city, a state or ZIP state that is not two letters, a ZIP
// code already on an earlier row (also when the row has other faults), and, at
// the end, a ZIP state that is no city's state. Bytes from 0x80 up are taken
// as they are, so names in UTF-8 or any other 8-bit code pass through.
#ifndef QVX_HOST_BUILD_ROW_CHECKER_H
#define QVX_HOST_BUILD_ROW_CHECKER_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/build/fault_log.h"
#include "host/build/input_records.h"
#include "host/input/column_mapping.h"
#include "qvxconv.h"

namespace qvxhost {

// What to do with a ZIP code that occurs on more than one good row.
enum class DuplicatePolicy { kError, kFirst, kLast };

// A row with faults, as the --report file lists it.
struct BadRow {
  Location at;
  std::string faults;   // the row's faults, joined by "; "
  std::string rowText;  // the row as read
};

class RowChecker {
 public:
  // log receives every fault and must outlive the checker.
  RowChecker(FaultLog& log, DuplicatePolicy policy);
  RowChecker(const RowChecker&) = delete;
  RowChecker& operator=(const RowChecker&) = delete;

  // Checks one data row; fields and delimiter are the row as read, for the
  // texts of reports. Returns true and keeps the record when the row has no
  // fault; else returns false and sets *faults.
  bool check(const qvxhost::MappedRow& row, Location at, std::span<const std::string> fields,
             char delimiter, std::string* faults);

  // True once the records hold more ZIP codes than an index can: reading
  // more cannot make the input fit.
  bool full() const { return records_.size() > qvx::kMaxIndexRecords; }

  // After the last row: drops the records whose ZIP state is no city's state,
  // logs them, and returns them for the report.
  std::vector<BadRow> finish();

  const InputRecords& records() const { return records_; }

  // Hands over the records and frees what only the checks needed, so that
  // the build that follows reuses that memory. The checker checks no more
  // rows after this.
  // REQUIRES: finish() was called.
  InputRecords takeRecords();
  std::uint64_t rowsRead() const { return rowsRead_; }
  std::uint64_t badRows() const { return badRows_; }
  std::uint64_t duplicatesDropped() const { return duplicatesDropped_; }
  // The records kept that took their state from their city's name (a
  // military post office's). Rows left out, as faulty or as duplicates, do
  // not count. REQUIRES: finish() was called.
  std::uint64_t statesFromCities() const { return statesFromCities_; }

 private:
  // A bad row that was the first to carry its ZIP number.
  struct BadFirst {
    Location at;
    std::uint32_t number;
  };

  void keep(const qvxhost::MappedRow& row, Location at, std::span<const std::string> fields,
            char delimiter, std::uint32_t number, std::uint32_t first);
  std::uint32_t firstRowOf(std::uint32_t number);
  void noteFirstRow(std::uint32_t number, std::uint32_t first);

  FaultLog& log_;
  DuplicatePolicy policy_;
  // The first row that carried a ZIP number (any row with a valid ZIP code):
  // 0 when none, 1 + its position in records_ for a good row, kBadRow |
  // its position in badFirst_ for a bad one. Most tables carry each ZIP code
  // once, so a bit per number says which have been seen, and the table of
  // first rows is made from the records when a number first comes again.
  static constexpr std::uint32_t kBadRow = 1u << 31;
  std::vector<bool> seen_;
  std::vector<std::uint32_t> firstRows_;  // empty until a ZIP number repeats
  std::vector<BadFirst> badFirst_;
  InputRecords records_;
  // The rows as read of the records whose ZIP state differs from their state
  // (the only ones the last check can refuse), by position in records_.
  std::unordered_map<std::uint32_t, std::string> rowTexts_;
  std::uint64_t rowsRead_ = 0;
  std::uint64_t badRows_ = 0;
  std::uint64_t duplicatesDropped_ = 0;
  std::uint64_t statesFromCities_ = 0;
};

// The row's fields joined by the delimiter, each quoted when it holds the
// delimiter, a quote or a line end: the row as the file had it, near enough.
std::string rowAsRead(std::span<const std::string> fields, char delimiter);

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_ROW_CHECKER_H

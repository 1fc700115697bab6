// row_checker.h: checks the mapped rows of a ZIP code table one at a time and
// keeps the good ones as the records of an index.
//
// Every fault of a row is found, not only the first: a missing column, a
// control byte (0x00-0x1F, 0x7F) in a field, a ZIP code that is not five
// digits, an empty city, a state or ZIP state that is not two letters, a ZIP
// code already on an earlier row (also when the row has other faults), and, at
// the end, a ZIP state that is no city's state. Bytes from 0x80 up are taken
// as they are, so names in UTF-8 or any other 8-bit code pass through.
#ifndef QVX_TOOLS_ROW_CHECKER_H
#define QVX_TOOLS_ROW_CHECKER_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "column_mapping.h"
#include "fault_log.h"

namespace qvxtool {

// What to do with a ZIP code that occurs on more than one good row.
enum class DuplicatePolicy { kError, kFirst, kLast };

// The most records an index holds.
inline constexpr std::size_t kMaxRecords = 65535;

// One good row: texts trimmed, state codes in capitals.
struct InputRecord {
  std::string zip;       // five digits
  std::string city;      // not empty, no control bytes
  std::string state;     // two letters: the city's state
  std::string zipState;  // two letters: the ZIP code's own state
  Location at;
  std::string rowText;  // the row as read; kept only when zipState differs from state
};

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
  bool check(const qvxinput::MappedRow& row, Location at, std::span<const std::string> fields,
             char delimiter, std::string* faults);

  // True once the records hold more ZIP codes than an index can: reading
  // more cannot make the input fit.
  bool full() const { return records_.size() > kMaxRecords; }

  // After the last row: drops the records whose ZIP state is no city's state,
  // logs them, and returns them for the report.
  std::vector<BadRow> finish();

  const std::vector<InputRecord>& records() const { return records_; }
  std::uint64_t rowsRead() const { return rowsRead_; }
  std::uint64_t badRows() const { return badRows_; }
  std::uint64_t duplicatesDropped() const { return duplicatesDropped_; }
  std::uint64_t statesFromCities() const { return statesFromCities_; }

 private:
  // The first row that carried each ZIP code (any row with a valid ZIP code).
  struct Seen {
    Location at;
    std::uint32_t record = 0;  // 1 + its position in records_, 0 when that row was bad
  };

  FaultLog& log_;
  DuplicatePolicy policy_;
  std::vector<Seen> seen_;  // by ZIP number, 100000 entries
  std::vector<InputRecord> records_;
  std::uint64_t rowsRead_ = 0;
  std::uint64_t badRows_ = 0;
  std::uint64_t duplicatesDropped_ = 0;
  std::uint64_t statesFromCities_ = 0;
};

// The row's fields joined by the delimiter, each quoted when it holds the
// delimiter, a quote or a line end: the row as the file had it, near enough.
std::string rowAsRead(std::span<const std::string> fields, char delimiter);

}  // namespace qvxtool

#endif  // QVX_TOOLS_ROW_CHECKER_H

// input_validation.h: checks the rows of a ZIP code table before a build.
//
// The header row names the columns `zip`, `city`, `state` and optionally
// `zip_state` (the ZIP code's own state; empty or absent means `state`), in any
// order and letter case; other columns are ignored. Every row is checked and
// every fault is reported with the row's line, so a user fixes a file in one
// round instead of one fault per run.
#ifndef QVX_TOOLS_INPUT_VALIDATION_H
#define QVX_TOOLS_INPUT_VALIDATION_H

#include <cstddef>
#include <string>
#include <vector>

#include "csv_reader.h"

namespace qvxtool {

// What to do with a ZIP code that occurs on more than one row.
enum class DuplicatePolicy { kError, kFirst, kLast };

// One accepted row, with its texts trimmed and its state codes upper-cased.
struct InputRecord {
  std::string zip;       // five digits
  std::string city;      // not empty
  std::string state;     // two letters: the city's state
  std::string zipState;  // two letters: the ZIP code's own state
  int line = 0;
};

struct InputProblem {
  int line = 0;  // 0 when the fault concerns the whole input
  std::string message;
};

struct ValidatedInput {
  std::vector<InputRecord> records;  // in input order
  std::vector<InputProblem> problems;
  std::size_t rowsRead = 0;           // data rows, header excluded
  std::size_t duplicatesDropped = 0;  // rows dropped by the first/last policy

  bool ok() const { return problems.empty(); }
};

// The most records an index holds.
inline constexpr std::size_t kMaxRecords = 65535;

// Checks table (its first row is the header). records holds the rows that
// passed; problems lists every fault in line order.
ValidatedInput validateRows(const CsvTable& table, DuplicatePolicy policy);

}  // namespace qvxtool

#endif  // QVX_TOOLS_INPUT_VALIDATION_H

// table_check.h: the verdict on every row of one address table, for every
// front end that checks lists (`qvx check`, the web service's POST /v1/check):
// the columns are mapped from the first row (as `qvx build` maps them), a row
// with too few fields is invalid, and with `fix` a fixable row's city and
// state columns are to be written with the corrected names.
#ifndef QVX_HOST_CHECK_TABLE_CHECK_H
#define QVX_HOST_CHECK_TABLE_CHECK_H

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "host/check/address_checker.h"
#include "host/input/table_reader.h"

namespace qvxhost {

struct TableCheckOptions {
  std::string columns;    // as for qvx build's --columns; empty: from the header
  bool noHeader = false;  // the first row is data
  bool fix = false;       // name corrections for the rows that are fixable
};

// Where a fixable row's corrections go; city and state are null when the row
// is left as it is.
struct RowFix {
  std::size_t cityColumn = 0;
  std::size_t stateColumn = 0;
  const std::string* city = nullptr;
  const std::string* state = nullptr;
};

struct TableCheckEvents {
  // The header row's names, or an empty span when the table has none; called
  // once, before any row.
  std::function<void(std::span<const std::string> names)> header;
  // One row with its verdict, in table order; returns false to stop.
  std::function<bool(const TableRow& row, const CheckResult& result, const RowFix& fix)> row;
};

// Why a table could not be checked to its end; error is empty when it was.
struct TableCheckStop {
  std::string error;       // the reader's or the column mapping's reason
  std::uint64_t line = 0;  // where the reader's fault begins; 0 for a mapping fault
};

// Reads every row of reader and hands it to events. An empty table is a
// clean end.
TableCheckStop checkTable(TableReader& reader, AddressChecker& checker,
                          const TableCheckOptions& options, const TableCheckEvents& events);

}  // namespace qvxhost

#endif  // QVX_HOST_CHECK_TABLE_CHECK_H

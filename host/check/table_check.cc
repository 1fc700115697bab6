/*
 * Runs a whole table through the address checker, one row at a time. The first row settles the
 * column mapping, then goes to the header event or is checked as data; each later row is read,
 * judged and handed to the row event before the next is read. Reading stops at the reader's end or
 * fault, or when the row event returns false.
 */
#include "host/check/table_check.h"

#include "host/input/column_mapping.h"

namespace qvxhost {
namespace {

constexpr const char* kTooFewFields = "row has too few fields";

TableCheckStop readerStop(const TableReader& reader) {
  return {reader.error(), reader.errorLine()};
}

}  // namespace

TableCheckStop checkTable(TableReader& reader, AddressChecker& checker,
                          const TableCheckOptions& options, const TableCheckEvents& events) {
  TableRow row;
  if (!reader.next(row)) return readerStop(reader);  // empty, or a fault in the first row
  MappingOptions mapping;
  mapping.columns = options.columns;
  mapping.noHeader = options.noHeader;
  const MappingResult mapped = mapColumns(row.fields(), reader.delimiter(), mapping);
  if (!mapped.map) return {mapped.error, 0};
  const ColumnMap& map = *mapped.map;
  const std::size_t cityColumn = *map.position[kCity];
  const std::size_t stateColumn = *map.position[kState];
  bool haveRow = true;
  if (map.firstRowIsHeader) {
    events.header(row.fields());
    haveRow = reader.next(row);
  } else {
    events.header({});
  }
  // Built once and shared by all short rows, which never reach the checker.
  CheckResult tooShort;
  tooShort.verdict = Verdict::kInvalid;
  tooShort.reason = kTooFewFields;
  for (; haveRow; haveRow = reader.next(row)) {
    const MappedRow fields = mapRow(row.fields(), map);
    const bool complete = row.size() >= map.fieldsNeeded();
    CheckResult checked;
    if (complete)
      checked = checker.check(fields.field[kZip], fields.field[kCity], fields.field[kState]);
    const CheckResult& result = complete ? checked : tooShort;
    RowFix fix;
    if (options.fix && result.verdict == Verdict::kFixable)
      fix = {cityColumn, stateColumn, &result.cityExpected, &result.stateExpected};
    // A stop asked for by the caller is reported like a clean end, with an empty error.
    if (!events.row(row, result, fix)) return {};
  }
  return readerStop(reader);
}

}  // namespace qvxhost

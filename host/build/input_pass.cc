/*
 * Turns the input tables into checked rows for the build. openInputs makes one reader per name,
 * and readInputs then drains those readers in order into a single shared RowChecker, so its row
 * count and its limit run across the files. Each file's first row decides its own column map. From
 * there a good row may also feed the place log and a bad one the report, until the input ends,
 * fails, overfills the index or is cancelled.
 */
#include "host/build/input_pass.h"

#include <cinttypes>
#include <cstdio>

#include "host/input/file_kind.h"

namespace qvxhost {
namespace {

using qvxhost::ColumnMap;
using qvxhost::TableReader;
using qvxhost::TableRow;

// Rows between two looks at the cancel flag.
constexpr std::uint64_t kRowsPerCancelCheck = 4096;

// "zip, city, state from columns 2, 3, 5 (GeoNames postal code file)".
std::string describeMap(const ColumnMap& map, bool byOption) {
  std::string names;
  std::string columns;
  // Positions count from zero and are printed from one: a field at position 1 shows as column 2.
  // Fields without a position are left out of both lists, so names and numbers stay in step.
  for (std::size_t f = 0; f < qvxhost::kFieldCount; ++f) {
    if (!map.position[f]) continue;
    names += (names.empty() ? "" : ", ") +
             std::string(qvxhost::fieldName(static_cast<qvxhost::Field>(f)));
    columns += (columns.empty() ? "" : ", ") + std::to_string(*map.position[f] + 1);
  }
  // The GeoNames layout wins over byOption, so such a file is described by its layout even when
  // columns were given.
  const char* how = map.geoNames ? "GeoNames postal code file"
                    : byOption   ? "--columns"
                                 : "named by the header";
  return names + " from columns " + columns + " (" + how + ")";
}

// Prints a mapping failure: its first line after the file's name and line,
// the hints below it as they are.
void reportMappingFailure(std::FILE* messages, const std::string& name, const std::string& error) {
  // Without a newline firstEnd is npos: substr(0, npos) then yields the whole error, and the hint
  // part is empty.
  const std::size_t firstEnd = error.find('\n');
  std::fprintf(messages, "%s:1: %s\n%s", name.c_str(), error.substr(0, firstEnd).c_str(),
               firstEnd == std::string::npos ? "" : error.substr(firstEnd + 1).c_str());
}

// Why the reader stopped early, and the exit status that goes with it.
InputOutcome reportReaderFailure(std::FILE* messages, const std::string& name,
                                 const TableReader& reader) {
  // The kind of failure is told by the opening words of the error text, so the reader's wording
  // "read error" is part of the contract here.
  const bool readError = reader.error().rfind("read error", 0) == 0;
  std::fprintf(messages, "%s:%" PRIu64 ": %s; reading stopped here%s\n", name.c_str(),
               reader.errorLine(), reader.error().c_str(),
               readError ? "" : ", so no index is written (is this a table of ZIP codes?)");
  return readError ? InputOutcome::readError : InputOutcome::rejected;
}

}  // namespace

std::vector<std::unique_ptr<TableReader>> openInputs(const std::vector<std::string>& names,
                                                     const std::string& program,
                                                     std::FILE* messages) {
  std::vector<std::unique_ptr<TableReader>> readers;
  for (const std::string& name : names) {
    // "-" is standard input and not a path, so the index check is skipped for it.
    if (name != "-" && isIndexFile(name)) {
      std::fprintf(stderr, "qvx: cannot read %s: this is an index file, not a table\n",
                   name.c_str());
      return {};
    }
    std::string error;
    auto reader = TableReader::open(name, &error);
    if (!reader) {
      std::fprintf(messages, "%s: cannot read %s: %s\n", program.c_str(), name.c_str(),
                   error.c_str());
      return {};
    }
    readers.push_back(std::move(reader));
  }
  return readers;
}

// Relies on readers and names having the same length and order, since names[file] labels the
// messages for readers[file].
InputOutcome readInputs(const std::vector<std::unique_ptr<TableReader>>& readers,
                        const std::vector<std::string>& names, const InputPassOptions& options,
                        RowChecker& checker, ReportFile& report, qvx::CancelFlag& cancel,
                        std::FILE* messages) {
  TableRow row;
  std::string faults;
  for (std::uint32_t file = 0; file < readers.size(); ++file) {
    TableReader& reader = *readers[file];
    const std::string& name = names[file];
    // next() returns false both at the end and on a failure; only error() tells an empty file from
    // an unreadable one.
    if (!reader.next(row)) {
      if (!reader.error().empty()) return reportReaderFailure(messages, name, reader);
      std::fprintf(messages, "%s: the file is empty\n", name.c_str());
      return InputOutcome::rejected;
    }
    const qvxhost::MappingResult mapping =
        qvxhost::mapColumns(row.fields(), reader.delimiter(), options.mapping);
    if (!mapping.map) {
      reportMappingFailure(messages, name, mapping.error);
      return InputOutcome::rejected;
    }
    const ColumnMap& map = *mapping.map;
    // Taken while row still holds the first row, because the loop setup below may read the next
    // one over it.
    const PlaceColumns placeColumns = placeColumnsOf(row.fields(), map);
    PlaceLog* const places = placeColumns.hasPositions() ? options.places : nullptr;
    const std::uint64_t rowsBefore = checker.rowsRead();
    // A header is stepped over, while a first row that is data goes into the loop and is checked
    // like the rest. A file with just a header gives zero rows and is not refused here.
    bool haveRow = !map.firstRowIsHeader || reader.next(row);
    for (; haveRow; haveRow = reader.next(row)) {
      const Location at{file, row.line()};
      if (checker.check(qvxhost::mapRow(row.fields(), map), at, row.fields(), reader.delimiter(),
                        &faults)) {
        if (places != nullptr) places->add(at, placeFieldsOf(row.fields(), placeColumns));
      } else if (report.isOpen()) {
        report.add(name, at.line, faults, rowAsRead(row.fields(), reader.delimiter()));
      }
      if (checker.full()) {
        std::fprintf(messages,
                     "%s:%" PRIu64 ": reading stopped here: an index holds at most %" PRIu32
                     " ZIP "
                     "codes, and the input has more\n",
                     name.c_str(), at.line, qvx::kMaxIndexRecords);
        return InputOutcome::rejected;
      }
      // rowsRead() runs on across files, so the flag is looked at when the total reaches 4096,
      // 8192 and so on, wherever a file ends.
      if ((checker.rowsRead() % kRowsPerCancelCheck) == 0 && cancel.IsCancelled())
        return InputOutcome::cancelled;
    }
    if (!reader.error().empty()) return reportReaderFailure(messages, name, reader);
    if (!options.quiet) {
      // The checker's count covers the earlier files too, so the count from before this file is
      // subtracted.
      const std::uint64_t rows = checker.rowsRead() - rowsBefore;
      std::fprintf(messages, "%s: read %" PRIu64 " row%s; %s\n", name.c_str(), rows,
                   rows == 1 ? "" : "s",
                   describeMap(map, !options.mapping.columns.empty()).c_str());
    }
  }
  // A last look at the flag catches a cancel raised after the last check in the loop, or during an
  // input too short to reach one.
  return cancel.IsCancelled() ? InputOutcome::cancelled : InputOutcome::complete;
}

}  // namespace qvxhost

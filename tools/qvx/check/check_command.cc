#include "check/check_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

#include "check/check_output.h"
#include "check/check_progress.h"
#include "exit_status.h"
#include "host/check/address_checker.h"
#include "host/check/list_checker.h"
#include "host/geo/geo_file.h"
#include "host/input/column_mapping.h"
#include "host/input/merged_columns.h"
#include "host/input/table_reader.h"

namespace qvxtool {
namespace {

// Rows per verdict and, for rows with a reason (every row that is not ok,
// and ok rows under a former name), per verdict and reason.
class CheckSummary {
 public:
  void add(const qvxhost::CheckResult& result) {
    ++perVerdict_[static_cast<int>(result.verdict)];
    if (!result.reason.empty())
      ++perReason_[{static_cast<int>(result.verdict),
                    std::string(qvxhost::reasonKind(result.reason))}];
  }
  bool allOk() const { return perVerdict_[1] == 0 && perVerdict_[2] == 0; }

  void print(std::FILE* out) const {
    const std::uint64_t rows = perVerdict_[0] + perVerdict_[1] + perVerdict_[2];
    std::fprintf(out, "qvx: checked %llu %s: %llu ok, %llu fixable, %llu invalid\n",
                 static_cast<unsigned long long>(rows), rows == 1 ? "row" : "rows",
                 static_cast<unsigned long long>(perVerdict_[0]),
                 static_cast<unsigned long long>(perVerdict_[1]),
                 static_cast<unsigned long long>(perVerdict_[2]));
    std::vector<std::pair<std::uint64_t, std::pair<int, std::string>>> lines;
    for (const auto& [key, count] : perReason_) lines.push_back({count, key});
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
      return a.second.first != b.second.first ? a.second.first < b.second.first : a.first > b.first;
    });
    for (const auto& [count, key] : lines)
      std::fprintf(out, "  %-8s %10llu  %s\n",
                   qvxhost::verdictName(static_cast<qvxhost::Verdict>(key.first)),
                   static_cast<unsigned long long>(count), key.second.c_str());
  }

 private:
  std::uint64_t perVerdict_[3] = {0, 0, 0};
  std::map<std::pair<int, std::string>, std::uint64_t> perReason_;
};

// The size of a regular file at path, else 0.
std::uint64_t fileSize(const std::string& path) {
  struct stat info {};
  const int status = path == "-" ? ::fstat(STDIN_FILENO, &info) : ::stat(path.c_str(), &info);
  return status == 0 && S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// One input, opened and mapped before any row is written, so that the output
// has one set of columns for every input.
struct Input {
  std::string shown;  // the name in messages
  std::uint64_t size = 0;
  std::unique_ptr<qvxhost::TableReader> reader;
  qvxhost::TableRow row;  // the first data row once opened
  bool haveRow = false;
  qvxhost::ColumnMap map;
  std::size_t table = 0;  // its number in the merged columns
};

void sayReadError(const Input& input) {
  std::fprintf(stderr, "qvx: %s:%llu: %s\n", input.shown.c_str(),
               static_cast<unsigned long long>(input.reader->errorLine()),
               input.reader->error().c_str());
}

// Opens the input, maps its columns and adds them to merged. Returns false,
// after a message, when it cannot be read or mapped.
bool openInput(const std::string& path, const CheckOptions& options, qvxhost::MergedColumns& merged,
               Input& input) {
  input.shown = path == "-" ? "standard input" : path;
  input.size = fileSize(path);
  std::string error;
  input.reader = qvxhost::TableReader::open(path, &error);
  if (!input.reader) {
    std::fprintf(stderr, "qvx: cannot read %s: %s\n", input.shown.c_str(), error.c_str());
    return false;
  }
  input.reader->keepOverLimitRows();
  if (!input.reader->next(input.row)) {
    if (!input.reader->error().empty()) {
      sayReadError(input);
      return false;
    }
    return true;  // an empty input has no rows to check
  }
  qvxhost::MappingOptions mapping;
  mapping.columns = options.columns;
  mapping.noHeader = options.noHeader;
  const qvxhost::MappingResult mapped =
      qvxhost::mapColumns(input.row.fields(), input.reader->delimiter(), mapping);
  if (!mapped.map) {
    std::fprintf(stderr, "qvx: %s: %s", input.shown.c_str(), mapped.error.c_str());
    return false;
  }
  input.map = *mapped.map;
  const std::span<const std::string> first = input.row.fields();
  input.table = merged.addTable(input.map.firstRowIsHeader ? first : std::span<const std::string>(),
                                input.map, first.size());
  input.haveRow = !input.map.firstRowIsHeader || input.reader->next(input.row);
  return true;
}

struct CheckRun {
  const CheckOptions& options;
  qvxhost::ListChecker& checker;
  const qvxhost::MergedColumns& merged;
  CheckWriter& writer;
  CheckSummary& summary;
  CheckProgress& progress;
  std::uint64_t rows = 0;
  std::vector<std::string> fixed;               // a row's fields with its fix applied
  std::vector<std::string_view> values, extra;  // reused from row to row
};

// Checks the rows of one opened input. Returns false, after a message, when
// the reading stopped before the end (a read error, or what is not a table).
bool checkInput(CheckRun& run, Input& input) {
  if (!input.reader) return true;
  run.progress.startInput(input.shown, input.size);
  const std::size_t width = run.merged.placesOf(input.table).size();
  const bool inOrder = run.merged.placesInOrder(input.table);
  for (; input.haveRow; input.haveRow = input.reader->next(input.row)) {
    const qvxhost::CheckResult result = run.checker.checkRow(input.row, input.map);
    run.summary.add(result);
    run.progress.update(++run.rows, input.reader->bytesRead());
    if (run.options.onlyProblems && result.verdict == qvxhost::Verdict::kOk) continue;
    // The row goes out as it was read, never copied, unless a fix changes it.
    std::span<const std::string> fields = input.row.fields();
    if (run.options.fix && result.verdict == qvxhost::Verdict::kFixable) {
      run.fixed.assign(fields.begin(), fields.end());
      qvxhost::applyFix(result, input.map, run.fixed);
      fields = run.fixed;
    }
    const std::span<const std::string> beyond = fields.subspan(std::min(width, fields.size()));
    if (inOrder && fields.size() >= width) {
      run.writer.writeRow(fields.first(width), beyond, input.shown, input.row.line(), result);
      continue;
    }
    run.merged.place(input.table, fields, run.values);
    run.extra.assign(beyond.begin(), beyond.end());
    run.writer.writeRow(run.values, run.extra, input.shown, input.row.line(), result);
  }
  if (!input.reader->error().empty()) {
    run.progress.finish();
    sayReadError(input);
    return false;
  }
  return true;
}

}  // namespace

int runCheck(const QueryOptions& queryOptions, const CheckOptions& options) {
  std::vector<std::string> paths = options.inputs;
  if (paths.empty()) paths.push_back("-");
  std::vector<Input> inputs(paths.size());
  qvxhost::MergedColumns merged;
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (!openInput(paths[i], options, merged, inputs[i])) return kExitUsage;

  OpenIndex index;
  Answer failure;
  if (!openIndex(queryOptions, index, failure)) return printAnswer(queryOptions, failure);
  // The companion file knows the former names of places; without a usable
  // one the check goes on without them, as the Python package's does.
  qvxhost::geo::OpenResult companion = qvxhost::geo::GeoFile::openBeside(index.path);
  if (companion.status != qvxhost::geo::GeoOpenStatus::ok &&
      companion.status != qvxhost::geo::GeoOpenStatus::missing)
    std::fprintf(stderr, "qvx: %s; the check goes on without the former names of places\n",
                 companion.error.c_str());
  qvxhost::AddressChecker addressChecker(*index.converter, companion.file.get());
  qvxhost::ListChecker checker(addressChecker);
  CheckWriter writer(stdout, options.json);
  writer.setColumns(merged.hasHeader() ? merged.names() : std::vector<std::string>());
  CheckSummary summary;
  CheckProgress progress(stderr, ::isatty(STDERR_FILENO) == 1);
  CheckRun run{options, checker, merged, writer, summary, progress, 0, {}, {}, {}};

  bool readAll = true;
  for (Input& input : inputs) {
    readAll = checkInput(run, input);
    if (!readAll) break;
  }
  progress.finish();
  const bool written = writer.flush();
  summary.print(stderr);
  if (!written) {
    std::fprintf(stderr, "qvx: cannot write the output\n");
    return kExitUsage;
  }
  if (!readAll) return kExitUsage;
  return summary.allOk() ? kExitOk : kExitNotFound;
}

}  // namespace qvxtool

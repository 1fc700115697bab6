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
#include "host/check/table_check.h"
#include "host/input/table_reader.h"

namespace qvxtool {
namespace {

// Rows per verdict and, for rows that are not ok, per verdict and reason.
class CheckSummary {
 public:
  void add(const qvxhost::CheckResult& result) {
    ++perVerdict_[static_cast<int>(result.verdict)];
    if (result.verdict != qvxhost::Verdict::kOk)
      ++perReason_[{static_cast<int>(result.verdict),
                    std::string(qvxhost::reasonKind(result.reason))}];
  }
  bool allOk() const { return perVerdict_[1] == 0 && perVerdict_[2] == 0; }

  std::uint64_t rows() const { return perVerdict_[0] + perVerdict_[1] + perVerdict_[2]; }

  void print(std::FILE* out) const {
    std::fprintf(out, "qvx: checked %llu %s: %llu ok, %llu fixable, %llu invalid\n",
                 static_cast<unsigned long long>(rows()), rows() == 1 ? "row" : "rows",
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

struct CheckRun {
  const CheckOptions& options;
  qvxhost::AddressChecker& checker;
  CheckWriter& writer;
  CheckSummary& summary;
  CheckProgress& progress;
  std::uint64_t rows = 0;
};

// Checks the rows of one input. Returns false, after a message, when the
// input cannot be read or its columns cannot be mapped.
bool checkInput(CheckRun& run, const std::string& path) {
  const std::string shown = path == "-" ? "standard input" : path;
  std::string error;
  std::unique_ptr<qvxhost::TableReader> reader = qvxhost::TableReader::open(path, &error);
  if (!reader) {
    std::fprintf(stderr, "qvx: cannot read %s: %s\n", shown.c_str(), error.c_str());
    return false;
  }
  run.progress.startInput(shown, fileSize(path));
  qvxhost::TableCheckOptions options;
  options.columns = run.options.columns;
  options.noHeader = run.options.noHeader;
  options.fix = run.options.fix;
  qvxhost::TableCheckEvents events;
  events.header = [&](std::span<const std::string> names) { run.writer.setHeader(names); };
  events.row = [&](const qvxhost::TableRow& row, const qvxhost::CheckResult& result,
                   const qvxhost::RowFix& fix) {
    run.summary.add(result);
    run.progress.update(++run.rows, reader->bytesRead());
    if (!run.options.onlyProblems || result.verdict != qvxhost::Verdict::kOk)
      run.writer.writeRow(row.fields(), row.line(), result, fix);
    return true;
  };
  const qvxhost::TableCheckStop stop = qvxhost::checkTable(*reader, run.checker, options, events);
  if (stop.error.empty()) return true;
  run.progress.finish();
  if (reader->error().empty()) {
    std::fprintf(stderr, "qvx: %s: %s", shown.c_str(), stop.error.c_str());  // the columns' fault
  } else {
    std::fprintf(stderr, "qvx: %s:%llu: %s\n", shown.c_str(),
                 static_cast<unsigned long long>(stop.line), stop.error.c_str());
  }
  return false;
}

}  // namespace

int runCheck(const QueryOptions& queryOptions, const CheckOptions& options) {
  OpenIndex index;
  Answer failure;
  if (!openIndex(queryOptions, index, failure)) return printAnswer(queryOptions, failure);

  qvxhost::AddressChecker checker(*index.converter);
  CheckWriter writer(stdout, options.json);
  CheckSummary summary;
  CheckProgress progress(stderr, ::isatty(STDERR_FILENO) == 1);
  CheckRun run{options, checker, writer, summary, progress};

  std::vector<std::string> inputs = options.inputs;
  if (inputs.empty()) inputs.push_back("-");
  bool readAll = true;
  for (const std::string& input : inputs) {
    readAll = checkInput(run, input);
    if (!readAll) break;
  }
  progress.finish();
  const bool written = writer.flush();
  // An input that could not be read before its first row has said why; a
  // summary of no rows would only bury that.
  if (readAll || summary.rows() > 0) summary.print(stderr);
  if (!written) {
    std::fprintf(stderr, "qvx: cannot write the output\n");
    return kExitUsage;
  }
  if (!readAll) return kExitUsage;
  return summary.allOk() ? kExitOk : kExitNotFound;
}

}  // namespace qvxtool

/*
 * Builds an index from one ZIP code table in stages, where a failed stage ends the run with a
 * message and an exit status. The date is parsed, the input is read whole, split into rows and
 * validated, and only then does the library get the records, through a RecordSource. One
 * InterruptFlag is checked between stages and also passed to CreateIndex, so an interrupt at
 * either point ends with the same message. The ProgressDisplay holds the library's reason for a
 * refusal until the result is reported.
 */
#include "build_command.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "csv_reader.h"
#include "data_date.h"
#include "exit_status.h"
#include "file_kind.h"
#include "interrupt_flag.h"
#include "progress_display.h"
#include "qvxconv.h"
#include "record_source.h"

namespace qvxtool {
namespace {

// Binary mode hands the parser the CR and LF bytes as they are stored. An empty file is no failure
// here: text comes back empty and validation reports it.
bool readWholeFile(const std::string& path, std::string& text, std::string& error) {
  // Cleared so that a value left by an earlier call is not taken for the reason; if the open sets
  // none, the fixed text is used.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = errno != 0 ? std::strerror(errno) : "cannot be opened";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = "read error";
    return false;
  }
  text = std::move(buffer).str();
  return true;
}

void reportProblems(const std::string& input, const ValidatedInput& checked) {
  for (const InputProblem& problem : checked.problems) {
    if (problem.line > 0)
      std::fprintf(stderr, "%s:%d: %s\n", input.c_str(), problem.line, problem.message.c_str());
    else
      std::fprintf(stderr, "%s: %s\n", input.c_str(), problem.message.c_str());
  }
}

void reportCounts(const std::string& input, const ValidatedInput& checked) {
  // For 10 good rows of which the policy dropped 2, this prints "read 10 rows, kept 8 (2 duplicate
  // rows dropped)".
  std::fprintf(stderr, "%s: read %zu rows, kept %zu", input.c_str(), checked.rowsRead,
               checked.records.size());
  if (checked.duplicatesDropped > 0)
    std::fprintf(stderr, " (%zu duplicate row%s dropped)", checked.duplicatesDropped,
                 checked.duplicatesDropped == 1 ? "" : "s");
  std::fputc('\n', stderr);
}

// The library's reason for refusing the data, with the line of the record it
// refused (the one delivered last) when it names a record.
void reportRefusal(const std::string& input, const ProgressDisplay& display,
                   const RecordSource& source) {
  const std::string& refusal = display.refusal();
  if (refusal.empty()) return;
  const InputRecord* record = source.lastDelivered();
  // rfind from position 0 tests the prefix alone. The record is null-checked because a refusal can
  // come when none has been delivered.
  if (record != nullptr && refusal.rfind("record ", 0) == 0)
    std::fprintf(stderr, "%s:%d: %s\n", input.c_str(), record->line, refusal.c_str());
  else
    std::fprintf(stderr, "%s: %s\n", input.c_str(), refusal.c_str());
}

int interrupted(const InterruptFlag& flag, const std::string& output) {
  std::fprintf(stderr, "qvx: interrupted; %s is unchanged\n", output.c_str());
  // The flag can be cancelled with no signal number to report; the status is then that of Ctrl-C,
  // 130 where SIGINT is 2.
  return flag.signalNumber() != 0 ? flag.exitStatus() : 128 + SIGINT;
}

}  // namespace

int runBuild(const BuildOptions& options) {
  InterruptFlag interrupt;

  qvx::DataDate date = today();
  if (!options.date.empty()) {
    // Checked before the input is opened, so a mistyped date fails at once.
    const auto parsed = parseDataDate(options.date);
    if (!parsed) {
      std::fprintf(stderr, "qvx: --date %s is not a date of the form YYYY-MM-DD\n",
                   options.date.c_str());
      return kExitUsage;
    }
    date = *parsed;
  }

  std::string text;
  std::string error;
  if (!readWholeFile(options.input, text, error)) {
    std::fprintf(stderr, "qvx: cannot read %s: %s\n", options.input.c_str(), error.c_str());
    return kExitUsage;
  }
  if (interrupt.IsCancelled()) return interrupted(interrupt, options.output);

  const CsvTable table = parseCsv(text);
  if (!table.error.empty()) {
    std::fprintf(stderr, "%s:%d: %s\n", options.input.c_str(), table.errorLine,
                 table.error.c_str());
    return kExitRejected;
  }
  const ValidatedInput checked = validateRows(table, options.onDuplicate);
  reportProblems(options.input, checked);
  reportCounts(options.input, checked);
  if (!checked.ok()) {
    std::fprintf(stderr, "qvx: %zu problem%s in %s; no index written\n", checked.problems.size(),
                 checked.problems.size() == 1 ? "" : "s", options.input.c_str());
    return kExitRejected;
  }
  if (interrupt.IsCancelled()) return interrupted(interrupt, options.output);

  qvx::IndexCreator* rawCreator = nullptr;
  if (const std::int32_t opened = OpenQVXIDXCreator(&rawCreator); opened != qvx::ResultOk) {
    std::fprintf(stderr, "qvx: the library cannot build indexes: %s (result %d)\n",
                 qvx::DescribeResult(opened), static_cast<int>(opened));
    return kExitRejected;
  }
  // Takes ownership straight away, so every path below releases the creator.
  const std::unique_ptr<qvx::IndexCreator> creator(rawCreator);
  RecordSource source(checked.records);
  ProgressDisplay display(stderr, ::isatty(STDERR_FILENO) != 0);
  const std::int32_t result =
      creator->CreateIndex(&source, &date, options.output.c_str(), &interrupt, &display);
  // Ends the display before the messages below, which go to the same stream.
  display.finish();

  switch (result) {
    case qvx::CreateOk:
      std::fprintf(stderr, "qvx: wrote %s: %zu ZIP codes, data date %s\n", options.output.c_str(),
                   checked.records.size(), formatDataDate(date).c_str());
      return kExitOk;
    case qvx::CreateCancelled:
      return interrupted(interrupt, options.output);
    default: {
      reportRefusal(options.input, display, source);
      std::string kind;
      if (result == qvx::CreateFileError) kind = describeIrregularFile(options.output);
      // The temporary string behind the %s lives until the call ends, so its c_str() is valid
      // while fprintf reads it.
      std::fprintf(stderr, "qvx: cannot build %s%s: %s (result %d)\n", options.output.c_str(),
                   kind.empty() ? "" : (" (" + kind + ")").c_str(),
                   qvx::DescribeCreateResult(result), static_cast<int>(result));
      return result == qvx::CreateFileError ? kExitUsage : kExitRejected;
    }
  }
}

}  // namespace qvxtool

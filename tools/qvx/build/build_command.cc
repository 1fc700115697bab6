#include "build/build_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include "exit_status.h"
#include "host/build/build_heap.h"
#include "host/build/data_date.h"
#include "host/build/fault_log.h"
#include "host/build/input_pass.h"
#include "host/build/output_guard.h"
#include "host/build/record_source.h"
#include "host/build/report_file.h"
#include "host/input/file_kind.h"
#include "interrupt_flag.h"
#include "progress_display.h"
#include "qvxconv.h"

namespace qvxtool {

using qvxhost::BadRow;
using qvxhost::BuildHeap;
using qvxhost::cannotCreate;
using qvxhost::describeIrregularFile;
using qvxhost::FaultLog;
using qvxhost::formatDataDate;
using qvxhost::InputOutcome;
using qvxhost::isAnInput;
using qvxhost::localDateOf;
using qvxhost::Location;
using qvxhost::notToReplace;
using qvxhost::openInputs;
using qvxhost::parseDataDate;
using qvxhost::readInputs;
using qvxhost::RecordSource;
using qvxhost::ReportFile;
using qvxhost::RowChecker;
using qvxhost::today;
namespace {

std::string rows(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " row" : " rows");
}

// The library's reason for refusing the data, with the file and line of the
// record it refused (the one delivered last) when it names a record.
void reportRefusal(const std::vector<std::string>& inputs, const ProgressDisplay& display,
                   const RecordSource& source) {
  const std::string& refusal = display.refusal();
  if (refusal.empty()) return;
  const std::optional<Location> record = source.lastDelivered();
  if (record && refusal.rfind("record ", 0) == 0 && record->file < inputs.size())
    std::fprintf(stderr, "%s:%" PRIu64 ": %s\n", inputs[record->file].c_str(), record->line,
                 refusal.c_str());
  else
    std::fprintf(stderr, "qvx: %s\n", refusal.c_str());
}

int interrupted(const InterruptFlag& flag, const std::string& output) {
  std::fprintf(stderr, "qvx: interrupted; %s is unchanged\n", output.c_str());
  return flag.signalNumber() != 0 ? flag.exitStatus() : 128 + SIGINT;
}

// The newest modification date of the inputs: the data is as new as its
// newest file. Standard input counts with its own time (a pipe's is now).
qvx::DataDate newestInputDate(const std::vector<std::string>& inputs) {
  std::time_t newest = 0;
  for (const std::string& input : inputs) {
    struct stat info {};
    const int got = input == "-" ? ::fstat(STDIN_FILENO, &info) : ::stat(input.c_str(), &info);
    if (got == 0 && info.st_mtime > newest) newest = info.st_mtime;
  }
  return newest != 0 ? localDateOf(newest) : today();
}

// The checks made before any input is read. Returns 0 or the exit status.
int checkOutputs(const BuildOptions& options) {
  if (const auto why = cannotCreate(options.output)) {
    std::fprintf(stderr, "qvx: cannot write %s: %s\n", options.output.c_str(), why->c_str());
    return kExitUsage;
  }
  if (!options.force) {
    if (const auto why = notToReplace(options.output, options.inputs)) {
      std::fprintf(stderr, "qvx: will not write over %s: %s; give --force to replace it\n",
                   options.output.c_str(), why->c_str());
      return kExitUsage;
    }
  }
  if (options.report.empty()) return 0;
  std::optional<std::string> why = cannotCreate(options.report);
  if (!why) why = isAnInput(options.report, options.inputs);
  if (!why) why = isAnInput(options.report, {options.output});
  if (why) {
    std::fprintf(stderr, "qvx: cannot write the report %s: %s\n", options.report.c_str(),
                 why->c_str());
    return kExitUsage;
  }
  return 0;
}

// Writes the rows that fail only after the last row, closes the report.
int finishReport(const BuildOptions& options, ReportFile& report,
                 const std::vector<BadRow>& lateBadRows) {
  if (!report.isOpen()) return 0;
  for (const BadRow& bad : lateBadRows)
    report.add(options.inputs[bad.at.file], bad.at.line, bad.faults, bad.rowText);
  std::string error;
  if (report.close(&error)) return 0;
  std::fprintf(stderr, "qvx: cannot write the report %s: %s\n", options.report.c_str(),
               error.c_str());
  return kExitUsage;
}

// Reports the faults. Returns 0 when the build goes on, else the exit status.
int reportFaults(const BuildOptions& options, const FaultLog& log, const RowChecker& checker) {
  if (log.empty()) return 0;
  if (!options.quiet || !options.skipInvalid) {
    std::fprintf(stderr, "qvx: %" PRIu64 " of %s %s faults%s:\n", checker.badRows(),
                 rows(checker.rowsRead()).c_str(), checker.badRows() == 1 ? "has" : "have",
                 options.skipInvalid ? ", left out of the index" : "");
    log.print(stderr);
  }
  if (options.skipInvalid) return 0;
  const std::uint64_t good = checker.records().rows.size();
  std::fprintf(stderr, "qvx: no index written. %s%s\n",
               good == 0 ? "No row is free of faults."
                         : ("To build one from the " + std::to_string(good) + " good " +
                            (good == 1 ? "row" : "rows") + " anyway, add --skip-invalid.")
                               .c_str(),
               options.report.empty() ? " --report FILE lists every bad row." : "");
  return kExitRejected;
}

std::string keptText(const RowChecker& checker, std::size_t kept) {
  std::string text = "kept " + std::to_string(kept) + " of " + rows(checker.rowsRead());
  if (checker.badRows() > 0) text += ", left out " + rows(checker.badRows()) + " with faults";
  if (checker.duplicatesDropped() > 0)
    text += ", left out " + std::to_string(checker.duplicatesDropped()) + " duplicate " +
            (checker.duplicatesDropped() == 1 ? "row" : "rows");
  if (checker.statesFromCities() > 0)
    text += ", took " + std::to_string(checker.statesFromCities()) + " military state" +
            (checker.statesFromCities() == 1 ? "" : "s") + " from city names";
  return text;
}

}  // namespace

int runBuild(const BuildOptions& options) {
  InterruptFlag interrupt;
  const BuildHeap heap;

  std::optional<qvx::DataDate> givenDate;
  if (!options.date.empty()) {
    givenDate = parseDataDate(options.date);
    if (!givenDate) {
      std::fprintf(stderr, "qvx: --date %s %s\n", options.date.c_str(),
                   qvxhost::dataDateFault(options.date).c_str());
      return kExitUsage;
    }
  }
  if (const int status = checkOutputs(options); status != 0) return status;
  auto readers = openInputs(options.inputs);
  if (readers.empty()) return kExitUsage;
  qvx::DataDate date = givenDate ? *givenDate : newestInputDate(options.inputs);

  ReportFile report;
  if (std::string error; !options.report.empty() && !report.open(options.report, &error)) {
    std::fprintf(stderr, "qvx: cannot write the report %s: %s\n", options.report.c_str(),
                 error.c_str());
    return kExitUsage;
  }
  FaultLog log(options.inputs, options.maxErrors);
  RowChecker checker(log, options.onDuplicate);
  switch (readInputs(readers, options.inputs, {options.mapping, options.quiet}, checker, report,
                     interrupt)) {
    case InputOutcome::complete:
      break;
    case InputOutcome::cancelled:
      return interrupted(interrupt, options.output);
    case InputOutcome::rejected:
      return kExitRejected;
    case InputOutcome::readError:
      return kExitUsage;
  }
  readers.clear();
  const std::vector<BadRow> lateBadRows = checker.finish();
  if (const int status = finishReport(options, report, lateBadRows); status != 0) return status;
  if (const int status = reportFaults(options, log, checker); status != 0) return status;
  if (checker.records().rows.empty()) {
    std::fprintf(
        stderr, "qvx: no index written: %s\n",
        checker.rowsRead() == 0 ? "the input has no data rows" : "no row is free of faults");
    return kExitRejected;
  }

  qvx::IndexCreator* rawCreator = nullptr;
  if (const std::int32_t opened = OpenQVXIDXCreator(&rawCreator); opened != qvx::ResultOk) {
    std::fprintf(stderr, "qvx: the library cannot build indexes: %s (result %d)\n",
                 qvx::DescribeResult(opened), static_cast<int>(opened));
    return kExitRejected;
  }
  const std::unique_ptr<qvx::IndexCreator> creator(rawCreator);
  const std::size_t kept = checker.records().rows.size();
  RecordSource source(checker.takeRecords());
  // Quiet builds show no progress but keep the library's reason for a refusal.
  ProgressDisplay display(options.quiet ? nullptr : stderr,
                          !options.quiet && ::isatty(STDERR_FILENO) != 0);
  const std::int32_t result =
      creator->CreateIndex(&source, &date, options.output.c_str(), &interrupt, &display);
  display.finish();

  switch (result) {
    case qvx::CreateOk:
      if (!options.quiet)
        std::fprintf(stderr, "qvx: wrote %s: %zu ZIP code%s (%s), data date %s (%s)\n",
                     options.output.c_str(), kept, kept == 1 ? "" : "s",
                     keptText(checker, kept).c_str(), formatDataDate(date).c_str(),
                     givenDate ? "given by --date"
                               : "the newest modification date of the input; --date sets another");
      return kExitOk;
    case qvx::CreateCancelled:
      return interrupted(interrupt, options.output);
    default: {
      reportRefusal(options.inputs, display, source);
      std::string kind;
      if (result == qvx::CreateFileError) kind = describeIrregularFile(options.output);
      std::fprintf(stderr, "qvx: cannot build %s%s: %s (result %d)\n", options.output.c_str(),
                   kind.empty() ? "" : (" (" + kind + ")").c_str(),
                   qvx::DescribeCreateResult(result), static_cast<int>(result));
      return result == qvx::CreateFileError ? kExitUsage : kExitRejected;
    }
  }
}

}  // namespace qvxtool

/*
 * Turns the command's options into a build request, runs the build and maps its outcome to an exit
 * status. The date and the sources are parsed first, so a malformed one ends the command before
 * buildIndex starts. One InterruptFlag spans the whole run: buildIndex receives it, and a
 * cancelled outcome reads the signal from it.
 */
#include "build/build_command.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "exit_status.h"
#include "host/build/data_date.h"
#include "host/build/index_build.h"
#include "interrupt_flag.h"
#include "progress_display.h"
#include "qvxconv.h"

namespace qvxtool {
namespace {

// If the flag holds no signal number, the status falls back to that of Ctrl-C, 128 + 2 = 130.
int interrupted(const InterruptFlag& flag, const std::string& output) {
  std::fprintf(stderr, "qvx: interrupted; %s is unchanged\n", output.c_str());
  return flag.signalNumber() != 0 ? flag.exitStatus() : 128 + SIGINT;
}

}  // namespace

int runBuild(const BuildOptions& options) {
  InterruptFlag interrupt;
  qvxhost::BuildRequest request;
  if (!options.date.empty()) {
    request.date = qvxhost::parseDataDate(options.date);
    if (!request.date) {
      std::fprintf(stderr, "qvx: --date %s %s\n", options.date.c_str(),
                   qvxhost::dataDateFault(options.date).c_str());
      return kExitUsage;
    }
    // Set only for a date from the options, which tells it apart from one taken from the inputs.
    request.dateGiven = true;
  }
  request.inputs = options.inputs;
  request.output = options.output;
  request.onDuplicate = options.onDuplicate;
  request.mapping = options.mapping;
  request.maxErrors = options.maxErrors;
  request.report = options.report;
  request.skipInvalid = options.skipInvalid;
  request.force = options.force;
  request.quiet = options.quiet;
  for (const std::string& text : options.sources) {
    const std::optional<qvxhost::geo::GeoSource> source = qvxhost::parseSource(text);
    if (!source) {
      std::fprintf(stderr, "qvx: --source %s is not NAME|YYYY-MM-DD|LICENCE|CREDIT\n",
                   text.c_str());
      return kExitUsage;
    }
    request.sources.push_back(*source);
  }

  // Quiet builds show no progress.
  ProgressDisplay display(options.quiet ? nullptr : stderr,
                          !options.quiet && ::isatty(STDERR_FILENO) != 0);
  const qvxhost::BuildOutcome outcome =
      qvxhost::buildIndex(request, nullptr, stderr, interrupt, display);
  // Must precede the switch: interrupted() prints to the same stream and would otherwise continue
  // the bar's line.
  display.finish();
  switch (outcome) {
    case qvxhost::BuildOutcome::built:
      return kExitOk;
    case qvxhost::BuildOutcome::usage:
    case qvxhost::BuildOutcome::output:
      return kExitUsage;
    case qvxhost::BuildOutcome::rejected:
      return kExitRejected;
    case qvxhost::BuildOutcome::cancelled:
      return interrupted(interrupt, options.output);
  }
  // Reached only by an outcome that has no case above; it counts as a failed build.
  return kExitRejected;
}

}  // namespace qvxtool

/*
 * Builds an index from input rows, and beside it a companion file when the rows carry places. run
 * checks the outputs, opens the inputs, reads and checks the rows, closes the report of bad rows,
 * prints the faults and then lets the library create the index. The steps before the last return
 * an outcome to end the build or nullopt to go on. Rows pass through checker_, which shares log_
 * with the printing step; the place fields wait in places_ until the kept records are known. The
 * companion file comes last because it needs the identity of the finished index.
 */
#include "host/build/index_build.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstring>
#include <ctime>
#include <memory>

#include "common/ascii.h"
#include "host/build/data_date.h"
#include "host/build/fault_log.h"
#include "host/build/output_guard.h"
#include "host/build/place_log.h"
#include "host/build/record_source.h"
#include "host/geo/geo_writer.h"
#include "host/geo/index_identity.h"
#include "host/input/file_kind.h"

namespace qvxhost {
namespace {

std::string rows(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " row" : " rows");
}

// Forwards every report to the caller's sink and keeps the text of the
// library's last refusal (why the build fails), without its prefix.
class RefusalKeeper final : public qvx::ProgressSink {
 public:
  explicit RefusalKeeper(qvx::ProgressSink& next) : next_(next) {}

  // Only the latest refusal is kept, copied into refusal_ so that it outlasts the report; the
  // prefix length leaves out the terminator that sizeof counts.
  int Report(const qvx::ProgressInfo* info, std::int32_t reserved) override {
    // A build sends hundreds of thousands of reports, nearly all the text of
    // a step: one look at the first byte passes them by.
    if (info != nullptr && info->text != nullptr && info->text[0] == qvx::kRefusedPrefix[0] &&
        std::strncmp(info->text, qvx::kRefusedPrefix, sizeof qvx::kRefusedPrefix - 1) == 0)
      refusal_ = info->text + (sizeof qvx::kRefusedPrefix - 1);
    // The keeper only listens: the caller's sink gets every report, and its return value goes back
    // unchanged.
    return next_.Report(info, reserved);
  }

  const std::string& refusal() const { return refusal_; }

 private:
  qvx::ProgressSink& next_;
  std::string refusal_;
};

// One build: the request, where its messages go, and what it has found.
class IndexBuild {
 public:
  // The request is kept by reference and must outlive the build. log_ is declared before checker_
  // and therefore constructed first, which matters because checker_ is given the log.
  IndexBuild(const BuildRequest& request, std::FILE* messages)
      : request_(request),
        out_(messages),
        log_(request.inputs, request.maxErrors),
        checker_(log_, request.onDuplicate) {}

  BuildOutcome run(const RowFeed* feed, qvx::CancelFlag& cancel, qvx::ProgressSink& progress);

 private:
  // "PROGRAM: TEXT\n" on the messages stream.
  void say(const std::string& text) const {
    std::fprintf(out_, "%s: %s\n", request_.program.c_str(), text.c_str());
  }
  std::optional<BuildOutcome> checkOutputs() const;
  std::optional<BuildOutcome> readRows(const RowFeed* feed, qvx::CancelFlag& cancel);
  std::optional<BuildOutcome> finishReport(const std::vector<BadRow>& lateBadRows);
  std::optional<BuildOutcome> reportFaults() const;
  BuildOutcome create(qvx::CancelFlag& cancel, qvx::ProgressSink& progress);
  std::vector<qvxhost::geo::GeoSource> countedSources(const KeptPlaces& kept) const;
  BuildOutcome writeCompanion(const std::vector<qvxhost::geo::GeoRow>& rows) const;
  void reportRefusal(const std::string& refusal, const RecordSource& source) const;
  std::string keptText(std::size_t kept) const;
  qvx::DataDate newestInputDate() const;

  const BuildRequest& request_;
  std::FILE* out_;
  FaultLog log_;
  RowChecker checker_;
  ReportFile report_;
  std::vector<std::unique_ptr<TableReader>> readers_;  // the input files, until read
  PlaceLog places_;  // the place fields of the good rows, until the records are handed over
  std::vector<qvxhost::geo::GeoSource> sources_;  // the request's, with their kept rows counted
  bool fed_ = false;                              // the rows came from a RowFeed
};

std::optional<BuildOutcome> IndexBuild::checkOutputs() const {
  const std::string& output = request_.output;
  // Both tests hold even with --force, which lifts only the refusal below.
  std::optional<std::string> why = cannotCreate(output);
  if (!why) why = cannotReplace(output);
  if (why) {
    say("cannot write " + output + ": " + *why);
    return BuildOutcome::output;
  }
  if (!request_.force) {
    if (const auto reason = notToReplace(output, request_.inputs)) {
      say("will not write over " + output + ": " + *reason + "; give --force to replace it");
      return BuildOutcome::usage;
    }
  }
  if (request_.report.empty()) return std::nullopt;
  why = cannotCreate(request_.report);
  // The report may be neither an input nor the index itself; the line after this one reuses the
  // test with the output as the only name. --force does not lift this.
  if (!why) why = isAnInput(request_.report, request_.inputs);
  if (!why) why = isAnInput(request_.report, {output});
  if (why) {
    say("cannot write the report " + request_.report + ": " + *why);
    return BuildOutcome::usage;
  }
  return std::nullopt;
}

std::optional<BuildOutcome> IndexBuild::readRows(const RowFeed* feed, qvx::CancelFlag& cancel) {
  // Rows come either from the feed or from the opened files. Only the file reader is given
  // places_, so a fed build collects no place fields there.
  const InputOutcome read =
      feed != nullptr
          ? (*feed)(checker_, report_, cancel)
          : readInputs(readers_, request_.inputs, {request_.mapping, request_.quiet, &places_},
                       checker_, report_, cancel, out_);
  // The readers are done with whatever the outcome; letting them go here frees them before the
  // index is built.
  readers_.clear();
  if (read == InputOutcome::rejected && fed_ && checker_.full())
    say("an index holds at most " + std::to_string(qvx::kMaxIndexRecords) +
        " ZIP codes, and the input has more");
  switch (read) {
    case InputOutcome::complete:
      return std::nullopt;
    case InputOutcome::cancelled:
      return BuildOutcome::cancelled;
    case InputOutcome::rejected:
      return BuildOutcome::rejected;
    case InputOutcome::readError:
      return BuildOutcome::usage;
  }
  return BuildOutcome::rejected;
}

// Writes the rows that fail only after the last row, closes the report.
std::optional<BuildOutcome> IndexBuild::finishReport(const std::vector<BadRow>& lateBadRows) {
  if (!report_.isOpen()) return std::nullopt;
  for (const BadRow& bad : lateBadRows)
    report_.add(request_.inputs[bad.at.file], bad.at.line, bad.faults, bad.rowText);
  std::string error;
  // A write error may show only at close, so its result decides; a report that cannot be completed
  // ends the build before an index is written.
  if (report_.close(&error)) return std::nullopt;
  say("cannot write the report " + request_.report + ": " + error);
  return BuildOutcome::usage;
}

std::optional<BuildOutcome> IndexBuild::reportFaults() const {
  if (log_.empty()) return std::nullopt;
  // With --quiet the faults are printed only if they stop the build.
  if (!request_.quiet || !request_.skipInvalid) {
    say(std::to_string(checker_.badRows()) + " of " + rows(checker_.rowsRead()) +
        (checker_.badRows() == 1 ? " has" : " have") + " faults" +
        (request_.skipInvalid ? ", left out of the index" : "") + ":");
    log_.print(out_);
  }
  if (request_.skipInvalid) return std::nullopt;
  // With no good row the hint about --skip-invalid is left out, as it could not give an index.
  const std::uint64_t good = checker_.records().size();
  say(std::string("no index written. ") +
      (good == 0 ? "No row is free of faults."
                 : "To build one from the " + std::to_string(good) + " good " +
                       (good == 1 ? "row" : "rows") + " anyway, add --skip-invalid.") +
      (request_.report.empty() ? " --report FILE lists every bad row." : ""));
  return BuildOutcome::rejected;
}

// The library's reason for refusing the data, with the file and line of the
// record it refused (the one delivered last) when it names a record.
void IndexBuild::reportRefusal(const std::string& refusal, const RecordSource& source) const {
  if (refusal.empty()) return;
  const std::optional<Location> record = source.lastDelivered();
  // rfind at position 0 is a prefix test. The file number is checked before it is used as an
  // index; a location outside the input names falls back to the plain message.
  if (record && refusal.rfind("record ", 0) == 0 && record->file < request_.inputs.size())
    std::fprintf(out_, "%s:%" PRIu64 ": %s\n", request_.inputs[record->file].c_str(), record->line,
                 refusal.c_str());
  else
    say(refusal);
}

std::string IndexBuild::keptText(std::size_t kept) const {
  std::string text = "kept " + std::to_string(kept) + " of " + rows(checker_.rowsRead());
  if (checker_.badRows() > 0) text += ", left out " + rows(checker_.badRows()) + " with faults";
  if (checker_.duplicatesDropped() > 0)
    text += ", left out " + std::to_string(checker_.duplicatesDropped()) + " duplicate " +
            (checker_.duplicatesDropped() == 1 ? "row" : "rows");
  if (checker_.statesFromCities() > 0)
    text += ", took " + std::to_string(checker_.statesFromCities()) + " military state" +
            (checker_.statesFromCities() == 1 ? "" : "s") + " from city names";
  return text;
}

// The newest modification date of the inputs: the data is as new as its
// newest file. Standard input counts with its own time (a pipe's is now).
qvx::DataDate IndexBuild::newestInputDate() const {
  // Zero stands for no date found. An input that cannot be examined is passed over, and if none
  // gives a time the answer is today's date.
  std::time_t newest = 0;
  for (const std::string& input : request_.inputs) {
    struct stat info {};
    const int got = input == "-" ? ::fstat(STDIN_FILENO, &info) : ::stat(input.c_str(), &info);
    if (got == 0 && info.st_mtime > newest) newest = info.st_mtime;
  }
  return newest != 0 ? localDateOf(newest) : today();
}

BuildOutcome IndexBuild::create(qvx::CancelFlag& cancel, qvx::ProgressSink& progress) {
  qvx::IndexCreator* rawCreator = nullptr;
  if (const std::int32_t opened = OpenQVXIDXCreator(&rawCreator); opened != qvx::ResultOk) {
    say(std::string("the library cannot build indexes: ") + qvx::DescribeResult(opened) +
        " (result " + std::to_string(opened) + ")");
    return BuildOutcome::rejected;
  }
  const std::unique_ptr<qvx::IndexCreator> creator(rawCreator);
  // Counted now, since the records are handed to the source below and the closing message still
  // needs the number.
  const std::size_t kept = checker_.records().size();
  qvx::DataDate date = request_.date ? *request_.date : fed_ ? today() : newestInputDate();
  // These steps must stay in this order: take and countedSources both read the checker's records,
  // and takeRecords then gives them away.
  const KeptPlaces places = places_.take(checker_.records());
  if (!places.rows.empty()) sources_ = countedSources(places);
  RecordSource source(checker_.takeRecords());
  RefusalKeeper keeper(progress);
  const std::string& output = request_.output;
  const std::int32_t result =
      creator->CreateIndex(&source, &date, output.c_str(), &cancel, &keeper);
  switch (result) {
    case qvx::CreateOk:
      if (!request_.quiet)
        say("wrote " + output + ": " + std::to_string(kept) + " ZIP code" + (kept == 1 ? "" : "s") +
            " (" + keptText(kept) + "), data date " + formatDataDate(date) + " (" +
            (request_.dateGiven ? "given by --date"
             : fed_             ? "today; --date sets another"
                    : "the newest modification date of the input; --date sets another") +
            ")");
      return places.rows.empty() ? BuildOutcome::built : writeCompanion(places.rows);
    case qvx::CreateCancelled:
      return BuildOutcome::cancelled;
    default: {
      reportRefusal(keeper.refusal(), source);
      std::string kind;
      // For a file error, describeIrregularFile may add what kind of file the output is; an empty
      // text adds nothing.
      if (result == qvx::CreateFileError) kind = describeIrregularFile(output);
      say("cannot build " + output + (kind.empty() ? "" : " (" + kind + ")") + ": " +
          qvx::DescribeCreateResult(result) + " (result " + std::to_string(result) + ")");
      return result == qvx::CreateFileError ? BuildOutcome::output : BuildOutcome::rejected;
    }
  }
}

// The request's sources, each with the number of kept rows whose `source`
// column names it (any letter case); every kept row when no row names one.
std::vector<qvxhost::geo::GeoSource> IndexBuild::countedSources(const KeptPlaces& kept) const {
  std::vector<qvxhost::geo::GeoSource> sources = request_.sources;
  // rowsOfSource runs parallel to this list: entry n counts the kept rows of names[n]. If "Alpha"
  // has 30 rows and "ALPHA" 12, a source named Alpha gets 42.
  const std::vector<std::string>& names = places_.sourceNames();
  std::uint32_t named = 0;
  for (qvxhost::geo::GeoSource& source : sources) {
    source.rowCount = 0;
    for (std::size_t n = 0; n < names.size(); ++n)
      if (qvx::internal::equalIgnoringCase(names[n].c_str(), source.name.c_str()))
        source.rowCount += kept.rowsOfSource[n];
    named += source.rowCount;
  }
  // One matching row is enough to skip this: a source that no row names then keeps its count of 0.
  if (named == 0)
    for (qvxhost::geo::GeoSource& source : sources)
      source.rowCount = static_cast<std::uint32_t>(checker_.records().size());
  return sources;
}

BuildOutcome IndexBuild::writeCompanion(const std::vector<qvxhost::geo::GeoRow>& rows) const {
  const std::string path = qvxhost::geo::companionPathFor(request_.output);
  // Read back from the index just written, so this must run after CreateIndex has succeeded. A
  // failure here or below is reported as an output failure, but the index stays in place.
  const qvxhost::geo::IdentityResult identity = qvxhost::geo::readIndexIdentity(request_.output);
  if (!identity.ok) {
    say("cannot write " + path + ": " + identity.error);
    return BuildOutcome::output;
  }
  const qvxhost::geo::WriteResult written =
      qvxhost::geo::writeGeoFile(path, rows, sources_, identity.identity);
  if (!written.ok) {
    say("cannot write " + path + ": " + written.error);
    return BuildOutcome::output;
  }
  if (!request_.quiet)
    say("wrote " + path + ": " + std::to_string(written.placed) + " ZIP code" +
        (written.placed == 1 ? "" : "s") + " with a position, " + std::to_string(written.unplaced) +
        " without");
  return BuildOutcome::built;
}

BuildOutcome IndexBuild::run(const RowFeed* feed, qvx::CancelFlag& cancel,
                             qvx::ProgressSink& progress) {
  if (const auto ended = checkOutputs()) return *ended;
  fed_ = feed != nullptr;
  if (feed == nullptr) {
    readers_ = openInputs(request_.inputs, request_.program, out_);
    if (readers_.empty()) return BuildOutcome::usage;
  }
  // Opened before the first row, since the report is handed to the reading step, and after the
  // inputs, so that a failure to open those leaves the report alone.
  if (std::string error; !request_.report.empty() && !report_.open(request_.report, &error)) {
    say("cannot write the report " + request_.report + ": " + error);
    return BuildOutcome::usage;
  }
  if (const auto ended = readRows(feed, cancel)) return *ended;
  // Some faults show only once every row is known, so finish must run before the report is closed
  // and the faults are printed.
  const std::vector<BadRow> lateBadRows = checker_.finish();
  // Closed before the faults are judged, so that the report is complete even when the build is
  // then rejected.
  if (const auto ended = finishReport(lateBadRows)) return *ended;
  if (const auto ended = reportFaults()) return *ended;
  // Reached with an input that has no rows, or with --skip-invalid when every row was bad.
  if (checker_.records().empty()) {
    say(std::string("no index written: ") +
        (checker_.rowsRead() == 0 ? "the input has no data rows" : "no row is free of faults"));
    return BuildOutcome::rejected;
  }
  return create(cancel, progress);
}

}  // namespace

std::optional<qvxhost::geo::GeoSource> parseSource(std::string_view text) {
  std::string_view parts[3];
  // Cuts three fields at the first three bars and leaves the rest in text:
  // "Survey|2024-01-31|x|a|b" gives "Survey", the date, "x" and "a|b". Fewer than three bars give
  // nullopt.
  for (std::string_view& part : parts) {
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    part = text.substr(0, bar);
    text.remove_prefix(bar + 1);
  }
  // A name and a real date are required, while the last two fields may be empty. The row count
  // starts at 0 and countedSources sets it later.
  if (parts[0].empty() || !parseDataDate(parts[1])) return std::nullopt;
  return qvxhost::geo::GeoSource{std::string(parts[0]), std::string(parts[1]), 0,
                                 std::string(parts[2]), std::string(text)};
}

BuildOutcome buildIndex(const BuildRequest& request, const RowFeed* feed, std::FILE* messages,
                        qvx::CancelFlag& cancel, qvx::ProgressSink& progress) {
  IndexBuild build(request, messages);
  return build.run(feed, cancel, progress);
}

}  // namespace qvxhost

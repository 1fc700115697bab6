#include "build_source.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "gil_lock.h"
#include "host/build/data_date.h"
#include "host/build/index_build.h"
#include "python_types.h"
#include "qvxconv.h"

namespace qvxpy {
namespace {

// Passes progress reports to the Python callback and turns Ctrl-C, or an
// exception of the callback, into a cancelled build. The first such
// exception is kept to be raised again once the library has returned.
// REQUIRES: the GIL is held for the whole build (see the header).
class PythonBuildHooks final : public qvx::ProgressSink, public qvx::CancelFlag {
 public:
  explicit PythonBuildHooks(const py::object& progress) : progress_(progress) {}

  int Report(const qvx::ProgressInfo* info, std::int32_t) override {
    if (failure_ || progress_.is_none()) return 0;
    try {
      progress_(py::str(info->text), static_cast<double>(info->fraction));
    } catch (py::error_already_set& error) {
      failure_ = std::make_unique<py::error_already_set>(std::move(error));
    }
    return 0;
  }

  std::int32_t IsCancelled() override {
    // Runs the interpreter's signal handlers; the default one of SIGINT
    // raises KeyboardInterrupt. Cheap when no signal is pending.
    if (!failure_ && PyErr_CheckSignals() != 0)
      failure_ = std::make_unique<py::error_already_set>();
    return failure_ ? 1 : 0;
  }

  // Raises the kept exception, if any.
  void raiseFailure() {
    if (failure_) {
      failure_->restore();
      throw py::error_already_set();
    }
  }

 private:
  py::object progress_;
  std::unique_ptr<py::error_already_set> failure_;
};

// The build's messages, gathered in memory as the tool would print them.
class MessageBuffer {
 public:
  MessageBuffer() : stream_(::open_memstream(&data_, &size_)) {
    if (stream_ == nullptr) throw std::bad_alloc();
  }
  ~MessageBuffer() {
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(data_);
  }
  MessageBuffer(const MessageBuffer&) = delete;
  MessageBuffer& operator=(const MessageBuffer&) = delete;

  std::FILE* stream() { return stream_; }
  // Everything written so far; the stream stays open.
  std::string text() {
    std::fflush(stream_);
    return std::string(data_ == nullptr ? "" : data_, size_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

qvxhost::DuplicatePolicy policyOf(const std::string& name) {
  if (name == "error") return qvxhost::DuplicatePolicy::kError;
  if (name == "first") return qvxhost::DuplicatePolicy::kFirst;
  if (name == "last") return qvxhost::DuplicatePolicy::kLast;
  raiseValueError("on_duplicate is 'error', 'first' or 'last'");
}

// The one build of a thread at a time: a progress callback that starts
// another would wait for itself for ever.
thread_local bool buildRunning = false;

std::string run(qvxhost::BuildRequest& request, const qvxhost::RowFeed* feed,
                const BuildSettings& settings) {
  if (buildRunning)
    throw py::value_error(
        "a build is running on this thread already; a progress callback "
        "cannot start another");
  if (settings.output.find('\0') != std::string::npos)
    raiseValueError("the path holds a NUL character");
  request.program = "qvxconv";
  request.output = settings.output;
  request.onDuplicate = policyOf(settings.onDuplicate);
  request.skipInvalid = settings.skipInvalid;
  request.report = settings.report;
  const auto [year, month, day] = settings.date;
  if (year != 0) {
    request.date = qvx::DataDate{static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                                 static_cast<std::uint16_t>(year)};
    request.dateGiven = true;
  }
  // The library runs one build at a time in a process; the GIL alone does not
  // ensure it, since the progress callback may let another thread run.
  static std::mutex oneBuildAtATime;
  GilFriendlyLock held(oneBuildAtATime);
  buildRunning = true;
  struct Done {
    ~Done() { buildRunning = false; }
  } done;
  MessageBuffer messages;
  PythonBuildHooks hooks(settings.progress);
  const qvxhost::BuildOutcome outcome =
      qvxhost::buildIndex(request, feed, messages.stream(), hooks, hooks);
  hooks.raiseFailure();
  const std::string text = messages.text();
  switch (outcome) {
    case qvxhost::BuildOutcome::built:
      return text;
    case qvxhost::BuildOutcome::output:
      raiseBuildFailure(BuildFailure::output, text, settings.output);
    case qvxhost::BuildOutcome::cancelled:
      PyErr_SetNone(PyExc_KeyboardInterrupt);
      throw py::error_already_set();
    case qvxhost::BuildOutcome::usage:
    case qvxhost::BuildOutcome::rejected:
      break;
  }
  raiseBuildFailure(BuildFailure::input, text, settings.output);
}

}  // namespace

std::string buildFromFiles(const std::vector<std::string>& files, const BuildSettings& settings) {
  for (const std::string& file : files)
    if (file.find('\0') != std::string::npos) raiseValueError("a path holds a NUL character");
  qvxhost::BuildRequest request;
  request.inputs = files;
  return run(request, nullptr, settings);
}

std::string buildFromRows(const std::vector<PythonRow>& rows, const BuildSettings& settings) {
  qvxhost::BuildRequest request;
  request.inputs = {"rows"};
  // The rows' fields stand in the order of the fields: mapped as a table's.
  qvxhost::ColumnMap map;
  for (std::size_t f = 0; f < qvxhost::kFieldCount; ++f) map.position[f] = f;
  const qvxhost::RowFeed feed = [&rows, &map](qvxhost::RowChecker& checker,
                                              qvxhost::ReportFile& report, qvx::CancelFlag&) {
    std::vector<std::string> fields;
    std::string faults;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& [zip, city, state, zipState] = rows[i];
      fields = {zip, city, state, zipState};
      const qvxhost::Location at{0, i + 1};
      if (!checker.check(qvxhost::mapRow(fields, map), at, fields, ',', &faults) && report.isOpen())
        report.add("rows", at.line, faults, qvxhost::rowAsRead(fields, ','));
      if (checker.full()) return qvxhost::InputOutcome::rejected;
    }
    return qvxhost::InputOutcome::complete;
  };
  return run(request, &feed, settings);
}

}  // namespace qvxpy

#include "build_source.h"

#include <cstdint>
#include <memory>
#include <mutex>

#include "gil_lock.h"
#include "python_types.h"
#include "qvxconv.h"

namespace qvxpy {
namespace {

// Delivers the rows once to ScanNext and once to LoadNext, in order.
class RowSource final : public qvx::DataSource {
 public:
  explicit RowSource(const std::vector<BuildRow>& rows) : rows_(rows) {}

  std::uint32_t RecordCount() override { return static_cast<std::uint32_t>(rows_.size()); }

  int LoadNext(const char** zipState, const char** cityState, const char** city,
               const char** zip5) override {
    if (nextLoad_ == rows_.size()) return 0;
    const BuildRow& row = rows_[nextLoad_++];
    *zipState = row.zipState.c_str();
    *cityState = row.state.c_str();
    *city = row.city.c_str();
    *zip5 = row.zip.c_str();
    return 1;
  }

  int ScanNext(const char** cityState, const char** city, const char** zip5) override {
    if (nextScan_ == rows_.size()) return 0;
    const BuildRow& row = rows_[nextScan_++];
    *cityState = row.state.c_str();
    *city = row.city.c_str();
    *zip5 = row.zip.c_str();
    return 1;
  }

 private:
  const std::vector<BuildRow>& rows_;
  std::size_t nextScan_ = 0;
  std::size_t nextLoad_ = 0;
};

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

struct CreatorDeleter {
  void operator()(qvx::IndexCreator* creator) const { delete creator; }
};

}  // namespace

void buildIndex(const std::vector<BuildRow>& rows, const std::string& path,
                std::tuple<int, int, int> date, const py::object& progress) {
  if (path.find('\0') != std::string::npos) raiseValueError("the path holds a NUL character");
  // The library runs one build at a time in a process; the GIL alone does not
  // ensure it, since the progress callback may let another thread run.
  static std::mutex oneBuildAtATime;
  GilFriendlyLock held(oneBuildAtATime);
  qvx::IndexCreator* opened = nullptr;
  const std::int32_t result = OpenQVXIDXCreator(&opened);
  if (result != qvx::ResultOk) raiseResult(result, path);
  std::unique_ptr<qvx::IndexCreator, CreatorDeleter> creator(opened);

  const auto [year, month, day] = date;
  const qvx::DataDate stamp{static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                            static_cast<std::uint16_t>(year)};
  RowSource source(rows);
  PythonBuildHooks hooks(progress);
  const std::int32_t created = creator->CreateIndex(&source, &stamp, path.c_str(), &hooks, &hooks);
  hooks.raiseFailure();
  if (created != qvx::CreateOk) raiseCreateResult(created, path);
}

}  // namespace qvxpy

// Progress reports and cancellation polls of an index build.
//
// The host may hand a build a CancelFlag, polled throughout, and a
// ProgressSink, which receives a message and a fraction as the build
// advances. Both are optional: without a flag nothing is polled, without a
// sink nothing is reported. Polls and reports happen synchronously on the
// build's thread.
#ifndef QVX_BUILDER_PROGRESS_H
#define QVX_BUILDER_PROGRESS_H

#include <cstdint>

#include "qvxconv.h"

namespace qvx::internal {

// True when a flag is given and IsCancelled returns nonzero.
inline bool isCancelled(CancelFlag* cancel) {
  return cancel != nullptr && cancel->IsCancelled() != 0;
}

// Calls Report (info, 0) when a sink is given; its result is not used.
inline void report(ProgressSink* progress, const ProgressInfo& info) {
  if (progress != nullptr) progress->Report(&info, 0);
}

// The fraction of a whole percentage: percent * 0.01 rounded to a 32-bit
// float, so that 100 gives exactly 1.
inline float percentFraction(std::uint32_t percent) { return static_cast<float>(percent * 0.01); }

// The progress record of the table builder, shared by the whole process:
// created empty at its first use and destroyed when the library is unloaded.
// Because it is shared, two builds must not run at the same time.
class SharedProgress {
 public:
  // The one record of the process.
  static SharedProgress& instance();

  // Sets the record's text to message and its fraction to percent, and
  // reports it to progress. The text is message itself, so a report has
  // the address of the report before it exactly when it has its text.
  // REQUIRES: progress is not null; message is a constant of the builder
  // (one text, one address), unchanged while the library is loaded.
  void report(ProgressSink* progress, const char* message, std::uint32_t percent) {
    info_.text = message;
    info_.fraction = percentFraction(percent);
    progress->Report(&info_, 0);
  }

 private:
  SharedProgress() = default;

  ProgressInfo info_ = {nullptr, 0.0f};
};

}  // namespace qvx::internal

#endif  // QVX_BUILDER_PROGRESS_H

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
#include <string>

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
float percentFraction(std::uint32_t percent);

// The progress record of the table builder, shared by the whole process:
// created empty at its first use and destroyed when the library is unloaded.
// Because it is shared, two builds must not run at the same time.
class SharedProgress {
 public:
  // The one record of the process.
  static SharedProgress& instance();

  // Replaces the held text by message when they differ, sets the fraction
  // and reports to progress. REQUIRES: progress is not null; message is
  // zero-terminated and unchanged for as long as the build runs (a constant).
  void report(ProgressSink* progress, const char* message, std::uint32_t percent);

 private:
  SharedProgress() = default;

  std::string text_;
  const char* lastMessage_ = nullptr;  // the message of the last report, by address
  ProgressInfo info_ = {nullptr, 0.0f};
};

}  // namespace qvx::internal

#endif  // QVX_BUILDER_PROGRESS_H

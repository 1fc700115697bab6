#include "builder/progress.h"

#include <cassert>

namespace qvx::internal {

float percentFraction(std::uint32_t percent) { return static_cast<float>(percent * 0.01); }

SharedProgress& SharedProgress::instance() {
  static SharedProgress shared;
  return shared;
}

void SharedProgress::report(ProgressSink* progress, const char* message, std::uint32_t percent) {
  assert(progress != nullptr);
  if (info_.text == nullptr || text_ != message) {
    text_ = message;
    info_.text = text_.c_str();
  }
  info_.fraction = percentFraction(percent);
  progress->Report(&info_, 0);
}

}  // namespace qvx::internal

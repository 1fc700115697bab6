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
  // The builder reports many times per step with the same constant text:
  // the same address needs no comparison of the texts.
  if (message != lastMessage_ && (info_.text == nullptr || text_ != message)) {
    text_ = message;
    info_.text = text_.c_str();
  }
  lastMessage_ = message;
  info_.fraction = percentFraction(percent);
  progress->Report(&info_, 0);
}

}  // namespace qvx::internal

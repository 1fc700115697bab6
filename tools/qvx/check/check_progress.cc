/*
 * Keeps one status line on a terminal by overwriting it in place, with the rate averaged since
 * construction.
 */
#include "check/check_progress.h"

namespace qvxtool {

// start_ must stay declared before lastDraw_, which copies it; the first draw thus waits 200 ms.
CheckProgress::CheckProgress(std::FILE* out, bool terminal)
    : out_(out), terminal_(terminal), start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

void CheckProgress::startInput(const std::string& name, std::uint64_t size) {
  name_ = name;
  size_ = size;
}

void CheckProgress::draw(std::uint64_t rows, std::uint64_t bytesRead) {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDraw_ < std::chrono::milliseconds(200)) return;
  lastDraw_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::fprintf(out_, "\r\033[Kqvx: %llu rows checked, %.0f rows/s",
               static_cast<unsigned long long>(rows),
               seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
  // Skipping size 0 also avoids dividing by it.
  if (size_ > 0)
    std::fprintf(out_, ", %.0f%% of %s", 100.0 * static_cast<double>(bytesRead) / size_,
                 name_.c_str());
  std::fflush(out_);
  drawn_ = true;
}

void CheckProgress::finish() {
  // When nothing was drawn, no escape codes are written, so output that is not a terminal stays
  // plain.
  if (drawn_) std::fputs("\r\033[K", out_);
  drawn_ = false;
}

}  // namespace qvxtool

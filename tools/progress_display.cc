/*
 * Turns build progress reports into a redrawn terminal bar or plain log lines. Report compares
 * each message and percentage with the last ones kept and passes on only changes; drawBar works
 * from those kept values, and finish resets them.
 */
#include "progress_display.h"

#include <cmath>
#include <string_view>

namespace qvxtool {
namespace {

constexpr int kBarWidth = 30;

// Rounds down, so 0.999 gives 99 and 100 appears only once the fraction reaches 1.
int percentOf(float fraction) {
  if (!(fraction > 0.0f)) return 0;  // also NaN
  if (fraction >= 1.0f) return 100;
  return static_cast<int>(std::floor(fraction * 100.0f));
}

}  // namespace

int ProgressDisplay::Report(const qvx::ProgressInfo* info, std::int32_t) {
  if (info == nullptr) return 0;
  const char* text = info->text != nullptr ? info->text : "";
  const std::string_view prefix = qvx::kRefusedPrefix;
  if (std::string_view(text).substr(0, prefix.size()) == prefix) {
    refusal_ = text + prefix.size();
    return 0;
  }
  const int percent = percentOf(info->fraction);
  const bool newText = text_ != text;
  if (!newText && percent == percent_) return 0;
  if (newText) text_ = text;
  percent_ = percent;
  if (terminal_) {
    drawBar();
  } else if (newText) {
    std::fprintf(out_, "%s\n", text_.c_str());
    std::fflush(out_);
  }
  return 0;
}

void ProgressDisplay::drawBar() {
  // Whole-number division: 50 percent fills 15 of the 30 cells and 99 percent fills 29.
  const int filled = percent_ * kBarWidth / 100;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '-');
  // \r returns to the line's start and ESC[K clears what a longer message left.
  std::fprintf(out_, "\r\x1b[K%-34.34s [%s] %3d%%", text_.c_str(), bar.c_str(), percent_);
  std::fflush(out_);
}

void ProgressDisplay::finish() {
  // While percent_ is -1 no bar has been drawn, so there is no line to end.
  if (terminal_ && percent_ >= 0) {
    std::fputc('\n', out_);
    std::fflush(out_);
  }
  percent_ = -1;
  text_.clear();
}

}  // namespace qvxtool

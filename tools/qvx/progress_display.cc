#include "progress_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qvxtool {
namespace {

constexpr int kBarWidth = 30;
constexpr int kTextWidth = 34;

int percentOf(float fraction) {
  if (!(fraction > 0.0f)) return 0;  // also NaN
  if (fraction >= 1.0f) return 100;
  return static_cast<int>(fraction * 100.0f);  // truncation is floor for positive values
}

}  // namespace

ProgressDisplay::ProgressDisplay(std::FILE* out, bool terminal)
    : out_(out), terminal_(terminal && out != nullptr) {
  winsize size{};
  if (terminal_ && ::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    width_ = size.ws_col;
}

int ProgressDisplay::Report(const qvx::ProgressInfo* info, std::int32_t) {
  // The library reports many times per record, nearly always with the text
  // shown last, which it hands at the same address as before (qvxconv.h):
  // that case costs a compare of the addresses and, on a terminal, of the
  // percentage. Everything else is in change().
  if (info != nullptr && info->text != nullptr && info->text == shownAddress_ &&
      (!terminal_ || percentOf(info->fraction) == percent_)) [[likely]]
    return 0;
  change(info);
  return 0;
}

void ProgressDisplay::change(const qvx::ProgressInfo* info) {
  if (info == nullptr) return;
  const char* text = info->text != nullptr ? info->text : "";
  const int percent = terminal_ ? percentOf(info->fraction) : 0;
  const bool newText = std::strcmp(text, text_.c_str()) != 0;
  shownAddress_ = newText ? nullptr : info->text;
  if (!newText && percent == percent_) return;
  // The text shown is never a refusal, so only a new text can be one.
  if (newText && std::strncmp(text, qvx::kRefusedPrefix, sizeof qvx::kRefusedPrefix - 1) == 0) {
    refusal_ = text + (sizeof qvx::kRefusedPrefix - 1);
    return;
  }
  if (newText) text_ = text;
  shownAddress_ = info->text;
  percent_ = percent;
  if (out_ == nullptr) return;
  if (terminal_) {
    drawBar();
  } else if (newText) {
    std::fprintf(out_, "%s\n", text_.c_str());
    std::fflush(out_);
  }
}

void ProgressDisplay::drawBar() {
  // One column stays free: a line that fills the last column wraps on some
  // terminals. The bar shrinks first, then the message.
  const int room = width_ - 1;
  const int barWidth = std::clamp(room - kTextWidth - 8, 0, kBarWidth);
  const int textWidth = std::clamp(room - (barWidth > 0 ? barWidth + 8 : 5), 0, kTextWidth);
  std::string bar;
  if (barWidth > 0) {
    const int filled = percent_ * barWidth / 100;
    bar = " [" + std::string(static_cast<std::size_t>(filled), '#') +
          std::string(static_cast<std::size_t>(barWidth - filled), '-') + "]";
  }
  // \r returns to the line's start and ESC[K clears what a longer message left.
  std::fprintf(out_, "\r\x1b[K%-*.*s%s %3d%%", textWidth, textWidth, text_.c_str(), bar.c_str(),
               percent_);
  std::fflush(out_);
}

void ProgressDisplay::finish() {
  if (terminal_ && percent_ >= 0) {
    std::fputc('\n', out_);
    std::fflush(out_);
  }
  percent_ = -1;
  text_.clear();
  shownAddress_ = nullptr;
}

}  // namespace qvxtool

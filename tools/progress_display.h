// progress_display.h: shows a build's progress reports to the user.
#ifndef QVX_TOOLS_PROGRESS_DISPLAY_H
#define QVX_TOOLS_PROGRESS_DISPLAY_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "qvxconv.h"

namespace qvxtool {

// On a terminal: one line redrawn in place with the current message, a bar and
// the percentage, redrawn only when one of them changes. Otherwise (a log, a
// pipe): one plain line per message, when it first appears.
// `out` is borrowed and must outlive the display.
class ProgressDisplay final : public qvx::ProgressSink {
 public:
  ProgressDisplay(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  int Report(const qvx::ProgressInfo* info, std::int32_t reserved) override;

  // Ends the bar's line, so that later output starts on a fresh one.
  void finish();

 private:
  void drawBar();

  std::FILE* out_;
  bool terminal_;
  std::string text_;  // the message shown last
  int percent_ = -1;  // the percentage shown last; -1 before the first report
};

}  // namespace qvxtool

#endif  // QVX_TOOLS_PROGRESS_DISPLAY_H

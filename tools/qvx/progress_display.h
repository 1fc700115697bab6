// progress_display.h: shows a build's progress reports to the user.
#ifndef QVX_TOOL_PROGRESS_DISPLAY_H
#define QVX_TOOL_PROGRESS_DISPLAY_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "qvxconv.h"

namespace qvxtool {

// On a terminal: one line redrawn in place with the current message, a bar and
// the percentage, redrawn only when one of them changes, and cut to the
// terminal's width so that it never wraps. Otherwise (a log, a pipe): one
// plain line per message, when it first appears. The library reports many
// times per record, so a report that changes nothing costs one compare of
// addresses and nothing else.
// A report whose text begins with qvx::kRefusedPrefix (why the build fails)
// is not shown: it is kept for refusal().
// `out` is borrowed and must outlive the display; a null `out` shows nothing
// (--quiet) and still keeps the refusal, which is an error to report.
class ProgressDisplay final : public qvx::ProgressSink {
 public:
  // terminal: out is a terminal, as wide as the terminal on out's file
  // descriptor says (80 columns when it does not say).
  ProgressDisplay(std::FILE* out, bool terminal);
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  int Report(const qvx::ProgressInfo* info, std::int32_t reserved) override;

  // Ends the bar's line, so that later output starts on a fresh one.
  void finish();

  // The text of the library's last refusal report, without its prefix;
  // empty when none came.
  const std::string& refusal() const { return refusal_; }

 private:
  // The slow path of Report: a new text or percentage, a refusal, a null.
  [[gnu::noinline]] void change(const qvx::ProgressInfo* info);
  void drawBar();

  std::FILE* out_;
  bool terminal_;
  int width_ = 80;    // the terminal's columns
  std::string text_;  // the message shown last
  // Where the library handed text_ (it keeps one address per text within a
  // build); null when a refusal or an unknown address came since.
  const char* shownAddress_ = nullptr;
  int percent_ = -1;  // the percentage shown last; -1 before the first report
  std::string refusal_;
};

}  // namespace qvxtool

#endif  // QVX_TOOL_PROGRESS_DISPLAY_H

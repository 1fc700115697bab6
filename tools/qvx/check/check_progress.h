// check_progress.h: the progress line of `qvx check` on a terminal: rows
// checked, rows per second and, for a file of known size, the share read.
#ifndef QVX_TOOL_CHECK_CHECK_PROGRESS_H
#define QVX_TOOL_CHECK_CHECK_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qvxtool {

class CheckProgress {
 public:
  // Draws nothing unless `terminal`. out is borrowed and must outlive this.
  CheckProgress(std::FILE* out, bool terminal);
  CheckProgress(const CheckProgress&) = delete;
  CheckProgress& operator=(const CheckProgress&) = delete;

  // A new input: its name and size in bytes (0 when unknown, as for a pipe).
  void startInput(const std::string& name, std::uint64_t size);
  // Called after each row; redraws at most five times a second.
  void update(std::uint64_t rows, std::uint64_t bytesRead) {
    if (terminal_ && (rows & 0xfff) == 0) draw(rows, bytesRead);
  }
  // Clears the line, so that the summary starts on a fresh one.
  void finish();

 private:
  void draw(std::uint64_t rows, std::uint64_t bytesRead);

  std::FILE* out_;
  bool terminal_;
  bool drawn_ = false;
  std::string name_;
  std::uint64_t size_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace qvxtool

#endif  // QVX_TOOL_CHECK_CHECK_PROGRESS_H

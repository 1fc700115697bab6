// interrupt_flag.h: turns Ctrl-C (SIGINT), SIGTERM, SIGHUP and SIGPIPE into a
// build's CancelFlag.
#ifndef QVX_TOOL_INTERRUPT_FLAG_H
#define QVX_TOOL_INTERRUPT_FLAG_H

#include <csignal>
#include <cstdint>

#include "qvxconv.h"

namespace qvxtool {

// While an InterruptFlag lives, SIGINT, SIGTERM, SIGHUP (the terminal went
// away) and SIGPIPE (the reader of standard output or error went away, as
// with `qvx build ... 2>&1 | head`) only record that they came; the build
// polls IsCancelled and stops cleanly. The first three fire once: a second
// Ctrl-C takes the default action and ends the process at once, for a user
// who does not want to wait. SIGPIPE stays caught, since every later write
// to the closed pipe raises it again; such writes just fail.
// REQUIRES: at most one InterruptFlag exists at a time.
class InterruptFlag final : public qvx::CancelFlag {
 public:
  InterruptFlag();
  ~InterruptFlag() override;  // restores the handlers that were there before
  InterruptFlag(const InterruptFlag&) = delete;
  InterruptFlag& operator=(const InterruptFlag&) = delete;

  std::int32_t IsCancelled() override;

  // The signal that arrived, or 0.
  int signalNumber() const;
  // The conventional exit status of a process stopped by that signal: 128 + its number.
  int exitStatus() const { return 128 + signalNumber(); }

 private:
  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
  struct sigaction previousHangUp_ {};
  struct sigaction previousPipe_ {};
};

}  // namespace qvxtool

#endif  // QVX_TOOL_INTERRUPT_FLAG_H

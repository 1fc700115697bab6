#include "interrupt_flag.h"

#include <cassert>

namespace qvxtool {
namespace {

// Written only by the handler, read by the polling thread.
volatile std::sig_atomic_t gSignal = 0;
bool gInstalled = false;

extern "C" void recordSignal(int number) { gSignal = number; }

// SIGPIPE of a write after the first signal leaves the signal recorded first.
extern "C" void recordPipe(int number) {
  if (gSignal == 0) gSignal = number;
}

}  // namespace

InterruptFlag::InterruptFlag() {
  assert(!gInstalled);
  gInstalled = true;
  gSignal = 0;
  struct sigaction action {};
  action.sa_handler = recordSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART: a read that the signal interrupts resumes instead of failing.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, &previousInterrupt_);
  sigaction(SIGTERM, &action, &previousTerminate_);
  sigaction(SIGHUP, &action, &previousHangUp_);
  struct sigaction pipe = action;
  pipe.sa_handler = recordPipe;
  pipe.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &pipe, &previousPipe_);
}

InterruptFlag::~InterruptFlag() {
  sigaction(SIGINT, &previousInterrupt_, nullptr);
  sigaction(SIGTERM, &previousTerminate_, nullptr);
  sigaction(SIGHUP, &previousHangUp_, nullptr);
  sigaction(SIGPIPE, &previousPipe_, nullptr);
  gInstalled = false;
}

std::int32_t InterruptFlag::IsCancelled() { return gSignal != 0 ? 1 : 0; }

int InterruptFlag::signalNumber() const { return static_cast<int>(gSignal); }

}  // namespace qvxtool

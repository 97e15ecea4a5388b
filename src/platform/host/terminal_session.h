#pragma once

#include <signal.h>
#include <termios.h>

namespace quill {

// The terminal from the program's start to its end: raw mode on the
// alternate screen while the program runs, and the terminal's own modes
// back on every way out, whether an orderly end, a signal from outside or
// a crash.
//
// Every catchable signal that would end the process (SIGTERM, SIGHUP,
// SIGINT, SIGUSR1, ..., and the fatal ones, SIGSEGV, SIGABRT, ...) restores
// the terminal from its handler and then takes its default action; SIGXFSZ
// is ignored, so that a write past the file-size limit fails as a short
// write does. One table in the source says what becomes of each. SIGWINCH, SIGTSTP and SIGCONT
// are held blocked except inside the console's waits (see waitMask), where
// they only note an event for the console to act on, so they never break
// into a half-written frame. Threads inherit that mask: start them after
// the session, or they would take these signals in place of the waits (the
// ALSA speaker starts its thread at the first tone).
class TerminalSession {
 public:
  enum Event : int {
    kResized = 1,    // SIGWINCH
    kSuspend = 2,    // SIGTSTP from outside
    kContinued = 4,  // SIGCONT
  };

  // Saves the terminal's modes and installs the signal handlers; one
  // session per process.
  TerminalSession(int inputFd, int outputFd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Raw mode, alternate screen, no mouse reports, no bracketed paste.
  void Enter();
  // The saved modes and the main screen, cursor and colours reset.
  void Leave();

  // The events noted since the last call. Call outside the waits only.
  int TakeEvents();
  // The signal mask for ppoll in the waits.
  const sigset_t& waitMask() const { return waitMask_; }

  // From HoldEnd to ReleaseEnd a terminating signal from outside (SIGTERM,
  // SIGHUP, SIGUSR1, SIGALRM, a real-time signal and the like; not one of a
  // fault) is noted instead of ending the process; ReleaseEnd gives the
  // first one noted, 0 for none.
  void HoldEnd();
  int ReleaseEnd();
  int heldSignal() const;
  // Ends the process by the signal's default action, the terminal restored.
  [[noreturn]] void EndBySignal(int signal);

  // Stops the process as SIGTSTP would, with the terminal restored, and
  // takes it up again when continued.
  void Suspend();

  int inputFd() const { return inputFd_; }
  int outputFd() const { return outputFd_; }

 private:
  int inputFd_;
  int outputFd_;
  sigset_t waitMask_;
  sigset_t previousMask_;
};

}  // namespace quill

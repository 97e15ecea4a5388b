#include "platform/host/terminal_session.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "platform/host/fd_output.h"

namespace quill {

namespace {

// What the signal handlers need to put the terminal back. A handler can be
// handed nothing, so this one place is global: the descriptors and modes are
// written once before any handler is installed, and the two flags are the
// only state a handler changes.
struct SavedTerminal {
  int inputFd = -1;
  int outputFd = -1;
  termios modes{};
};
SavedTerminal g_saved;
volatile std::sig_atomic_t g_rawMode = 0;     // 1 while the terminal is ours to restore
volatile std::sig_atomic_t g_events = 0;      // TerminalSession::Event bits, from the event handlers
volatile std::sig_atomic_t g_holdEnd = 0;     // 1 while terminating signals are held
volatile std::sig_atomic_t g_heldSignal = 0;  // the terminating signal held, 0 for none

// Alternate screen; no mouse reports in any encoding; no bracketed paste;
// no autowrap, so that the last cell of a row never scrolls the screen.
constexpr std::string_view kEnterSequence =
    "\x1b[?1049h\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?1015l\x1b[?2004l\x1b[?7l";
// Any synchronized update ended, colours reset, cursor shape reset and
// shown, autowrap back, main screen with its cursor.
constexpr std::string_view kLeaveSequence = "\x1b[?2026l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

constexpr std::array<int, 4> kTerminatingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array<int, 4> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
constexpr std::array<int, 3> kEventSignals = {SIGWINCH, SIGTSTP, SIGCONT};

termios RawModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Async-signal-safe: write and tcsetattr only.
void RestoreFromHandler() {
  if (g_rawMode == 0) return;
  g_rawMode = 0;
  constexpr char kCancel = 0x18;  // ends an escape sequence the signal cut short
  (void)!write(g_saved.outputFd, &kCancel, 1);
  for (std::size_t done = 0; done < kLeaveSequence.size();) {
    ssize_t n = write(g_saved.outputFd, kLeaveSequence.data() + done, kLeaveSequence.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      break;
    }
  }
  tcsetattr(g_saved.inputFd, TCSANOW, &g_saved.modes);
}

extern "C" void OnEndingSignal(int signal) {
  RestoreFromHandler();
  // SA_RESETHAND has put back the default action; take it.
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void Install(int signal, void (*handler)(int), int flags);

extern "C" void OnTerminatingSignal(int signal) {
  if (g_holdEnd == 0) return OnEndingSignal(signal);
  // Held: noted for the program to act on once its work is done, and the
  // handler put back for a second request.
  if (g_heldSignal == 0) g_heldSignal = signal;
  Install(signal, OnTerminatingSignal, SA_RESETHAND);
}

extern "C" void OnEventSignal(int signal) {
  int event = signal == SIGWINCH  ? TerminalSession::kResized
              : signal == SIGTSTP ? TerminalSession::kSuspend
                                  : TerminalSession::kContinued;
  g_events = g_events | event;
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  // No handler of ours runs inside another.
  sigemptyset(&action.sa_mask);
  for (int s : kTerminatingSignals) sigaddset(&action.sa_mask, s);
  for (int s : kEventSignals) sigaddset(&action.sa_mask, s);
  sigaction(signal, &action, nullptr);
}

}  // namespace

TerminalSession::TerminalSession(int inputFd, int outputFd) : inputFd_(inputFd), outputFd_(outputFd) {
  g_saved.inputFd = inputFd;
  g_saved.outputFd = outputFd;
  tcgetattr(inputFd, &g_saved.modes);

  sigset_t events;
  sigemptyset(&events);
  for (int s : kEventSignals) sigaddset(&events, s);
  sigprocmask(SIG_BLOCK, &events, &previousMask_);
  waitMask_ = previousMask_;
  for (int s : kEventSignals) sigdelset(&waitMask_, s);

  for (int s : kTerminatingSignals) Install(s, OnTerminatingSignal, SA_RESETHAND);
  for (int s : kFatalSignals) Install(s, OnEndingSignal, SA_RESETHAND);
  for (int s : kEventSignals) Install(s, OnEventSignal, SA_RESTART);
}

TerminalSession::~TerminalSession() {
  Leave();
  for (int s : kTerminatingSignals) signal(s, SIG_DFL);
  for (int s : kFatalSignals) signal(s, SIG_DFL);
  for (int s : kEventSignals) signal(s, SIG_DFL);
  sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

void TerminalSession::Enter() {
  g_rawMode = 1;
  termios raw = RawModes(g_saved.modes);
  tcsetattr(inputFd_, TCSANOW, &raw);
  WriteAll(outputFd_, kEnterSequence);
}

void TerminalSession::Leave() {
  if (g_rawMode == 0) return;
  WriteAll(outputFd_, kLeaveSequence);
  tcsetattr(inputFd_, TCSANOW, &g_saved.modes);
  g_rawMode = 0;
}

int TerminalSession::TakeEvents() {
  int events = g_events;
  g_events = 0;
  return events;
}

void TerminalSession::HoldEnd() {
  g_heldSignal = 0;
  g_holdEnd = 1;
}

int TerminalSession::ReleaseEnd() {
  g_holdEnd = 0;
  int held = g_heldSignal;
  g_heldSignal = 0;
  return held;
}

int TerminalSession::heldSignal() const { return g_heldSignal; }

void TerminalSession::EndBySignal(int signal) {
  Leave();
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  std::_Exit(128 + signal);
}

void TerminalSession::Suspend() {
  Leave();
  raise(SIGSTOP);
  Enter();
}

}  // namespace quill

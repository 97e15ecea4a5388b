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
  sigset_t handlerMask{};  // blocked while a handler of ours runs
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

// What the session does with a signal it takes over.
enum class Disposition {
  kRestoreAndEnd,  // put the terminal back, then the signal's own default action
  kHoldable,       // the same, but only noted while the program holds its end
  kEvent,          // note it for the console to act on between frames
  kIgnore,         // never delivered, so the system call reports it instead
};

struct HandledSignal {
  int signal;
  Disposition disposition;
};

// Every signal whose default action ends the process and that a handler can
// catch, so that whatever ends the program, the terminal comes back. Those
// of a fault in the program itself (SIGSEGV and the like) end it the same
// way: their handler restores the terminal and raises them again, so the
// core dump and the exit status are as without it.
//
// Every one that comes from outside (another process, the terminal, a
// timer or a limit) is holdable: while a finished run is written to the
// logs, none of them can cut the writing short or part the two logs. A
// fault's signal cannot be held, since the program could not go on.
//
// SIGXFSZ is ignored: a write beyond the file-size limit then fails with
// EFBIG and the program reports it like a full disk, in place of dying
// mid-append with the terminal raw.
constexpr auto kHandledSignals = std::to_array<HandledSignal>({
    {SIGTERM, Disposition::kHoldable},      {SIGHUP, Disposition::kHoldable},
    {SIGINT, Disposition::kHoldable},       {SIGQUIT, Disposition::kHoldable},
    {SIGPIPE, Disposition::kHoldable},      {SIGALRM, Disposition::kHoldable},
    {SIGUSR1, Disposition::kHoldable},      {SIGUSR2, Disposition::kHoldable},
    {SIGVTALRM, Disposition::kHoldable},    {SIGPROF, Disposition::kHoldable},
    {SIGIO, Disposition::kHoldable},        {SIGPWR, Disposition::kHoldable},
    {SIGSTKFLT, Disposition::kHoldable},    {SIGXCPU, Disposition::kHoldable},
    {SIGSEGV, Disposition::kRestoreAndEnd}, {SIGBUS, Disposition::kRestoreAndEnd},
    {SIGFPE, Disposition::kRestoreAndEnd},  {SIGABRT, Disposition::kRestoreAndEnd},
    {SIGILL, Disposition::kRestoreAndEnd},  {SIGTRAP, Disposition::kRestoreAndEnd},
    {SIGSYS, Disposition::kRestoreAndEnd},  {SIGXFSZ, Disposition::kIgnore},
    {SIGWINCH, Disposition::kEvent},        {SIGTSTP, Disposition::kEvent},
    {SIGCONT, Disposition::kEvent},
});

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
  WriteAll(g_saved.outputFd, kLeaveSequence);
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

void Install(int signal, Disposition disposition);

extern "C" void OnHoldableSignal(int signal) {
  if (g_holdEnd == 0) return OnEndingSignal(signal);
  // Held: noted for the program to act on once its work is done, and the
  // handler put back for a second request.
  if (g_heldSignal == 0) g_heldSignal = signal;
  Install(signal, Disposition::kHoldable);
}

extern "C" void OnEventSignal(int signal) {
  int event = signal == SIGWINCH  ? TerminalSession::kResized
              : signal == SIGTSTP ? TerminalSession::kSuspend
                                  : TerminalSession::kContinued;
  g_events = g_events | event;
}

// The signals of the real-time range end the process by default too, and
// come from outside; the C library keeps those it uses for itself below
// SIGRTMIN.
template <typename Visit>
void ForEachHandledSignal(Visit visit) {
  for (const HandledSignal& s : kHandledSignals) visit(s.signal, s.disposition);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) visit(signal, Disposition::kHoldable);
}

void Install(int signal, Disposition disposition) {
  struct sigaction action {};
  switch (disposition) {
    case Disposition::kRestoreAndEnd:
      action.sa_handler = OnEndingSignal;
      action.sa_flags = SA_RESETHAND;
      break;
    case Disposition::kHoldable:
      action.sa_handler = OnHoldableSignal;
      action.sa_flags = SA_RESETHAND;
      break;
    case Disposition::kEvent:
      action.sa_handler = OnEventSignal;
      action.sa_flags = SA_RESTART;
      break;
    case Disposition::kIgnore: action.sa_handler = SIG_IGN; break;
  }
  action.sa_mask = g_saved.handlerMask;
  sigaction(signal, &action, nullptr);
}

}  // namespace

TerminalSession::TerminalSession(int inputFd, int outputFd) : inputFd_(inputFd), outputFd_(outputFd) {
  g_saved.inputFd = inputFd;
  g_saved.outputFd = outputFd;
  tcgetattr(inputFd, &g_saved.modes);

  sigset_t events;
  sigemptyset(&events);
  for (const HandledSignal& s : kHandledSignals)
    if (s.disposition == Disposition::kEvent) sigaddset(&events, s.signal);
  sigprocmask(SIG_BLOCK, &events, &previousMask_);
  waitMask_ = previousMask_;
  for (const HandledSignal& s : kHandledSignals)
    if (s.disposition == Disposition::kEvent) sigdelset(&waitMask_, s.signal);

  // No handler of ours runs inside another. The set is made once: made
  // again for each signal, it was a fifth of the start-up's instructions.
  sigemptyset(&g_saved.handlerMask);
  ForEachHandledSignal([](int s, Disposition d) {
    if (d != Disposition::kIgnore) sigaddset(&g_saved.handlerMask, s);
  });
  ForEachHandledSignal(Install);
}

TerminalSession::~TerminalSession() {
  Leave();
  ForEachHandledSignal([](int s, Disposition) { signal(s, SIG_DFL); });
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

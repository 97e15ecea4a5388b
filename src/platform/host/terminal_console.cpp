#include "platform/host/terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "platform/host/fd_output.h"

namespace quill {

namespace {

constexpr std::uint8_t kBreakCode = 3;       // Ctrl-C
constexpr Key kEscKey = Key::Character(27);  // what every key read gives once an end is held

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TerminalSize QueryTerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

TerminalConsole::TerminalConsole(TerminalSession& session, Presenter& presenter, const TextPage& page,
                                 Speaker& speaker, int escDelayMs, bool screenReader)
    : session_(session),
      presenter_(presenter),
      page_(page),
      speaker_(speaker),
      decoder_(escDelayMs),
      screenReader_(screenReader) {}

void TerminalConsole::Present() {
  CursorState shown = cursor_;
  // A visible cursor is where the student types; a hidden one may rest on
  // what to read, where a screen reader that follows it will look.
  if (screenReader_ && CursorHidden(cursor_.shape)) {
    shown.position = focus_;
    shown.parkHidden = true;
  }
  presenter_.Present(page_, shown);
}

Key TerminalConsole::ReadKey() {
  Drain();
  DiscardUnderNotice();
  if (!decoder_.HasKey() && !EndHeld()) {
    Present();
    Wait(std::nullopt, true);
  }
  if (EndHeld()) return kEscKey;
  return TakeKey();
}

Key TerminalConsole::TakeKey() {
  Key key = decoder_.TakeKey();
  if (key.Is(kBreakCode)) {
    if (!holdingEnd_) Break();
    heldEnd_ = HeldEnd::kBreak;
    return kEscKey;
  }
  return key;
}

bool TerminalConsole::KeyReady() {
  Drain();
  if (EndHeld()) return false;
  if (inputStart_ == inputEnd_) decoder_.Expire(NowMs());
  DiscardUnderNotice();
  if (decoder_.HasKey()) return true;
  // A program that polls for keys still gets its screen shown.
  Present();
  return false;
}

void TerminalConsole::DiscardUnderNotice() {
  if (ShowsPage(presenter_.size())) return;
  // Ctrl-C still ends the program: the way out must work unseen too.
  while (decoder_.HasKey()) TakeKey();
}

void TerminalConsole::Pause(int milliseconds) {
  Present();
  Wait(NowMs() + std::max(milliseconds, 0), false);
}

void TerminalConsole::SpeakerOn(int hertz) {
  Present();
  speaker_.On(hertz);
}

void TerminalConsole::SpeakerOff() {
  Present();
  speaker_.Off();
}

void TerminalConsole::Resized() {
  presenter_.SetSize(QueryTerminalSize(session_.outputFd()));
  Present();
}

void TerminalConsole::End(int exitCode) {
  speaker_.Off();
  session_.Leave();
  std::exit(exitCode);
}

void TerminalConsole::Break() {
  speaker_.Off();
  session_.Leave();
  WriteAll(session_.outputFd(), std::string_view("^C\r\n"));
  std::exit(255);
}

void TerminalConsole::HoldEnd() {
  heldEnd_ = HeldEnd::kNone;
  holdingEnd_ = true;
  session_.HoldEnd();
}

void TerminalConsole::ReleaseEnd() {
  holdingEnd_ = false;
  if (int signal = session_.ReleaseEnd(); signal != 0) {
    speaker_.Off();
    session_.EndBySignal(signal);
  }
  if (heldEnd_ == HeldEnd::kHangUp) HangUp();
  if (heldEnd_ == HeldEnd::kBreak) Break();
}

void TerminalConsole::TerminalGone() {
  if (!holdingEnd_) HangUp();
  heldEnd_ = HeldEnd::kHangUp;
}

void TerminalConsole::HangUp() {
  speaker_.Off();
  session_.Leave();
  raise(SIGHUP);  // the terminal is gone: end as a hang-up ends the process
  std::exit(128 + SIGHUP);
}

void TerminalConsole::Wait(std::optional<std::int64_t> untilMs, bool forKey) {
  // Whoever waits has just taken in what had come, or is pausing and needs
  // no keys yet: bytes that arrive from here on wake the block at once.
  bool readable = false;
  for (;;) {
    if (EndHeld()) {
      // Nobody is at the keys, but a pause still takes its time: the
      // program may be waiting for another copy to let go of the log.
      for (std::int64_t left = untilMs ? *untilMs - NowMs() : 0; left > 0; left = *untilMs - NowMs()) {
        timespec pause{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
      }
      return;
    }
    HandleEvents();
    if (readable) Drain(true);
    std::int64_t now = NowMs();
    // An Esc is settled only once every byte that came in has been taken.
    if (inputStart_ == inputEnd_) decoder_.Expire(now);
    DiscardUnderNotice();
    if (forKey && decoder_.HasKey()) return;
    if (untilMs && now >= *untilMs) return;
    std::int64_t timeout = -1;
    if (untilMs) timeout = *untilMs - now;
    // With bytes still queued behind a full decoder the Esc cannot be
    // settled yet, so its deadline is no reason to wake: waking for it would
    // spin until the program takes keys again.
    if (auto deadline = decoder_.Deadline(); deadline && inputStart_ == inputEnd_) {
      std::int64_t left = std::max<std::int64_t>(*deadline - now, 0);
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    readable = Block(timeout);
  }
}

void TerminalConsole::FeedPending() {
  std::int64_t now = NowMs();
  while (inputStart_ < inputEnd_ && decoder_.Room() >= KeyDecoder::kMostKeysPerByte) {
    decoder_.Feed(input_[inputStart_++], now);
  }
}

void TerminalConsole::Drain(bool readable) {
  for (;;) {
    FeedPending();
    if (inputStart_ < inputEnd_) return;  // the decoder is full; the rest waits
    if (!readable) {
      // Keys in hand come first; what follows them is read when they are
      // taken. This keeps a key's way to the screen free of system calls.
      // Not behind an Esc still open, though: its settling must see every
      // byte that came in.
      if (decoder_.HasKey() && !decoder_.Deadline()) return;
      pollfd in{session_.inputFd(), POLLIN, 0};
      if (poll(&in, 1, 0) <= 0) return;
      if ((in.revents & POLLIN) == 0) {
        if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) TerminalGone();
        return;
      }
    }
    readable = false;
    ssize_t n = read(session_.inputFd(), input_.data(), input_.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      TerminalGone();
      return;
    }
    inputStart_ = 0;
    inputEnd_ = static_cast<std::size_t>(n);
    // A terminal gives all it holds: a short read leaves nothing behind.
    if (inputEnd_ < input_.size()) {
      FeedPending();
      return;
    }
  }
}

bool TerminalConsole::Block(std::int64_t timeoutMs) {
  // With the decoder full, only a signal or the time can end the wait.
  bool room = inputStart_ == inputEnd_;
  pollfd in{session_.inputFd(), static_cast<short>(room ? POLLIN : 0), 0};
  timespec timeout{};
  if (timeoutMs >= 0) {
    timeout.tv_sec = static_cast<time_t>(timeoutMs / 1000);
    timeout.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
  }
  int ready = ppoll(&in, 1, timeoutMs >= 0 ? &timeout : nullptr, &session_.waitMask());
  if (ready <= 0) return false;
  if (room) {
    // A hang-up is read as the end of input, so it is noticed there.
    return (in.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
  }
  if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    // Input already taken is still to be read; a hang-up with the decoder
    // full is noticed once it has room again.
    timespec pause{0, 10 * 1000000L};
    nanosleep(&pause, nullptr);
  }
  return false;
}

void TerminalConsole::HandleEvents() {
  int events = session_.TakeEvents();
  if (events == 0) return;
  if ((events & TerminalSession::kSuspend) != 0) {
    speaker_.Off();
    session_.Suspend();
  } else if ((events & TerminalSession::kContinued) != 0) {
    // Whoever stopped the process may have changed the terminal's modes.
    session_.Enter();
  }
  Resized();
}

}  // namespace quill

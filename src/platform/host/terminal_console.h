#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/host/key_decoder.h"
#include "platform/host/presenter.h"
#include "platform/host/speaker.h"
#include "platform/host/terminal_session.h"
#include "platform/platform.h"

namespace quill {

// The console on a terminal: keys from the terminal's input, the page shown
// through the presenter before every wait, tones through the speaker.
//
// The page is presented when the program would wait: a key read with no
// key waiting, a pause, a tone. Resizes, suspension and continuing are
// dealt with inside those waits; the program never sees them. While the
// terminal is too small to show the page, keys are thrown away.
class TerminalConsole final : public Console {
 public:
  // `screenReader`: the hidden cursor rests on the focus the program sets.
  TerminalConsole(TerminalSession& session, Presenter& presenter, const TextPage& page, Speaker& speaker,
                  int escDelayMs, bool screenReader = false);

  // Console
  Key ReadKey() override;
  bool KeyReady() override;
  void PlaceCursor(CursorPos pos) override { cursor_.position = pos; }
  CursorPos CursorPosition() override { return cursor_.position; }
  std::uint16_t CursorShape() override { return cursor_.shape; }
  void SetCursorShape(std::uint16_t shape) override { cursor_.shape = shape; }
  void SetFocus(CursorPos pos) override { focus_ = pos; }
  void Pause(int milliseconds) override;
  void SpeakerOn(int hertz) override;
  void SpeakerOff() override;

  void Present();
  // Puts the terminal back and ends the process.
  [[noreturn]] void End(int exitCode);
  // See Process::HoldEnd: a hang-up, a terminating signal or Ctrl-C is held
  // until ReleaseEnd, which then ends the process as it would have.
  void HoldEnd();
  void ReleaseEnd();
  // Reads the terminal's size and shows the page for it.
  void Resized();

 private:
  // Waits until a key is decoded (when `forKey`) or `untilMs` has come.
  void Wait(std::optional<std::int64_t> untilMs, bool forKey);
  // Takes in the bytes already received, without waiting; `readable` when
  // the wait has just said there are some.
  void Drain(bool readable = false);
  // The next decoded key. A Ctrl-C ends the process here, or, while the
  // end is held, is kept for later and given as Esc.
  Key TakeKey();
  // While the terminal is too small for the page, throws the keys away:
  // nobody answers what they cannot see.
  void DiscardUnderNotice();
  // Blocks in ppoll for input, a signal or the timeout (-1: none). True
  // when the terminal has something to read (bytes, or its end).
  bool Block(std::int64_t timeoutMs);
  void FeedPending();
  void HandleEvents();
  [[noreturn]] void HangUp();
  [[noreturn]] void Break();
  // The terminal has gone: a hang-up now, or held.
  void TerminalGone();
  // True once an end is held: nobody is left at the keys.
  bool EndHeld() const { return holdingEnd_ && (heldEnd_ != HeldEnd::kNone || session_.heldSignal() != 0); }

  enum class HeldEnd { kNone, kHangUp, kBreak };

  TerminalSession& session_;
  Presenter& presenter_;
  const TextPage& page_;
  Speaker& speaker_;
  KeyDecoder decoder_;
  CursorState cursor_;
  bool screenReader_;
  CursorPos focus_{1, 1};
  bool holdingEnd_ = false;
  HeldEnd heldEnd_ = HeldEnd::kNone;
  std::array<std::uint8_t, 256> input_{};
  std::size_t inputStart_ = 0;
  std::size_t inputEnd_ = 0;
};

// The terminal's size, or 80x25 where it gives none.
TerminalSize QueryTerminalSize(int fd);

}  // namespace quill

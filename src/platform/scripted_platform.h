#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_files.h"

namespace quill {

// Raised when the program ends its process on the scripted platform.
struct ProcessEnded {
  int exitCode;
};

// Raised when the program waits for a key and the script has none left: the
// test then inspects the program as it stands at that wait.
struct ScriptExhausted {};

struct RecordedTone {
  int hertz;
  std::int64_t startMs;
  std::int64_t lengthMs;
};

struct RecordedPause {
  std::int64_t startMs;
  int lengthMs;
};

// The file calls of the scripted platform: the ones given, under a
// file-size limit that a test may set, which they keep as the host's
// kernel keeps RLIMIT_FSIZE: a write stores what fits below it, then fails
// with EFBIG.
class LimitedFileCalls final : public FileCalls {
 public:
  explicit LimitedFileCalls(FileCalls& inner) : inner_(inner) {}
  void SetLimit(std::int64_t limit) { limit_ = limit; }

  int OpenAt(int folder, const char* name, int flags) override { return inner_.OpenAt(folder, name, flags); }
  int Stat(int fd, struct stat& st) override { return inner_.Stat(fd, st); }
  ssize_t Read(int fd, void* bytes, std::size_t count) override { return inner_.Read(fd, bytes, count); }
  ssize_t Write(int fd, const void* bytes, std::size_t count) override;
  off_t Seek(int fd, off_t offset) override { return inner_.Seek(fd, offset); }
  int SetLock(int fd, struct flock& lock) override { return inner_.SetLock(fd, lock); }
  int Sync(int fd) override { return inner_.Sync(fd); }
  int Close(int fd) override { return inner_.Close(fd); }
  int Truncate(int fd, off_t size) override { return inner_.Truncate(fd, size); }
  int FileSizeLimit(struct rlimit& limit) override;

 private:
  FileCalls& inner_;
  std::int64_t limit_ = -1;  // none of its own
};

// The platform of the tests: keys from a script, a virtual clock in which
// pauses and tones take no real time, and real files in a given folder.
class ScriptedPlatform final : public Display, public Console, public Clock, public Process {
 public:
  // The files go through `calls`, the host's own unless a test puts a
  // fault layer there.
  explicit ScriptedPlatform(const std::string& folder = ".", FileCalls& calls = HostFileCalls());

  Platform platform() { return {*this, *this, files_, directory_, *this, *this}; }

  // --- script ---
  // The script is written as the PC keyboard gives its keys: each byte a
  // character, except that a 0 and the byte after it are the extended key
  // of that scan code (a 0 left last is a key that has no name).
  void Type(std::string_view keys);
  void Key(std::uint8_t code) { keys_.push_back(code); }
  void Extended(std::uint8_t scanCode) {
    keys_.push_back(0);
    keys_.push_back(scanCode);
  }
  // The terminal goes away when the program reads this key: the process
  // ends with 129 as on a hang-up, or, while the end is held, every key
  // read from then on gives Esc.
  void HangUp() { keys_.push_back(kHangUpEntry); }
  std::size_t KeysLeft() const { return keys_.size(); }

  // --- settings ---
  void SetVideoModeByte(std::uint8_t mode) { videoModeByte_ = mode; }
  void SetStartAttribute(std::uint8_t attr) { startAttribute_ = attr; }
  void SetDate(Date date) { date_ = date; }
  void SetTime(TimeOfDay time);
  // Whether the program runs as a class install's privileged one.
  void SetPrivileged(bool privileged) { privileged_ = privileged; }
  // The largest file the program may write from now on, as RLIMIT_FSIZE.
  void SetFileSizeLimit(std::int64_t bytes) { calls_.SetLimit(bytes); }

  // Called at the start of every pause, before the virtual clock moves, so
  // a test can look at what the page shows while the program waits.
  std::function<void(int milliseconds)> onPause;
  // Called at the start of every key read, before the script is consulted,
  // so a test can look at the page each time the program waits for a key.
  std::function<void()> onKeyRead;

  // --- what happened ---
  std::int64_t nowMs() const { return nowMs_; }
  const std::vector<RecordedTone>& tones() const { return tones_; }
  const std::vector<RecordedPause>& pauses() const { return pauses_; }
  int textModeSets() const { return textModeSets_; }
  std::uint8_t lastTextMode() const { return lastTextMode_; }
  // Where the program last said the student's attention belongs.
  CursorPos focus() const { return focus_; }
  bool speakerOn() const { return speakerHertz_ != 0; }
  // Text the console echoed, as a keyboard break does.
  const std::string& echoed() const { return echoed_; }

  // Page inspection.
  std::uint8_t CharAt(int column, int row) const { return page_[CellOffset(column, row)]; }
  std::uint8_t AttrAt(int column, int row) const { return page_[CellOffset(column, row) + 1]; }
  // The characters of columns first to last of a row.
  std::string Text(int row, int first = 1, int last = kColumns) const;

  // Display
  std::uint8_t VideoModeByte() override { return videoModeByte_; }
  void SetTextMode(std::uint8_t mode) override;
  TextPage& Page() override { return page_; }
  std::uint8_t StartAttribute() override { return startAttribute_; }

  // Console
  quill::Key ReadKey() override;
  bool KeyReady() override { return !hungUp_ && !keys_.empty(); }
  void PlaceCursor(CursorPos pos) override { cursor_ = pos; }
  CursorPos CursorPosition() override { return cursor_; }
  void SetFocus(CursorPos pos) override { focus_ = pos; }
  std::uint16_t CursorShape() override { return cursorShape_; }
  void SetCursorShape(std::uint16_t shape) override { cursorShape_ = shape; }
  void Pause(int milliseconds) override;
  void SpeakerOn(int hertz) override;
  void SpeakerOff() override;

  // Clock
  Date Today() override { return date_; }
  TimeOfDay Now() override;
  // The virtual clock runs on UTC: the same date and time.
  UtcTime UtcNow() override;

  // Process
  void EndProcess(int exitCode) override { throw ProcessEnded{exitCode}; }
  void HoldEnd() override { holdingEnd_ = true; }
  void ReleaseEnd() override;
  bool Privileged() override { return privileged_; }

  static constexpr int kHangUpExitCode = 129;

 private:
  static constexpr std::int16_t kHangUpEntry = -1;

  LimitedFileCalls calls_;
  PosixFiles files_;
  PosixDirectory directory_;
  std::deque<std::int16_t> keys_;  // the script's bytes and kHangUpEntry
  bool holdingEnd_ = false;
  bool privileged_ = false;
  bool hungUp_ = false;
  TextPage page_{};
  std::uint8_t videoModeByte_ = 3;
  std::uint8_t startAttribute_ = 0x07;
  std::uint8_t lastTextMode_ = 0;
  int textModeSets_ = 0;
  CursorPos cursor_{};
  CursorPos focus_{};
  std::uint16_t cursorShape_ = kUnderlineCursor;
  Date date_{1992, 5, 5};
  std::int64_t startOfDayMs_ = 9 * 3600 * 1000;  // the clock reads 09:00 at virtual time 0
  std::int64_t nowMs_ = 0;
  int speakerHertz_ = 0;
  std::int64_t speakerSinceMs_ = 0;
  std::vector<RecordedTone> tones_;
  std::vector<RecordedPause> pauses_;
  std::string echoed_;
};

}  // namespace quill

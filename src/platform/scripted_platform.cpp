/*
 * Plays keyboard, screen, speaker and clock from memory, so that a program runs without a terminal
 * or real waiting. Queued script entries feed the key reads, pauses move a virtual clock, and
 * tones and pauses are recorded against that clock. File writes reach the given calls through a
 * size limit.
 */
#include "platform/scripted_platform.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quill {

namespace {
constexpr std::uint8_t kBreakCode = 3;       // Ctrl-C
constexpr Key kEscKey = Key::Character(27);  // what a gone terminal reads as
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
}  // namespace

ssize_t LimitedFileCalls::Write(int fd, const void* bytes, std::size_t count) {
  if (limit_ < 0) return inner_.Write(fd, bytes, count);
  const off_t at = lseek(fd, 0, SEEK_CUR);
  // With a limit of 100, writing 30 bytes at 90 stores 10; when PosixFiles::Write asks for the
  // other 20, it gets EFBIG and reports a short write.
  if (at >= limit_) {
    errno = EFBIG;
    return -1;
  }
  return inner_.Write(fd, bytes, std::min<std::size_t>(count, static_cast<std::size_t>(limit_ - at)));
}

int LimitedFileCalls::FileSizeLimit(struct rlimit& limit) {
  if (limit_ < 0) return inner_.FileSizeLimit(limit);
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(limit_);
  return 0;
}

ScriptedPlatform::ScriptedPlatform(const std::string& folder, FileCalls& calls)
    : calls_(calls), files_(folder, calls_), directory_(folder) {}

void ScriptedPlatform::Type(std::string_view keys) {
  // The cast to unsigned keeps a byte of FFh at 255; sign-extended it would be -1, the hang-up
  // entry.
  for (char c : keys) keys_.push_back(static_cast<std::uint8_t>(c));
}

void ScriptedPlatform::SetTime(TimeOfDay time) {
  // Subtracting the virtual time already passed makes Now give exactly the time set, and run on
  // from there.
  startOfDayMs_ =
      ((time.hour * 60LL + time.minute) * 60 + time.second) * 1000 + time.hundredths * 10 - nowMs_;
}

std::string ScriptedPlatform::Text(int row, int first, int last) const {
  std::string text;
  for (int column = first; column <= last; ++column) text.push_back(static_cast<char>(CharAt(column, row)));
  return text;
}

void ScriptedPlatform::SetTextMode(std::uint8_t mode) {
  ++textModeSets_;
  lastTextMode_ = mode;
  for (std::size_t i = 0; i < page_.size(); i += 2) {
    page_[i] = ' ';
    page_[i + 1] = 0x07;
  }
  cursorShape_ = kUnderlineCursor;
  cursor_ = {};
}

quill::Key ScriptedPlatform::ReadKey() {
  if (onKeyRead) onKeyRead();
  if (hungUp_) return kEscKey;
  if (keys_.empty()) throw ScriptExhausted{};
  std::int16_t entry = keys_.front();
  keys_.pop_front();
  if (entry <= 0) {  // one test for the two rare entries
    if (entry == kHangUpEntry) {
      if (!holdingEnd_) End(kHangUpExitCode);
      hungUp_ = true;
      return kEscKey;
    }
    std::uint8_t scanCode = 0;
    // A hang-up right after a 0 is left in the queue for the next read, and the key gets scan code
    // 0.
    if (!keys_.empty() && keys_.front() != kHangUpEntry) {
      scanCode = static_cast<std::uint8_t>(keys_.front());
      keys_.pop_front();
    }
    return quill::Key::FromScanCode(scanCode);
  }
  if (entry == kBreakCode) {
    echoed_ += "^C\r\n";
    End(255);
  }
  return quill::Key::Character(static_cast<std::uint8_t>(entry));
}

void ScriptedPlatform::ReleaseEnd() {
  holdingEnd_ = false;
  // A hang-up read while the end was held takes effect here.
  if (hungUp_) End(kHangUpExitCode);
}

void ScriptedPlatform::Pause(int milliseconds) {
  if (onPause) onPause(milliseconds);
  pauses_.push_back({nowMs_, milliseconds});
  nowMs_ += milliseconds;
}

void ScriptedPlatform::SpeakerOn(int hertz) {
  // A tone is recorded only when it stops, so the one still sounding is closed first.
  if (speakerHertz_ != 0) SpeakerOff();
  speakerHertz_ = hertz;
  speakerSinceMs_ = nowMs_;
}

void ScriptedPlatform::SpeakerOff() {
  if (speakerHertz_ == 0) return;
  tones_.push_back({speakerHertz_, speakerSinceMs_, nowMs_ - speakerSinceMs_});
  speakerHertz_ = 0;
}

TimeOfDay ScriptedPlatform::Now() {
  // The second remainder brings a negative sum into the day as well: -1000 ms becomes 23:59:59.
  std::int64_t ms = ((startOfDayMs_ + nowMs_) % kDayMs + kDayMs) % kDayMs;
  TimeOfDay time;
  time.hour = static_cast<int>(ms / 3600000);
  time.minute = static_cast<int>(ms / 60000 % 60);
  time.second = static_cast<int>(ms / 1000 % 60);
  time.hundredths = static_cast<int>(ms / 10 % 100);
  return time;
}

UtcTime ScriptedPlatform::UtcNow() {
  TimeOfDay time = Now();
  return {date_, time.hour, time.minute, time.second};
}

}  // namespace quill

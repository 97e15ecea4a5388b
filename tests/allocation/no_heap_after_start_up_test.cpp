// Fixed-size state: once started up, the program allocates nothing, key
// after key, question after question, through a whole run shown on a
// terminal by the presenter and with the test and score files on disk. A
// counting allocator replaces the global one in this test program alone.
//
// What the sound library allocates for a tone is reported beside it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>

#include "platform/host/host_speaker.h"
#include "platform/host/presenter.h"
#include "platform/posix_files.h"
#include "shell/program.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<std::size_t> firstSize{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) {
    if (allocations.fetch_add(1) == 0) firstSize = size;
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace quill {
namespace {

struct Ended {
  int exitCode;
};

class NullSink final : public OutputSink {
 public:
  void Write(std::span<const char> bytes) override { written += bytes.size(); }
  std::size_t written = 0;
};

// A console, display, clock and process of fixed size: keys from a fixed
// script, a clock that only moves forward, the page presented at every
// wait as the host presents it. Nothing here allocates.
class FixedPlatform final : public Display, public Console, public Clock, public Process {
 public:
  explicit FixedPlatform(std::string_view keys)
      : keys_(keys), presenter_(sink_, *largeFrames_, ColourMode::kStandard, {}) {}

  // Display
  std::uint8_t VideoModeByte() override { return 3; }
  void SetTextMode(std::uint8_t) override {
    for (std::size_t i = 0; i < page_.size(); i += 2) page_[i] = ' ', page_[i + 1] = 0x07;
    cursor_ = {{1, 1}, kUnderlineCursor};
  }
  TextPage& Page() override { return page_; }
  std::uint8_t StartAttribute() override { return 0x07; }

  // Console
  // The script as the PC keyboard's codes: a 0 and the byte after it are
  // the named key of that scan code.
  Key ReadKey() override {
    Present();
    counting = true;  // started up: the menu waits for its first key
    if (next_ == keys_.size()) {
      counting = false;
      ADD_FAILURE() << "the script ran out";
      throw Ended{-1};
    }
    const auto code = static_cast<std::uint8_t>(keys_[next_++]);
    if (code == 0 && next_ < keys_.size())
      return Key::FromScanCode(static_cast<std::uint8_t>(keys_[next_++]));
    return Key::Character(code);
  }
  bool KeyReady() override { return false; }
  void PlaceCursor(CursorPos pos) override { cursor_.position = pos; }
  CursorPos CursorPosition() override { return cursor_.position; }
  std::uint16_t CursorShape() override { return cursor_.shape; }
  void SetCursorShape(std::uint16_t shape) override { cursor_.shape = shape; }
  void Pause(int milliseconds) override {
    Present();
    nowMs_ += milliseconds;
  }
  void SpeakerOn(int) override { Present(); }
  void SpeakerOff() override { Present(); }

  // Clock
  Date Today() override { return {2026, 12, 24}; }
  TimeOfDay Now() override {
    long ms = nowMs_ += 10;
    return {9, static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
            static_cast<int>(ms / 10 % 100)};
  }
  UtcTime UtcNow() override {
    TimeOfDay time = Now();
    return {Today(), time.hour, time.minute, time.second};
  }

  std::size_t keysLeft() const { return keys_.size() - next_; }
  std::size_t written() const { return sink_.written; }

 private:
  void EndProcess(int exitCode) override {
    counting = false;  // the throw allocates its exception
    throw Ended{exitCode};
  }
  void Present() { presenter_.Present(page_, cursor_); }

  std::string_view keys_;
  std::size_t next_ = 0;
  TextPage page_{};
  CursorState cursor_;
  NullSink sink_;
  std::unique_ptr<OutputBuffer::LargeStorage> largeFrames_ = std::make_unique<OutputBuffer::LargeStorage>();
  Presenter presenter_;
  long nowMs_ = 0;
};

TEST(NoHeapAfterStartUp, AWholeRunAllocatesNothing) {
  // With the logs appended to directly, and through the spool folder.
  for (bool spool : {false, true}) {
    SCOPED_TRACE(spool ? "through the spool" : "appended directly");
    testing::TempFolder folder;
    folder.Write("QUIZ.TST", testing::QuizOfAnswersOne(20));
    folder.Write("QUILL.SCR", "");
    folder.Write("QUILL.ANS", "");
    if (spool) {
      ASSERT_EQ(mkdir(folder.PathOf("QUILL.SPL").c_str(), 0770), 0);
    }
    // The pull-downs, Open, the file, Test, the sign-in, twenty answers (ten
    // right), the warning for the poor score, Exit.
    static constexpr char kKeys[] =
        "\r\0\x4d\0\x4d\x1b\x1b"
        "\r\rquiz\rttann lee\r"
        "11111111112222222222"
        "\x1b"
        "ee";
    FixedPlatform fixed(std::string_view(kKeys, sizeof kKeys - 1));  // with its NULs
    PosixFiles files(folder.path());
    PosixDirectory directory(folder.path());
    Program program(Platform{fixed, fixed, files, directory, fixed, fixed});
    allocations = 0;
    int exitCode = -1;
    try {
      program.Run();
    } catch (const Ended& ended) {
      exitCode = ended.exitCode;
    }
    counting = false;
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(fixed.keysLeft(), 0u);
    EXPECT_EQ(folder.Read("QUILL.SCR").size(), 62u) << "the run was scored";
    EXPECT_EQ(folder.Read("QUILL.ANS").size(), 192u) << "and its answers logged";
    if (spool) {
      EXPECT_TRUE(std::filesystem::is_empty(folder.PathOf("QUILL.SPL"))) << "and the spool left empty";
    }
    EXPECT_GT(fixed.written(), 1000u) << "the screens were presented";
    EXPECT_EQ(allocations.load(), 0) << "the first of " << allocations.load() << " was of "
                                     << firstSize.load() << " bytes";
  }
}

// Not a condition of the program: the sound library's own use of the heap
// for its first tone and the next, reported.
TEST(NoHeapAfterStartUp, WhatTheSoundLibraryAllocatesIsReported) {
  if (!HostSpeakerHasAlsa()) GTEST_SKIP() << "built without ALSA";
  HostSpeakerOptions options;
  options.alsaDevice = "null";
  std::unique_ptr<Speaker> speaker = MakeHostSpeaker(options, [] {});
  allocations = 0;
  counting = true;
  speaker->On(440);
  speaker->Off();
  counting = false;
  long first = allocations.exchange(0);
  counting = true;
  speaker->On(350);
  speaker->Off();
  counting = false;
  long next = allocations.load();
  RecordProperty("first_tone_allocations", static_cast<int>(first));
  RecordProperty("next_tone_allocations", static_cast<int>(next));
  std::printf("sound library: %ld allocations for the first tone, %ld for the next\n", first, next);
}

}  // namespace
}  // namespace quill

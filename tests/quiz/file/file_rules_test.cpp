// What the program makes of the names it opens when they are not plain
// files of the folder, of a folder that has gone, of files past 4 GiB and
// of a score log that another program keeps locked: the Open and Test
// commands, each with the message the student sees.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "quiz/run/score_log.h"
#include "support/lock_holder.h"
#include "support/program_fixture.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::MessageShown;
using testing::ProgramInFolder;
using testing::ScriptedProgram;
using testing::TempFolder;

constexpr std::string_view kAccessDenied = "File access denied";
constexpr std::string_view kPathNotFound = "Path not found or drive not ready";

std::string RecordBytes() {
  return testing::ScoreRecordBytes(PadRight("ann lee", 40).view(), "QUIZ", "100.00");
}

// Binds a socket of that name; closed with the object.
struct BoundSocket {
  explicit BoundSocket(const std::string& path) : fd(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path - 1));
    bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~BoundSocket() { close(fd); }
  int fd;
  bool bound;
};

// Each kind of thing that is not a regular file of the folder, named like
// the test and like the log. The file a link points to is never touched.
TEST(FileRules, WhatIsNotARegularFileOfTheFolderIsRefused) {
  TempFolder elsewhere;
  const std::string outside = testing::QuizOfAnswersOne(2);
  elsewhere.Write("REAL", outside);
  struct Case {
    const char* kind;
    std::function<void(const std::string& path)> make;
  };
  const Case cases[] = {
      {"link to a file elsewhere",
       [&](const std::string& path) { symlink(elsewhere.PathOf("REAL").c_str(), path.c_str()); }},
      {"link to /dev/null", [](const std::string& path) { symlink("/dev/null", path.c_str()); }},
      {"FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0666); }},
      {"folder", [](const std::string& path) { mkdir(path.c_str(), 0777); }},
  };
  for (const Case& c : cases) {
    for (const char* name : {"QUIZ.TST", "QUILL.SCR"}) {
      SCOPED_TRACE(std::string(c.kind) + " as " + name);
      if (name == std::string_view("QUIZ.TST")) {
        ScriptedProgram p;
        p.StartUp();
        c.make(p.folder.PathOf(name));
        p.platform.Type("quiz\r");
        EXPECT_EQ(p.Drive([&] { p.program.OpenCommand(); }), ScriptedProgram::kStillWaiting);
        EXPECT_EQ(MessageShown(p.platform), kAccessDenied);
        p.platform.Type("\x1b");  // and no second hint: the name was right
        EXPECT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
        EXPECT_FALSE(p.program.quizState().testLoaded);
      } else {
        // The Test command refuses before the sign-in, and the test stays.
        ScriptedProgram p;
        p.StartUp();
        ASSERT_TRUE(p.OpenTest("QUIZ", testing::QuizOfAnswersOne(1)));
        c.make(p.folder.PathOf(name));
        EXPECT_EQ(p.Drive([&] { p.program.RunTest(); }), ScriptedProgram::kStillWaiting);
        EXPECT_EQ(MessageShown(p.platform), kAccessDenied);
        p.platform.Type("\x1b");
        EXPECT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
        EXPECT_TRUE(p.program.quizState().testLoaded);
      }
    }
  }
  EXPECT_EQ(elsewhere.Read("REAL"), outside);

  // A socket, at a short path (their names are limited to 108 bytes).
  ScriptedProgram p;
  p.StartUp();
  ASSERT_TRUE(p.OpenTest("QUIZ", testing::QuizOfAnswersOne(1)));
  BoundSocket sock(p.folder.PathOf("QUILL.SCR"));
  ASSERT_TRUE(sock.bound);
  EXPECT_EQ(p.Drive([&] { p.program.RunTest(); }), ScriptedProgram::kStillWaiting);
  EXPECT_EQ(MessageShown(p.platform), kAccessDenied);
}

// The current folder removed from under the program: Open and the score
// log report the folder, and no hint to retype the name follows.
TEST(FileRules, AFolderThatHasGoneIsReportedAsTheFolder) {
  TempFolder parent;
  const std::string gone = parent.PathOf("class");
  std::filesystem::create_directory(gone);
  ProgramInFolder q(gone);
  ProgramInFolder loaded(gone);
  parent.Write("class/QUIZ.TST", testing::QuizOfAnswersOne(1));
  loaded.platform.Type("quiz\r");
  ASSERT_EQ(loaded.Drive([&] { loaded.program.OpenCommand(); }), 0);
  std::filesystem::remove_all(gone);

  q.platform.Type("quiz\r");
  EXPECT_EQ(q.Drive([&] { q.program.OpenCommand(); }), -1);
  EXPECT_EQ(MessageShown(q.platform), kPathNotFound);
  q.platform.Type("quiz\r\x1b");
  EXPECT_EQ(q.Drive([&] { q.program.OpenCommand(); }), 0) << "one message, no second hint";
  EXPECT_FALSE(q.program.quizState().testLoaded);

  EXPECT_EQ(loaded.Drive([&] { loaded.program.RunTest(); }), -1);
  EXPECT_EQ(MessageShown(loaded.platform), kPathNotFound);
}

// Sizes past what 32 bits hold, in sparse files: a test of 4 GiB and one
// entry is refused as too long, and a log between 2 and 4 GiB or past 4 GiB
// gets its record at the next whole record, nothing overwritten.
TEST(FileRules, FilesPastFourGibibytes) {
  constexpr std::int64_t kGiB = std::int64_t{1} << 30;
  {
    ScriptedProgram p;
    p.StartUp();
    p.folder.Write("HUGE.TST", testing::QuizOfAnswersOne(1));
    std::filesystem::resize_file(p.folder.PathOf("HUGE.TST"), static_cast<std::uintmax_t>(4 * kGiB + 181));
    p.platform.Type("huge\r");
    EXPECT_EQ(p.Drive([&] { p.program.OpenCommand(); }), ScriptedProgram::kStillWaiting);
    EXPECT_EQ(MessageShown(p.platform), "Test file holds more than 50 entries");
  }
  for (std::int64_t size : {3 * kGiB + 10, 4 * kGiB + 30, 4 * kGiB - 1}) {
    SCOPED_TRACE(size);
    ScriptedProgram p;
    p.StartUp();
    ASSERT_TRUE(p.OpenTest("QUIZ", testing::QuizOfAnswersOne(1)));
    p.folder.Write("QUILL.SCR", "");
    std::filesystem::resize_file(p.folder.PathOf("QUILL.SCR"), static_cast<std::uintmax_t>(size));
    p.platform.Type("ann lee\r1");
    ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0) << "no message";
    const std::int64_t at = size / 62 * 62;
    EXPECT_EQ(std::filesystem::file_size(p.folder.PathOf("QUILL.SCR")), static_cast<std::uintmax_t>(at + 62));
    int fd = open(p.folder.PathOf("QUILL.SCR").c_str(), O_RDONLY);
    std::string bytes(62, '\0');
    EXPECT_EQ(pread(fd, bytes.data(), 62, at), 62);
    close(fd);
    EXPECT_EQ(bytes, RecordBytes());
  }
}

// The lock is waited for once the run is judged, its record then due.
TEST(FileRules, ALockHeldForEverIsWaitedForAFewSecondsThenReported) {
  ScriptedProgram p;
  p.StartUp();
  ASSERT_TRUE(p.OpenTest("QUIZ", testing::QuizOfAnswersOne(1)));
  const std::string earlier = RecordBytes();
  p.folder.Write("QUILL.SCR", earlier);
  testing::LockHolder holder(p.folder.PathOf("QUILL.SCR"));
  ASSERT_TRUE(holder.held);

  // Esc for the message, typed only once it shows: keys typed during the
  // wait are dropped.
  p.platform.onKeyRead = [&] {
    if (MessageShown(p.platform) == "Score log locked by another program; not saved" &&
        p.platform.KeysLeft() == 0)
      p.platform.Type("\x1b");
  };
  int waited = 0;
  p.platform.onPause = [&](int ms) {
    if (ms == kLockRetryMs) waited += ms;
  };
  p.platform.Type("ann lee\r1");
  ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
  EXPECT_EQ(p.platform.KeysLeft(), 0u);
  EXPECT_GE(waited, ScoreLog::kLockWaitMs);
  EXPECT_LE(waited, ScoreLog::kLockWaitMs + kLockRetryMs);
  EXPECT_EQ(p.folder.Read("QUILL.SCR"), earlier);

  // A keyboard break typed during the wait ends the program as anywhere.
  p.platform.onKeyRead = nullptr;
  p.platform.onPause = [&](int ms) {
    if (ms == kLockRetryMs && p.platform.KeysLeft() == 0) p.platform.Type("\x03");
  };
  p.platform.Type("ann lee\r1");
  EXPECT_EQ(p.Drive([&] { p.program.RunTest(); }), 255);
  EXPECT_EQ(p.folder.Read("QUILL.SCR"), earlier);
}

}  // namespace
}  // namespace quill

// Each file operation the program makes, failing in turn under the host's
// files: the student is shown the message for it, the program goes on, and
// no record written before is harmed.

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "shell/program.h"
#include "support/faulty_file_calls.h"
#include "support/program_fixture.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::FaultyFileCalls;
using Call = FaultyFileCalls::Call;
using testing::MessageShown;
using testing::TempFolder;

std::string RecordBytes(std::string_view name) {
  return testing::ScoreRecordBytes(PadRight(name, 40).view(), "QUIZ", "100.00");
}

// A started program whose files go through the fault layer. Every message
// is noted and acknowledged with Esc as soon as it shows.
struct FaultyProgram {
  FaultyProgram() : platform(folder.path(), calls), program(platform.platform()) {
    program.StartUp();
    platform.onKeyRead = [this] {
      if (atLastKey && platform.KeysLeft() == 1) {
        calls.Arm(*atLastKey);
        atLastKey.reset();
      }
      std::string shown = MessageShown(platform);
      if (!shown.empty() && platform.KeysLeft() == 0) {
        messages.push_back(shown);
        platform.Type("\x1b");
      }
    };
  }
  int Drive(const std::function<void()>& step) { return testing::DriveProgram(step); }

  TempFolder folder;
  FaultyFileCalls calls;
  ScriptedPlatform platform;
  Program program;
  std::vector<std::string> messages;
  // A fault armed as the last key typed is read.
  std::optional<FaultyFileCalls::Fault> atLastKey;
};

struct Case {
  const char* what;
  FaultyFileCalls::Fault fault;
  std::string_view message;
  bool recordWritten;  // the fault came after the record was written
};

TEST(FaultInjection, EachFailureOfTheAppendShowsItsMessageAndHarmsNoRecord) {
  const Case cases[] = {
      {"open refused", {Call::kOpen, EACCES}, "File access denied", false},
      {"open: no descriptor left", {Call::kOpen, EMFILE}, "Too many open files", false},
      {"open: the file's kind unreadable", {Call::kStat, EIO, 1}, "Disk error", false},
      {"lock", {Call::kLock, ENOLCK}, "Disk error", false},
      {"size", {Call::kStat, EIO, 2}, "Disk error", false},
      {"seek", {Call::kSeek, EIO}, "Disk error", false},
      {"write: device error", {Call::kWrite, EIO}, "Disk error", false},
      {"write: disk full", {Call::kWrite, ENOSPC}, "Drive not ready", false},
      {"write: short, then disk full", {Call::kWrite, ENOSPC, 1, 30}, "Drive not ready", false},
      {"write: file-size limit", {Call::kWrite, EFBIG, 1, 61}, "Drive not ready", false},
      {"flush to disk", {Call::kSync, EIO}, "Disk error", true},
      {"close", {Call::kClose, EIO}, "Disk error", true},
  };
  const std::string earlier = RecordBytes("first") + RecordBytes("second") + RecordBytes("third");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyProgram p;
    p.folder.Write("QUILL.SCR", earlier);
    p.folder.Write("QUIZ.TST", testing::QuizOfAnswersOne(1));
    p.platform.Type("quiz\r");
    ASSERT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);

    // Armed as the answer is read: the next file operations are the append's.
    p.atLastKey = c.fault;
    p.platform.Type("faulted\r1");
    ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
    EXPECT_TRUE(p.calls.struck());
    EXPECT_EQ(p.messages, std::vector<std::string>{std::string(c.message)});
    EXPECT_EQ(p.folder.Read("QUILL.SCR").substr(0, earlier.size()), earlier);
    // A failed write leaves no torn tail: what it stored is taken back.
    if (!c.recordWritten) {
      EXPECT_EQ(p.folder.Read("QUILL.SCR").size(), earlier.size());
    }

    // The program goes on: the next append lands at the next whole record,
    // over any torn tail the fault left.
    p.calls.Disarm();
    p.messages.clear();
    p.platform.Type("after\r1");
    ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
    EXPECT_TRUE(p.messages.empty());
    EXPECT_EQ(p.folder.Read("QUILL.SCR"),
              earlier + (c.recordWritten ? RecordBytes("faulted") : "") + RecordBytes("after"));
  }
  std::printf("fault injection: %zu faults in the score log's append, each shown, no earlier record harmed\n",
              std::size(cases));
}

TEST(FaultInjection, EachFailureOfTheLoadShowsItsMessageAndKeepsTheLoadedTest) {
  const Case cases[] = {
      {"open refused", {Call::kOpen, EACCES}, "File access denied", false},
      {"open: the file's kind unreadable", {Call::kStat, EIO, 1}, "Disk error", false},
      {"size", {Call::kStat, EIO, 2}, "Disk error", false},
      {"read of the second entry", {Call::kRead, EIO, 2}, "Read error", false},
      {"close", {Call::kClose, EIO}, "Disk error", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyProgram p;
    p.folder.Write("FIRST.TST", testing::QuizOfAnswersOne(2));
    p.folder.Write("QUIZ.TST", testing::QuizOfAnswersOne(3));
    const QuizState& state = p.program.quizState();
    p.platform.Type("first\r");
    ASSERT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
    ASSERT_EQ(state.entryCount, 2);

    p.calls.Arm(c.fault);
    p.platform.Type("quiz\r");
    ASSERT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
    EXPECT_TRUE(p.calls.struck());
    EXPECT_EQ(p.messages, std::vector<std::string>{std::string(c.message)});
    EXPECT_EQ(state.entryCount, 2) << "the test loaded before stays whole";
    EXPECT_EQ(state.testBaseName, "FIRST");

    p.calls.Disarm();
    p.messages.clear();
    p.platform.Type("quiz\r");
    ASSERT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
    EXPECT_TRUE(p.messages.empty());
    EXPECT_EQ(state.entryCount, 3);
    EXPECT_EQ(state.testBaseName, "QUIZ");
  }
  std::printf("fault injection: %zu faults in the test's load, each shown, the loaded test kept\n",
              std::size(cases));
}

}  // namespace
}  // namespace quill

// The built program on a pseudo-terminal ended from outside during a run:
// once the last answer is in, a hang-up, SIGTERM, a closed terminal or
// Ctrl-C still leaves the record; before it, none.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <functional>

#include "platform/pty_process.h"
#include "support/lock_holder.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace quill {
namespace {

using namespace std::chrono_literals;
using testing::PtyProcess;

constexpr auto kStep = 20s;

struct Ending {
  std::string_view what;
  std::string_view name;  // of the test
  std::function<void(PtyProcess&)> end;
  int signal;  // the signal the process then dies of; 0: it exits with 255
};

const Ending kEndings[] = {
    {"SIGHUP", "Sighup", [](PtyProcess& p) { p.Signal(SIGHUP); }, SIGHUP},
    {"SIGTERM", "Sigterm", [](PtyProcess& p) { p.Signal(SIGTERM); }, SIGTERM},
    {"a closed terminal", "ClosedTerminal", [](PtyProcess& p) { p.CloseTerminal(); }, SIGHUP},
    {"Ctrl-C", "CtrlC", [](PtyProcess& p) { p.Send("\x03"); }, 0},
};

// The program in a fresh folder with a test of `entries` questions, that
// Start takes to its first question.
struct TestUnderWay {
  explicit TestUnderWay(int entries) {
    folder.Write("QUIZ.TST", testing::TestOfAnswersOne(entries));
    folder.Write("QUILL.SCR", "");
    PtyProcess::Options options;
    options.folder = folder.path();
    process.emplace(options);
  }
  bool Shows(std::string_view text) { return process->WaitForText(text, kStep); }
  void Start() {
    ASSERT_TRUE(Shows("Quillmark Editor -- no errors detected.")) << process->screen().Dump();
    process->Send("\r\rquiz\rtt");  // Open, then Test
    ASSERT_TRUE(Shows("Type in your full name:")) << process->screen().Dump();
    process->Send("ann lee\r");
    ASSERT_TRUE(Shows("Correct answer is?")) << process->screen().Dump();
  }

  testing::TempFolder folder;
  std::optional<PtyProcess> process;
};

// Runs a two-question test to its warning or to its first answer, ends the
// program from outside, and checks how it ended and what the log holds.
void RunAndEnd(const Ending& ending, bool afterTheLastAnswer) {
  TestUnderWay run(2);
  ASSERT_NO_FATAL_FAILURE(run.Start());
  PtyProcess& process = *run.process;
  testing::TempFolder& folder = run.folder;
  if (afterTheLastAnswer) {
    process.Send("22");  // both wrong: the poor-score warning waits for Esc
    ASSERT_TRUE(run.Shows("Poor score indicates you should review Learn section")) << process.screen().Dump();
  } else {
    process.Send("1");
    ASSERT_TRUE(run.Shows("100.00")) << process.screen().Dump();
  }
  ending.end(process);
  std::optional<int> status = process.WaitExit(kStep);
  ASSERT_TRUE(status) << ending.what << " did not end the program";
  if (ending.signal != 0) {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == ending.signal)
        << ending.what << ": status " << *status;
  } else {
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 255) << ending.what << ": status " << *status;
  }
  const std::string log = folder.Read("QUILL.SCR");
  if (afterTheLastAnswer) {
    ASSERT_EQ(log.size(), 62u) << ending.what;
    EXPECT_EQ(log.substr(0, 8),
              "\x28"
              "ann lee");
    EXPECT_EQ(log.substr(55),
              "\x06"
              "  0.00");
  } else {
    EXPECT_EQ(log, "") << ending.what;
  }
}

// One ending each, so that the runs, some seconds long, go side by side.
class EndedFromOutside : public ::testing::TestWithParam<int> {};

TEST_P(EndedFromOutside, AfterTheLastAnswerTheRecordIsStillAppended) {
  RunAndEnd(kEndings[GetParam()], true);
}

TEST_P(EndedFromOutside, BeforeTheLastAnswerNoRecordIsLeft) { RunAndEnd(kEndings[GetParam()], false); }

INSTANTIATE_TEST_SUITE_P(HangUpOnAPty, EndedFromOutside,
                         ::testing::Range(0, static_cast<int>(std::size(kEndings))),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(kEndings[info.param].name);
                         });

TEST(HangUpOnAPty, AHeldEndStillWaitsItsTimeForTheLogsLock) {
  TestUnderWay run(1);
  ASSERT_NO_FATAL_FAILURE(run.Start());
  PtyProcess& process = *run.process;
  testing::TempFolder& folder = run.folder;
  process.Send("2");
  ASSERT_TRUE(run.Shows("Poor score indicates you should review Learn section")) << process.screen().Dump();
  {
    // Another copy appends meanwhile; the terminated one waits its turn.
    testing::LockHolder other(folder.PathOf("QUILL.SCR"));
    ASSERT_TRUE(other.held);
    process.Signal(SIGTERM);
    EXPECT_FALSE(process.WaitExit(1500ms)) << "ended without waiting for the lock";
  }
  std::optional<int> status = process.WaitExit(kStep);
  ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << (status ? *status : -1);
  EXPECT_EQ(folder.Read("QUILL.SCR").size(), 62u);
}

}  // namespace
}  // namespace quill

// The built program on a pseudo-terminal ended from outside during a run:
// once the last answer is in, a hang-up, SIGTERM, a closed terminal or
// Ctrl-C still leaves the record; before it, none.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <functional>

#include "platform/pty_process.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace quill {
namespace {

using namespace std::chrono_literals;
using testing::PtyProcess;

constexpr auto kStep = 20s;

struct Ending {
  std::string_view what;
  std::function<void(PtyProcess&)> end;
  int signal;  // the signal the process then dies of; 0: it exits with 255
};

const Ending kEndings[] = {
    {"SIGHUP", [](PtyProcess& p) { p.Signal(SIGHUP); }, SIGHUP},
    {"SIGTERM", [](PtyProcess& p) { p.Signal(SIGTERM); }, SIGTERM},
    {"a closed terminal", [](PtyProcess& p) { p.CloseTerminal(); }, SIGHUP},
    {"Ctrl-C", [](PtyProcess& p) { p.Send("\x03"); }, 0},
};

// Runs a two-question test to its warning or to its first answer, ends the
// program from outside, and checks how it ended and what the log holds.
void RunAndEnd(const Ending& ending, bool afterTheLastAnswer) {
  testing::TempFolder folder;
  folder.Write("QUIZ.TST", testing::TestOfAnswersOne(2));
  folder.Write("QUILL.SCR", "");
  PtyProcess::Options options;
  options.folder = folder.path();
  PtyProcess process(options);
  auto shows = [&](std::string_view text) { return process.WaitForText(text, kStep); };
  ASSERT_TRUE(shows("Quillmark Editor -- no errors detected.")) << process.screen().Dump();
  process.Send("\r\rquiz\rtt");  // Open, then Test
  ASSERT_TRUE(shows("Type in your full name:")) << process.screen().Dump();
  process.Send("ann lee\r");
  ASSERT_TRUE(shows("Correct answer is?")) << process.screen().Dump();
  if (afterTheLastAnswer) {
    process.Send("22");  // both wrong: the poor-score warning waits for Esc
    ASSERT_TRUE(shows("Poor score indicates you should review Learn section")) << process.screen().Dump();
  } else {
    process.Send("1");
    ASSERT_TRUE(shows("100.00")) << process.screen().Dump();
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

TEST(HangUpOnAPty, AfterTheLastAnswerTheRecordIsStillAppended) {
  for (const Ending& ending : kEndings) RunAndEnd(ending, true);
}

TEST(HangUpOnAPty, BeforeTheLastAnswerNoRecordIsLeft) {
  for (const Ending& ending : kEndings) RunAndEnd(ending, false);
}

}  // namespace
}  // namespace quill

// The built program on a pseudo-terminal ended from outside during a run:
// once the last answer is in, a hang-up, any signal, a closed terminal or
// Ctrl-C still leaves the record; before it, none.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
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
struct QuizUnderWay {
  explicit QuizUnderWay(int entries, bool answersLog = false) {
    folder.Write("QUIZ.TST", testing::QuizOfAnswersOne(entries));
    folder.Write("QUILL.SCR", "");
    if (answersLog) folder.Write("QUILL.ANS", "");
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
  QuizUnderWay run(2);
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

// Every signal whose default action ends a process and that a process can
// catch, sent once the last answer is in: the record is on disk exactly
// once, however the program then ends. SIGXFSZ is ignored by the program,
// which goes on.
struct SignalCase {
  const char* name;
  int signal;
};
const SignalCase kSignals[] = {
    {"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},       {"SIGQUIT", SIGQUIT},     {"SIGILL", SIGILL},
    {"SIGTRAP", SIGTRAP}, {"SIGABRT", SIGABRT},     {"SIGBUS", SIGBUS},       {"SIGFPE", SIGFPE},
    {"SIGUSR1", SIGUSR1}, {"SIGSEGV", SIGSEGV},     {"SIGUSR2", SIGUSR2},     {"SIGPIPE", SIGPIPE},
    {"SIGALRM", SIGALRM}, {"SIGTERM", SIGTERM},     {"SIGSTKFLT", SIGSTKFLT}, {"SIGXCPU", SIGXCPU},
    {"SIGXFSZ", SIGXFSZ}, {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},     {"SIGIO", SIGIO},
    {"SIGPWR", SIGPWR},   {"SIGSYS", SIGSYS},       {"SIGRTMIN", 0},          {"SIGRTMAX", -1},
};

int SignalOf(const SignalCase& c) { return c.signal == 0 ? SIGRTMIN : c.signal == -1 ? SIGRTMAX : c.signal; }

void ExpectOneRecord(testing::TempFolder& folder, std::string_view what) {
  const std::string log = folder.Read("QUILL.SCR");
  ASSERT_EQ(log.size(), 62u) << what;
  EXPECT_EQ(log.substr(0, 8),
            "\x28"
            "ann lee")
      << what;
}

class SignalAfterTheLastAnswer : public ::testing::TestWithParam<int> {};

TEST_P(SignalAfterTheLastAnswer, TheRecordIsThereExactlyOnce) {
  const SignalCase& c = kSignals[GetParam()];
  const int signal = SignalOf(c);
  QuizUnderWay run(1);
  ASSERT_NO_FATAL_FAILURE(run.Start());
  PtyProcess& process = *run.process;
  process.Send("2");
  ASSERT_TRUE(run.Shows("Poor score indicates you should review Learn section")) << process.screen().Dump();
  process.Signal(signal);
  if (signal == SIGXFSZ) {
    EXPECT_FALSE(process.WaitExit(300ms)) << "ended by SIGXFSZ";
    process.Send("\x1b");
    ASSERT_TRUE(run.Shows("Open  Test  Exit")) << process.screen().Dump();
    process.Run(2500ms);  // the rating's pause, then the menu
    process.Send("ee");
    std::optional<int> status = process.WaitExit(kStep);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << process.screen().Dump();
  } else {
    std::optional<int> status = process.WaitExit(kStep);
    ASSERT_TRUE(status) << c.name << " did not end the program";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << c.name << ": status " << *status;
  }
  ExpectOneRecord(run.folder, c.name);
}

INSTANTIATE_TEST_SUITE_P(HangUpOnAPty, SignalAfterTheLastAnswer,
                         ::testing::Range(0, static_cast<int>(std::size(kSignals))),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(kSignals[info.param].name);
                         });

// SIGKILL cannot be caught, so only a record already on disk survives it:
// killed during the poor-score warning, and during the rating's pause
// after a good score, the run has left its one whole record.
TEST(HangUpOnAPty, AKillDuringTheWarningOrTheRatingsPauseLeavesOneWholeRecord) {
  struct Case {
    const char* what;
    std::string_view answers;
    std::string_view shown;  // then the kill
  };
  for (const Case& c : {Case{"the warning", "22", "Poor score indicates you should review Learn section"},
                        Case{"the rating's pause", "11", "SUPER WORD SCHOLAR."}}) {
    SCOPED_TRACE(c.what);
    QuizUnderWay run(2);
    ASSERT_NO_FATAL_FAILURE(run.Start());
    PtyProcess& process = *run.process;
    process.Send(c.answers);
    ASSERT_TRUE(run.Shows(c.shown)) << process.screen().Dump();
    process.Signal(SIGKILL);
    std::optional<int> status = process.WaitExit(kStep);
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
    ExpectOneRecord(run.folder, c.what);
  }
}

// Another process holding the score log's lock for ever (stopped, say):
// with the spool folder of a class folder, the built program finishes its
// test without a word and the rating shows at once; its run waits in the
// spool, and the next run, once the holder is gone, moves both runs into
// both logs, each once.
TEST(HangUpOnAPty, ALockHeldForEverCostsTheNextStudentNoRecord) {
  QuizUnderWay first(1, true);
  testing::TempFolder& folder = first.folder;
  ASSERT_EQ(mkdir(folder.PathOf("QUILL.SPL").c_str(), 0770), 0);
  std::optional<testing::LockHolder> holder(std::in_place, folder.PathOf("QUILL.SCR"));
  ASSERT_TRUE(holder->held);
  kill(holder->pid, SIGSTOP);
  ASSERT_NO_FATAL_FAILURE(first.Start());
  first.process->Send("1");
  ASSERT_TRUE(first.Shows("SUPER WORD SCHOLAR.")) << first.process->screen().Dump();
  first.process->Run(2500ms);  // the rating's pause, then the menu
  EXPECT_EQ(first.process->screen().Dump().find("locked"), std::string::npos)
      << first.process->screen().Dump();
  first.process->Send("ee");
  std::optional<int> status = first.process->WaitExit(kStep);
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << first.process->screen().Dump();
  EXPECT_EQ(folder.Read("QUILL.SCR"), "") << "not yet in the log";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.PathOf("QUILL.SPL")),
                          std::filesystem::directory_iterator()),
            1)
      << "kept in the spool";

  holder.reset();  // killed
  PtyProcess::Options options;
  options.folder = folder.path();
  PtyProcess next(options);
  ASSERT_TRUE(next.WaitForText("Quillmark Editor -- no errors detected.", kStep));
  next.Send("\r\rquiz\rtt");
  ASSERT_TRUE(next.WaitForText("Type in your full name:", kStep)) << next.screen().Dump();
  next.Send("bo\r1");
  ASSERT_TRUE(next.WaitForText("SUPER WORD SCHOLAR.", kStep)) << next.screen().Dump();
  const std::string scores = folder.Read("QUILL.SCR");
  const std::string answers = folder.Read("QUILL.ANS");
  ASSERT_EQ(scores.size(), 124u);
  ASSERT_EQ(answers.size(), 384u);
  EXPECT_EQ(scores.substr(1, 7), "ann lee");
  EXPECT_EQ(scores.substr(63, 2), "bo");
  EXPECT_EQ(answers.substr(7, 7), "ann lee");
  EXPECT_EQ(answers.substr(192 + 7, 2), "bo");
  EXPECT_TRUE(std::filesystem::is_empty(folder.PathOf("QUILL.SPL")));
}

}  // namespace
}  // namespace quill

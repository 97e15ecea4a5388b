// The spool of the logs: a finished run is durable in QUILL.SPL before the
// logs take it, every entry reaches each log exactly once whatever merge
// was cut short where, and a real copy of the program stopped while it
// holds the logs' locks costs no other copy its record.

#include "quiz/run/run_spool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/faulty_file_calls.h"
#include "support/program_fixture.h"
#include "support/test_data.h"
#include "tool/logged_runs.h"

namespace quill {
namespace {

using testing::FaultyFileCalls;
using testing::QuizOfAnswersOne;
using testing::ScriptedProgram;
using testing::TempFolder;

std::string ScoreBytes(std::string_view name) {
  return testing::ScoreRecordBytes(PadRight(name, 40).view(), "T", "100.00");
}

std::string AnswersBytes(std::string_view name) {
  AnswersRecord record;
  record.name = CountedString<40>(PadRight(name, 40));
  record.testName.Assign("T");
  record.askedCount = 1;
  record.rightCount = 1;
  record.answers[0] = {1, '1'};
  std::array<std::uint8_t, AnswersRecord::kSize> bytes{};
  record.Write(bytes);
  return {bytes.begin(), bytes.end()};
}

// An entry's bytes, with its marks.
std::string EntryBytes(std::string_view name, bool answers, std::int64_t scoreMark = SpoolEntry::kNoMark,
                       std::int64_t answersMark = SpoolEntry::kNoMark) {
  SpoolEntry entry;
  entry.hasScore = true;
  const std::string score = ScoreBytes(name);
  std::copy(score.begin(), score.end(), entry.score.begin());
  entry.hasAnswers = answers;
  if (answers) {
    const std::string a = AnswersBytes(name);
    std::copy(a.begin(), a.end(), entry.answers.begin());
  }
  entry.scoreMark = scoreMark;
  entry.answersMark = answersMark;
  std::array<std::uint8_t, SpoolEntry::kSize> bytes{};
  entry.Write(bytes);
  return {bytes.begin(), bytes.end()};
}

std::vector<std::string> SpoolNames(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder.PathOf("QUILL.SPL")))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The names of the records of a log of `size`-byte records, each the
// record's name field without its padding.
std::vector<std::string> NamesIn(const std::string& log, std::size_t size, std::size_t nameOffset) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at + size <= log.size(); at += size) {
    std::string name = log.substr(at + nameOffset + 1, 40);
    names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
  }
  return names;
}

TEST(RunSpool, AnEntryIsItsBytesAtTheirOffsets) {
  const std::string bytes = EntryBytes("ann", true, 620, 0x0102030405060708);
  ASSERT_EQ(bytes.size(), 288u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("QSPL\x01\x03\0\0", 8));
  EXPECT_EQ(bytes.substr(8, 8), std::string("\x6c\x02\0\0\0\0\0\0", 8));
  EXPECT_EQ(bytes.substr(16, 8), "\x08\x07\x06\x05\x04\x03\x02\x01");
  EXPECT_EQ(bytes.substr(24, 62), ScoreBytes("ann"));
  EXPECT_EQ(bytes.substr(86, 192), AnswersBytes("ann"));
  EXPECT_EQ(bytes.substr(278), std::string(10, '\0'));
  EXPECT_EQ(EntryBytes("ann", false).substr(8, 8), std::string(8, '\xff')) << "no mark yet";
}

TEST(RunSpool, AFinishedRunGoesThroughTheSpoolIntoBothLogs) {
  ScriptedProgram p;
  p.folder.Write("QUILL.SCR", "");
  p.folder.Write("QUILL.ANS", "");
  ASSERT_EQ(mkdir(p.folder.PathOf("QUILL.SPL").c_str(), 0770), 0);
  p.StartUp();
  ASSERT_TRUE(p.OpenTest("T", QuizOfAnswersOne(2)));
  std::vector<std::string> atVerdict;
  p.platform.onPause = [&](int ms) {
    if (ms == 500 && atVerdict.empty() && p.folder.Read("QUILL.SCR").size() == 62)
      atVerdict = SpoolNames(p.folder);
  };
  p.platform.Type("ann\r11");
  ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
  EXPECT_EQ(p.folder.Read("QUILL.SCR").size(), 62u);
  EXPECT_EQ(p.folder.Read("QUILL.ANS").size(), 192u);
  EXPECT_TRUE(atVerdict.empty()) << "merged and removed at once";
  EXPECT_TRUE(SpoolNames(p.folder).empty());
}

// A spool that cannot take the run (here a file where its folder should
// be) leaves the logs to be appended to directly, as in a folder without.
TEST(RunSpool, ASpoolThatCannotTakeTheRunLeavesTheDirectAppend) {
  ScriptedProgram p;
  p.folder.Write("QUILL.SCR", "");
  p.folder.Write("QUILL.ANS", "");
  p.folder.Write("QUILL.SPL", "not a folder");
  p.StartUp();
  ASSERT_TRUE(p.OpenTest("T", QuizOfAnswersOne(1)));
  p.platform.Type("ann\r1");
  ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
  EXPECT_EQ(p.platform.KeysLeft(), 0u);
  EXPECT_EQ(p.folder.Read("QUILL.SCR").size(), 62u);
  EXPECT_EQ(p.folder.Read("QUILL.ANS").size(), 192u);
}

// A finished run first settles what waits in the spool, in finish order:
// a record that a merge cut short had placed already is not placed again,
// and an entry still being made is left alone.
TEST(RunSpool, AFinishedRunSettlesThePendingRunsFirst) {
  ScriptedProgram p;
  p.folder.Write("QUILL.SCR", ScoreBytes("earlier") + ScoreBytes("cut short"));
  ASSERT_EQ(mkdir(p.folder.PathOf("QUILL.SPL").c_str(), 0770), 0);
  p.folder.Write("QUILL.SPL/00000000000000A0-00000001.RUN", EntryBytes("cut short", false, 62));
  p.folder.Write("QUILL.SPL/0000000000000010-00000001.RUN", EntryBytes("waiting", false));
  p.folder.Write("QUILL.SPL/0000000000000020-00000001.RUN.TMP", EntryBytes("unfinished", false));
  p.StartUp();
  ASSERT_TRUE(p.OpenTest("T", QuizOfAnswersOne(1)));
  p.platform.Type("ann\r1");
  ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
  EXPECT_EQ(p.platform.KeysLeft(), 0u);
  EXPECT_EQ(NamesIn(p.folder.Read("QUILL.SCR"), 62, 0),
            (std::vector<std::string>{"earlier", "cut short", "waiting", "ann"}));
  EXPECT_EQ(SpoolNames(p.folder), std::vector<std::string>{"0000000000000020-00000001.RUN.TMP"});
}

// An open that a signal cuts short is tried again: each log's, and the
// entry's.
TEST(RunSpool, AnOpenCutShortByASignalIsTriedAgain) {
  for (int nth : {1, 2, 3}) {
    SCOPED_TRACE(nth);
    TempFolder folder;
    folder.Write("QUILL.SCR", "");
    folder.Write("QUILL.ANS", "");
    ASSERT_EQ(mkdir(folder.PathOf("QUILL.SPL").c_str(), 0770), 0);
    folder.Write("QUILL.SPL/0000000000000002-00000001.RUN", EntryBytes("new", true));
    FaultyFileCalls calls;
    ScriptedPlatform platform(folder.path(), calls);
    RunSpool spool(platform.platform().files, platform);
    calls.Arm({FaultyFileCalls::Call::kOpen, EINTR, nth});
    spool.MergePending(0);
    EXPECT_TRUE(calls.struck());
    EXPECT_EQ(folder.Read("QUILL.SCR"), ScoreBytes("new"));
    EXPECT_EQ(folder.Read("QUILL.ANS"), AnswersBytes("new"));
    EXPECT_TRUE(SpoolNames(folder).empty());
  }
}

// Entries left by merges cut short at each step, and others: each record
// reaches its log exactly once, in the order of the entries' names.
TEST(RunSpool, EveryEntryReachesEachLogOnceWhereverAMergeWasCutShort) {
  const std::string earlier = ScoreBytes("earlier") + ScoreBytes("earlier two");
  const std::string earlierAnswers = AnswersBytes("earlier");
  struct Case {
    const char* what;
    std::string scores;   // the score log before the merge
    std::string answers;  // the answers log before; "-" for none
    std::string entry;
    std::vector<std::string> scoreNames;  // after
    std::vector<std::string> answerNames;
  };
  const Case cases[] = {
      {"unmarked: appended to both",
       earlier,
       earlierAnswers,
       EntryBytes("new", true),
       {"earlier", "earlier two", "new"},
       {"earlier", "new"}},
      {"unmarked, over a torn tail",
       earlier + "torn",
       earlierAnswers + "x",
       EntryBytes("new", true),
       {"earlier", "earlier two", "new"},
       {"earlier", "new"}},
      {"cut after both writes: only removed",
       earlier + ScoreBytes("new"),
       earlierAnswers + AnswersBytes("new"),
       EntryBytes("new", true, 124, 192),
       {"earlier", "earlier two", "new"},
       {"earlier", "new"}},
      {"cut after the score's write",
       earlier + ScoreBytes("new"),
       earlierAnswers,
       EntryBytes("new", true, 124, SpoolEntry::kNoMark),
       {"earlier", "earlier two", "new"},
       {"earlier", "new"}},
      {"cut after the mark, before the write",
       earlier,
       earlierAnswers,
       EntryBytes("new", true, 124, 192),
       {"earlier", "earlier two", "new"},
       {"earlier", "new"}},
      {"cut in the middle of the write",
       earlier + ScoreBytes("new").substr(0, 20),
       earlierAnswers,
       EntryBytes("new", true, 124, 192),
       {"earlier", "earlier two", "new"},
       {"earlier", "new"}},
      {"a mark whose place holds another record: at the end",
       earlier,
       earlierAnswers,
       EntryBytes("new", true, 62, SpoolEntry::kNoMark),
       {"earlier", "earlier two", "new"},
       {"earlier", "new"}},
      {"no answers log: that part dropped",
       earlier,
       "-",
       EntryBytes("new", true),
       {"earlier", "earlier two", "new"},
       {}},
  };
  // The score log gone: every entry with a score waits for it.
  {
    ScriptedProgram p;
    ASSERT_EQ(mkdir(p.folder.PathOf("QUILL.SPL").c_str(), 0770), 0);
    p.folder.Write("QUILL.SPL/0000000000000002-00000001.RUN", EntryBytes("new", false));
    RunSpool spool(p.platform.platform().files, p.platform);
    spool.MergePending(0);
    EXPECT_EQ(SpoolNames(p.folder), std::vector<std::string>{"0000000000000002-00000001.RUN"});
    p.folder.Write("QUILL.SCR", "");
    spool.MergePending(0);
    EXPECT_TRUE(SpoolNames(p.folder).empty());
    EXPECT_EQ(p.folder.Read("QUILL.SCR"), ScoreBytes("new"));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedProgram p;
    p.folder.Write("QUILL.SCR", c.scores);
    if (c.answers != "-") p.folder.Write("QUILL.ANS", c.answers);
    ASSERT_EQ(mkdir(p.folder.PathOf("QUILL.SPL").c_str(), 0770), 0);
    // The entry, a later one without a mark (which no merger can have
    // passed over a marked one), and a stray that is no entry, which is
    // left where it is.
    p.folder.Write("QUILL.SPL/0000000000000002-00000001.RUN", c.entry);
    p.folder.Write("QUILL.SPL/0000000000000004-00000001.RUN", EntryBytes("later", false));
    p.folder.Write("QUILL.SPL/0000000000000003-00000001.RUN", "not an entry");
    RunSpool spool(p.platform.platform().files, p.platform);
    spool.MergePending(0);
    std::vector<std::string> scoreNames = c.scoreNames;
    scoreNames.push_back("later");
    const std::string scores = p.folder.Read("QUILL.SCR");
    EXPECT_EQ(scores.size() % 62, 0u) << "no torn tail is left";
    EXPECT_EQ(NamesIn(scores, 62, 0), scoreNames);
    if (c.answers != "-") {
      const std::string answers = p.folder.Read("QUILL.ANS");
      EXPECT_EQ(answers.size() % 192, 0u);
      EXPECT_EQ(NamesIn(answers, 192, 6), c.answerNames);
    }
    EXPECT_EQ(SpoolNames(p.folder), std::vector<std::string>{"0000000000000003-00000001.RUN"});
  }
}

// The file calls of a copy that stops itself (SIGSTOP) the first time it
// has taken a lock: a real process, stopped while it holds the score log's
// lock in the middle of keeping its run.
class StopOnFirstLock final : public FileCalls {
 public:
  int SetLock(int fd, struct flock& lock) override {
    int result = FileCalls::SetLock(fd, lock);
    if (result == 0 && !stopped_) {
      stopped_ = true;
      raise(SIGSTOP);
    }
    return result;
  }

 private:
  bool stopped_ = false;
};

// Takes the one-question test T as `name`; the exit code of a child: 0
// when the run ended with nothing shown but its screens.
int TakeQuiz(const std::string& folder, const std::string& name, FileCalls& calls) {
  ScriptedPlatform platform(folder, calls);
  Program program(platform.platform());
  program.StartUp();
  // A copy waiting for a lock waits in real time, as on the host.
  platform.onPause = [](int ms) {
    if (ms == kLockRetryMs) usleep(static_cast<useconds_t>(ms) * 1000);
  };
  platform.Type("t\r");
  if (testing::DriveProgram([&] { program.OpenCommand(); }) != 0) return 1;
  platform.Type(name + "\r1");
  if (testing::DriveProgram([&] { program.RunTest(); }) != 0) return 2;  // a message waits for Esc
  return platform.KeysLeft() == 0 ? 0 : 3;
}

pid_t StartQuiz(const std::string& folder, const std::string& name, bool stopWithTheLock) {
  pid_t child = fork();
  if (child != 0) return child;
  int result = 250;
  try {
    StopOnFirstLock stopping;
    result = TakeQuiz(folder, name, stopWithTheLock ? static_cast<FileCalls&>(stopping) : HostFileCalls());
  } catch (...) {
  }
  _exit(result);
}

TEST(RunSpool, ACopyStoppedHoldingTheLocksCostsSixteenOthersNoRecord) {
  constexpr int kOthers = 16;
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the holder killed, then one more run" : "the holder continued");
    TempFolder folder;
    folder.Write("T.TST", QuizOfAnswersOne(1));
    folder.Write("QUILL.SCR", "");
    folder.Write("QUILL.ANS", "");
    ASSERT_EQ(mkdir(folder.PathOf("QUILL.SPL").c_str(), 0770), 0);

    const pid_t holder = StartQuiz(folder.path(), "holder", true);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the holder stopped with the lock";

    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> others;
    for (int i = 0; i < kOthers; ++i)
      others.push_back(StartQuiz(folder.path(), "other " + std::to_string(i), false));
    int failed = 0;
    for (pid_t other : others)
      if (waitpid(other, &status, 0) != other || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(failed, 0) << "each of the others finished with nothing shown";
    EXPECT_EQ(SpoolNames(folder).size(), static_cast<std::size_t>(kOthers + 1))
        << "every run kept in the spool";
    EXPECT_EQ(folder.Read("QUILL.SCR"), "");

    std::vector<std::string> expected = {"holder"};
    if (killed) {
      kill(holder, SIGKILL);
      ASSERT_EQ(waitpid(holder, &status, 0), holder);
      const pid_t next = StartQuiz(folder.path(), "next", false);
      ASSERT_EQ(waitpid(next, &status, 0), next);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      expected.push_back("next");
    } else {
      kill(holder, SIGCONT);
      ASSERT_EQ(waitpid(holder, &status, 0), holder);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int i = 0; i < kOthers; ++i) expected.push_back("other " + std::to_string(i));
    std::sort(expected.begin(), expected.end());

    std::vector<std::string> scores = NamesIn(folder.Read("QUILL.SCR"), 62, 0);
    std::vector<std::string> answers = NamesIn(folder.Read("QUILL.ANS"), 192, 6);
    EXPECT_EQ(folder.Read("QUILL.SCR").size(), 62 * expected.size());
    EXPECT_EQ(folder.Read("QUILL.ANS").size(), 192 * expected.size());
    EXPECT_EQ(scores, answers) << "both logs in the same order";
    std::sort(scores.begin(), scores.end());
    EXPECT_EQ(scores, expected) << "every run exactly once";
    EXPECT_TRUE(SpoolNames(folder).empty());
    std::printf("stopped holder (%s): %d others kept their runs in %.2f s; %zu records in each log after\n",
                killed ? "killed" : "continued", kOthers, seconds, expected.size());
  }
}

}  // namespace
}  // namespace quill

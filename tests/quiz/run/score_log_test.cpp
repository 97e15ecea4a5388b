#include "quiz/run/score_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>

#include "support/program_fixture.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::MessageShown;
using testing::ProgramInFolder;
using testing::ScoreRecordBytes;
using testing::ScriptedProgram;
using testing::TempFolder;

// A program with the test ABC of five questions loaded. A run of it by
// "ann lee" scores 80 of 100, four answers right and one wrong.
class ScoreLogTest : public ::testing::Test {
 protected:
  ScoreLogTest() {
    p.StartUp();
    EXPECT_TRUE(p.OpenTest("ABC", testing::QuizOfAnswersOne(5)));
  }
  // The drive's result.
  int TakeQuiz() {
    p.platform.Type("ann lee\r11112");
    return p.Drive([&] { p.program.RunTest(); });
  }
  ScriptedProgram p;
};

TEST_F(ScoreLogTest, TheRecordFieldByField) {
  p.folder.Write("QUILL.SCR", "");
  ASSERT_EQ(TakeQuiz(), 0);
  EXPECT_EQ(p.platform.KeysLeft(), 0u);
  std::string bytes = p.folder.Read("QUILL.SCR");
  ASSERT_EQ(bytes.size(), 62u);
  std::string expected;
  expected += '\x28';
  expected += "ann lee" + std::string(33, ' ');
  expected += '\x03';
  expected += std::string("ABC") + std::string(5, '\0');
  expected += '\x04';
  expected += "TST*";
  expected += '\x06';
  expected += " 80.00";
  EXPECT_EQ(bytes, expected);
}

TEST_F(ScoreLogTest, AppendsAtAWholeRecord) {
  const std::string earlier = ScoreRecordBytes("earlier", "OLD", "  0.00");
  struct Case {
    const char* what;
    std::string log;
    std::size_t at;
  };
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += earlier;
  const Case cases[] = {
      {"empty", "", 0}, {"ten records", ten, 620}, {"ten and a partial", ten + std::string(30, 'x'), 620}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.folder.Write("QUILL.SCR", c.log);
    ASSERT_EQ(TakeQuiz(), 0);
    std::string bytes = p.folder.Read("QUILL.SCR");
    ASSERT_EQ(bytes.size(), c.at + 62);
    EXPECT_EQ(bytes.substr(0, c.at), c.log.substr(0, c.at));
    EXPECT_EQ(bytes.substr(c.at), ScoreRecordBytes(PadRight("ann lee", 40).view(), "ABC", " 80.00"));
  }
}

// Before the sign-in, with the test kept for when the log is there.
TEST_F(ScoreLogTest, AMissingLogIsReportedAndNotCreated) {
  EXPECT_EQ(p.Drive([&] { p.program.RunTest(); }), ScriptedProgram::kStillWaiting);
  EXPECT_EQ(MessageShown(p.platform), "File name as typed in not found on disk");
  p.platform.Type("\x1b");
  EXPECT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
  EXPECT_TRUE(p.program.quizState().testLoaded);
  EXPECT_FALSE(p.folder.Exists("QUILL.SCR"));
  EXPECT_FALSE(p.folder.Exists("quill.scr"));
}

TEST_F(ScoreLogTest, TheLogIsFoundWithoutRegardToCase) {
  p.folder.Write("quill.scr", "");
  ASSERT_EQ(TakeQuiz(), 0);
  EXPECT_EQ(p.folder.Read("quill.scr").size(), 62u);
  EXPECT_FALSE(p.folder.Exists("QUILL.SCR"));
}

TEST(ScoreLog, AReadOnlyLogIsRefusedWithAccessDenied) {
  TempFolder folder;
  folder.Write("QUILL.SCR", std::string(62, 'r'));
  folder.Write("QUIZ.TST", testing::QuizOfAnswersOne(1));
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder.PathOf("QUILL.SCR").c_str(), 0444), 0);
  int result = testing::RunUnprivileged([&] {
    ProgramInFolder q(folder.path());
    q.platform.Type("quiz\r");
    if (q.Drive([&] { q.program.OpenCommand(); }) != 0) return 1;
    if (q.Drive([&] { q.program.RunTest(); }) != -1) return 2;
    if (MessageShown(q.platform) != "File access denied") return 3;
    q.platform.Type("\x1b");
    return q.Drive([&] { q.program.RunTest(); }) == 0 ? 0 : 4;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(folder.Read("QUILL.SCR"), std::string(62, 'r'));
}

// Under a real file-size limit 20 bytes past the log's end, set in a child
// once the check before the sign-in has passed, the record does not fit:
// the write stores 20 bytes, fails, and the log is cut back to its size
// before it, whole, before the failure is shown after the rating.
TEST(ScoreLog, AShortWriteUnderAFileSizeLimitIsTakenBack) {
  for (std::size_t earlierSize : {std::size_t{124}, std::size_t{124 + 30}}) {  // whole; with a torn tail
    SCOPED_TRACE(earlierSize);
    TempFolder folder;
    const std::string earlier(earlierSize, 'e');
    folder.Write("QUILL.SCR", earlier);
    folder.Write("QUIZ.TST", testing::QuizOfAnswersOne(1));
    const pid_t child = fork();
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);  // as the program has it
      ProgramInFolder q(folder.path());
      q.platform.Type("quiz\r");
      if (q.Drive([&] { q.program.OpenCommand(); }) != 0) _exit(1);
      // Set as the answer is read: after the check, before the append.
      bool limited = false;
      q.platform.onKeyRead = [&] {
        if (q.platform.KeysLeft() != 1 || limited) return;
        const rlim_t limit = static_cast<rlim_t>(earlierSize / 62 * 62 + 20);
        rlimit r{limit, limit};
        limited = setrlimit(RLIMIT_FSIZE, &r) == 0;
      };
      q.platform.Type("ann\r1");
      // The failure waits for its Esc, the log already cut back.
      if (q.Drive([&] { q.program.RunTest(); }) != -1 || !limited) _exit(2);
      _exit(MessageShown(q.platform) == "Drive not ready" ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string log = folder.Read("QUILL.SCR");
    EXPECT_EQ(log.size(), earlierSize) << "cut back to its size before the write";
    EXPECT_EQ(log.substr(0, earlierSize / 62 * 62), earlier.substr(0, earlierSize / 62 * 62));
  }
}

TEST(ScoreLog, CopiesAppendingAtOnceLoseNoRecord) {
  constexpr int kCopies = 8;
  constexpr int kAppends = 50;
  TempFolder folder;
  folder.Write("QUILL.SCR", "");
  const int failed = testing::FailedCopies(kCopies, [&](int copy) {
    ScriptedPlatform platform(folder.path());
    // The wait for another copy's lock takes real time here, as on a
    // host: the copies really do hold it.
    platform.onPause = [](int ms) { usleep(static_cast<useconds_t>(ms) * 1000); };
    ScoreLog log(platform.platform().files, platform);
    ScoreRecord r;
    r.testName.Assign("COPY" + std::to_string(copy));
    r.kind.Assign(kTestScoreKind);
    for (int i = 0; i < kAppends; ++i) {
      r.name.Assign("append " + std::to_string(i));
      r.score.Assign(std::to_string(i));
      const AppendResult appended = log.Write(r);
      if (appended.append != io::kOk || appended.close != io::kOk) return 1;
    }
    return 0;
  });
  EXPECT_EQ(failed, 0);

  std::string bytes = folder.Read("QUILL.SCR");
  ASSERT_EQ(bytes.size(), 62u * kCopies * kAppends);
  std::set<std::string> seen;
  for (std::size_t at = 0; at < bytes.size(); at += 62) {
    ScoreRecord r;
    r.Read(std::span<const std::uint8_t, 62>(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), 62));
    ASSERT_EQ(r.kind, "TST*") << at;
    ASSERT_EQ(r.name, "append " + std::string(r.score.view())) << at;
    seen.insert(std::string(r.testName.view()) + "/" + std::string(r.score.view()));
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kCopies * kAppends));
}

}  // namespace
}  // namespace quill

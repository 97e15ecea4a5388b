/*
 * Tests the checks of tests, score logs and answers logs, first on bytes in memory and then
 * through the Check command on real files. The byte tests start from a sound record, change one
 * byte or the length, and compare the one problem reported word for word. The command tests write
 * files into a TempFolder and compare the exit code and the output. The last of them needs a user
 * whom file permissions bind, so CheckAsOrdinaryUser runs Check in a child process when the tests
 * run as root.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "answers_fixture.h"
#include "support/temp_folder.h"
#include "tool/checks.h"
#include "tool/teacher_commands.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::EntryBytes;
using quill::testing::GoodEntry;
using quill::testing::ScoreBytes;

// The bytes with one byte changed.
std::string With(std::string bytes, std::size_t offset, char value) {
  // `bytes` is a copy, so a case can damage `good` without affecting the cases after it. The
  // offset must lie inside the string.
  bytes[offset] = value;
  return bytes;
}

std::string Times(const std::string& bytes, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += bytes;
  return out;
}

TEST(CheckTest, ASoundTestHasNoProblems) {
  // The second entry fills its question (74) and its last choice (25), and the 50 entries below
  // are the most a test holds. The next test goes one past each limit.
  CheckResult result = CheckQuizBytes(
      GoodEntry() + EntryBytes(std::string(74, 'q'), {"a", "b", "c", std::string(25, 'd')}, "4"));
  EXPECT_TRUE(result.problems.empty()) << result.problems.front();
  EXPECT_EQ(result.count, 2u);
  EXPECT_TRUE(CheckQuizBytes(Times(GoodEntry(), 50)).problems.empty());
}

TEST(CheckTest, EachDamageIsNamedWithItsEntry) {
  const std::string good = GoodEntry();
  // A field's offset is that of its length byte, so the third choice's length lies two strides
  // after the first's, and character n of a field lies at its offset + n.
  const std::size_t choice3 = QuizEntry::kChoiceOffset + 2 * QuizEntry::kChoiceStride;
  struct Case {
    std::string bytes;
    std::string problem;
  };
  const Case cases[] = {
      {good + With(good, QuizEntry::kQuestionOffset, 75),
       "entry 2: question length 75 is beyond its field of 74"},
      {With(good, QuizEntry::kQuestionOffset, 0), "entry 1: empty question"},
      {With(good, choice3, 26), "entry 1: choice 3 length 26 is beyond its field of 25"},
      {With(good, QuizEntry::kChoiceOffset, 0), "entry 1: empty choice 1"},
      {With(good, QuizEntry::kAnswerOffset, 2), "entry 1: answer length 2 (must be 1)"},
      {With(good, QuizEntry::kAnswerOffset, 0), "entry 1: answer length 0 (must be 1)"},
      {With(good, QuizEntry::kAnswerOffset + 1, '5'), "entry 1: answer '5' is not 1 to 4"},
      {With(good, QuizEntry::kQuestionOffset + 3, '\t'),
       "entry 1: question holds control code 9 at character 3"},
      {good + good + std::string(50, 'x'),
       "size 412 bytes is not a multiple of 181: the last entry is torn (50 bytes)"},
      {Times(good, 51), "51 entries; a test holds at most 50"},
      {"", "no entries; a test needs at least one question"},
  };
  for (const Case& c : cases) {
    CheckResult result = CheckQuizBytes(c.bytes);
    // A damaged length must not bring further complaints about the same entry, hence exactly one.
    // ASSERT also stops the test before problems[0] is read from an empty list.
    ASSERT_EQ(result.problems.size(), 1u) << c.problem;
    EXPECT_EQ(result.problems[0], c.problem);
  }
}

TEST(CheckScores, EachDamageIsNamedWithItsRecord) {
  const std::string good = ScoreBytes("Ada Lovelace", "ENGLISH", " 75.00");
  EXPECT_TRUE(CheckScoreBytes("").problems.empty());
  EXPECT_TRUE(CheckScoreBytes(Times(good, 3)).problems.empty());
  struct Case {
    std::string bytes;
    std::string problem;
  };
  // Name, kind and score must have their full length, while a test name may be shorter, as ENGLISH
  // is with 7 of 8. Offset + 4 is the kind's fourth character, which turns TST* into TST#.
  const Case cases[] = {
      {good + With(good, ScoreRecord::kNameOffset, 39), "record 2: name length 39 (must be 40)"},
      {With(good, ScoreRecord::kNameOffset, 41), "record 1: name length 41 is beyond its field of 40"},
      {With(good, ScoreRecord::kTestNameOffset, 0), "record 1: empty test name"},
      {With(good, ScoreRecord::kTestNameOffset, 9), "record 1: test name length 9 is beyond its field of 8"},
      {With(good, ScoreRecord::kKindOffset, 3), "record 1: kind length 3 (must be 4)"},
      {With(good, ScoreRecord::kKindOffset + 4, '#'), "record 1: kind 'TST#' (must be TST*)"},
      {With(good, ScoreRecord::kScoreOffset, 5), "record 1: score length 5 (must be 6)"},
      {good + "abc", "size 65 bytes is not a multiple of 62: the last record is torn (3 bytes)"},
  };
  for (const Case& c : cases) {
    CheckResult result = CheckScoreBytes(c.bytes);
    ASSERT_EQ(result.problems.size(), 1u) << c.problem;
    EXPECT_EQ(result.problems[0], c.problem);
  }
}

TEST(CheckAnswers, EachDamageIsNamedWithItsRecord) {
  const std::string good = quill::testing::AnswersBytes("Ada", "ENGLISH", "2026-03-02T09:10:00Z", 7, "1234");
  EXPECT_TRUE(CheckAnswersBytes("").problems.empty());
  EXPECT_TRUE(CheckAnswersBytes(Times(good, 3)).problems.empty());
  // A version byte of 2 is accepted with the other bytes unchanged; 3 is refused below.
  EXPECT_TRUE(CheckAnswersBytes(With(good, AnswersRecord::kVersionOffset, 2)).problems.empty());
  struct Case {
    std::string bytes;
    std::string problem;
  };
  // Answers are pairs of bytes, entry then key, so offset + 3 is the key of the second question,
  // and '5' has the code 53. Four keys were given, so 5 right is one more than asked.
  const Case cases[] = {
      {good + With(good, 0, 'X'), "record 2: not an answers record of version 1 or 2"},
      {With(good, AnswersRecord::kVersionOffset, 3), "record 1: not an answers record of version 1 or 2"},
      {With(good, AnswersRecord::kNameOffset, 39), "record 1: name length 39 (must be 40)"},
      {With(good, AnswersRecord::kTestNameOffset, 0), "record 1: empty test name"},
      {With(good, AnswersRecord::kRightOffset, 5), "record 1: more right (5) than asked"},
      {With(good, AnswersRecord::kAnswersOffset + 3, '5'),
       "record 1: question 2 has entry 2 and key code 53"},
      {good + "abc", "size 195 bytes is not a multiple of 192: the last record is torn (3 bytes)"},
  };
  for (const Case& c : cases) {
    CheckResult result = CheckAnswersBytes(c.bytes);
    ASSERT_EQ(result.problems.size(), 1u) << c.problem;
    EXPECT_EQ(result.problems[0], c.problem);
  }
}

TEST(CheckCommand, OneLinePerFileOrProblem) {
  quill::testing::TempFolder folder;
  folder.Write("GOOD.TST", GoodEntry());
  folder.Write("QUILL.SCR", ScoreBytes("Ada", "GOOD", "100.00") + ScoreBytes("Bo", "GOOD", "  0.00"));
  folder.Write("TORN.TST", GoodEntry() + "x");
  folder.Write("long-name.tst", GoodEntry());
  folder.Write("notes.doc", "");
  std::vector<std::string> paths;
  for (std::string_view name : {"GOOD.TST", "QUILL.SCR"}) paths.push_back(folder.PathOf(name));
  std::ostringstream out, err;
  EXPECT_EQ(Check(paths, out, err), kExitOk);
  EXPECT_EQ(out.str(), paths[0] + ": ok (1 entry)\n" + paths[1] + ": ok (2 records)\n");

  paths.clear();
  // The sound GOOD.TST comes last to show that Check goes on after bad files while the exit code
  // still reports them. long-name.tst holds a sound entry, so its name alone is at fault.
  for (std::string_view name : {"TORN.TST", "long-name.tst", "notes.doc", "NONE.SCR", "GOOD.TST"})
    paths.push_back(folder.PathOf(name));
  out.str("");
  EXPECT_EQ(Check(paths, out, err), kExitBadData);
  EXPECT_EQ(out.str(),
            paths[0] + ": size 182 bytes is not a multiple of 181: the last entry is torn (1 byte)\n" +
                paths[1] +
                ": the program cannot open this name; a test is named with 1 to 8 letters or digits "
                "and .TST\n" +
                paths[2] + ": not a test file (.TST), a score log (.SCR) or an answers log (.ANS)\n" +
                paths[4] + ": ok (1 entry)\n");
  // err was not emptied between the two calls, so this equality also shows that the first call
  // wrote nothing there.
  EXPECT_EQ(err.str(), paths[3] + ": cannot read: No such file or directory\n");
}

TEST(CheckCommand, ThePracticeListNamesOnlyTestsOfTheFolder) {
  quill::testing::TempFolder folder;
  folder.Write("WEEK1.TST", GoodEntry());
  folder.Write("week2.tst", GoodEntry());
  // The list mixes a comment, both kinds of line ending, blanks around a name, an empty line, and
  // names with and without .TST; one extension differs in letter case from its file.
  folder.Write("QUILL.PRA", "# may be practised\r\nWEEK1\n  week2.TST \n\n");
  std::ostringstream out, err;
  EXPECT_EQ(Check(std::vector<std::string>{folder.PathOf("QUILL.PRA")}, out, err), kExitOk) << out.str();
  EXPECT_EQ(out.str(), folder.PathOf("QUILL.PRA") + ": ok (2 tests may be practised in a class folder)\n");

  folder.Write("QUILL.PRA", "week1\nweek3\nweek 4\n");
  out.str("");
  // Given the folder itself, Check takes in the list as well. The expected lines are searched for,
  // since the output may hold lines for the other files too.
  EXPECT_EQ(Check(std::vector<std::string>{folder.path()}, out, err), kExitBadData);
  const std::string list = folder.PathOf("QUILL.PRA");
  EXPECT_NE(out.str().find(list + ":2: no test WEEK3.TST in the folder\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(list + ":3: not a test's name (1 to 8 letters or digits, .TST or not): week 4\n"),
            std::string::npos)
      << out.str();
}

// What check printed and its exit code, run as an ordinary user: in a child
// that gives up root when the tests run as root, who could list anything.
struct CheckedAs {
  int code = -1;
  std::string out, err;
};
CheckedAs CheckAsOrdinaryUser(const std::vector<std::string>& paths) {
  auto run = [&](CheckedAs& result) {
    std::ostringstream out, err;
    result.code = Check(paths, out, err);
    result.out = out.str();
    result.err = err.str();
  };
  CheckedAs result;
  if (geteuid() != 0) {
    run(result);
    return result;
  }
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    constexpr id_t kNobody = 65534;
    // setuid comes last, since it takes away the right to change groups. 255 marks a child that
    // could not become nobody or could not write its whole answer.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(255);
    CheckedAs child;
    run(child);
    // One pipe carries both texts, out before the NUL and err after it, so out must hold no NUL
    // itself.
    std::string text = child.out + '\0' + child.err;
    if (write(pipeFds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(255);
    _exit(child.code);
  }
  // read reports the end once no write end is open, so the parent has to close its own copy first.
  close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  // The pipe is drained before waitpid, because a child with more text than the pipe holds would
  // block in write and not exit.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::size_t split = text.find('\0');
  result.out = text.substr(0, split);
  if (split != std::string::npos) result.err = text.substr(split + 1);
  return result;
}

TEST(CheckCommand, AFolderItCannotListIsAFaultNeverSilence) {
  quill::testing::TempFolder folder;
  // mkdtemp makes the folder 0700; the search bit added here for others lets the child reach the
  // paths in it.
  ASSERT_EQ(chmod(folder.path().c_str(), 0711), 0);  // for the child that is not root
  const std::string closed = folder.PathOf("closed");
  const std::string gone = folder.PathOf("gone");
  ASSERT_EQ(mkdir(closed.c_str(), 0700), 0);
  folder.Write("closed/WEEK1.TST", GoodEntry());
  // The folder is closed after it is filled, as mode 0 would keep an ordinary user from creating
  // WEEK1.TST in it.
  ASSERT_EQ(chmod(closed.c_str(), 0), 0);
  ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);

  CheckedAs denied = CheckAsOrdinaryUser({closed});
  EXPECT_EQ(denied.code, kExitBadData);
  EXPECT_EQ(denied.out, "");
  EXPECT_EQ(denied.err, closed + ": cannot list the folder: Permission denied\n");

  // A missing folder gets other words than one that cannot be listed, but the same exit code.
  CheckedAs removed = CheckAsOrdinaryUser({gone});
  EXPECT_EQ(removed.code, kExitBadData);
  EXPECT_EQ(removed.err, gone + ": cannot read: No such file or directory\n");
  ASSERT_EQ(chmod(closed.c_str(), 0700), 0);  // so that it can be removed
}

}  // namespace
}  // namespace quill::tool

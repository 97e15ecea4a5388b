#include <gtest/gtest.h>

#include <sstream>

#include "answers_fixture.h"
#include "support/temp_folder.h"
#include "tool/checks.h"
#include "tool/commands.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::EntryBytes;
using quill::testing::GoodEntry;
using quill::testing::ScoreBytes;

// The bytes with one byte changed.
std::string With(std::string bytes, std::size_t offset, char value) {
  bytes[offset] = value;
  return bytes;
}

std::string Times(const std::string& bytes, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += bytes;
  return out;
}

TEST(CheckTest, ASoundTestHasNoProblems) {
  CheckResult result = CheckTestBytes(
      GoodEntry() + EntryBytes(std::string(74, 'q'), {"a", "b", "c", std::string(25, 'd')}, "4"));
  EXPECT_TRUE(result.problems.empty()) << result.problems.front();
  EXPECT_EQ(result.count, 2u);
  EXPECT_TRUE(CheckTestBytes(Times(GoodEntry(), 50)).problems.empty());
}

TEST(CheckTest, EachDamageIsNamedWithItsEntry) {
  const std::string good = GoodEntry();
  const std::size_t choice3 = TestEntry::kChoiceOffset + 2 * TestEntry::kChoiceStride;
  struct Case {
    std::string bytes;
    std::string problem;
  };
  const Case cases[] = {
      {good + With(good, TestEntry::kQuestionOffset, 75),
       "entry 2: question length 75 is beyond its field of 74"},
      {With(good, TestEntry::kQuestionOffset, 0), "entry 1: empty question"},
      {With(good, choice3, 26), "entry 1: choice 3 length 26 is beyond its field of 25"},
      {With(good, TestEntry::kChoiceOffset, 0), "entry 1: empty choice 1"},
      {With(good, TestEntry::kAnswerOffset, 2), "entry 1: answer length 2 (must be 1)"},
      {With(good, TestEntry::kAnswerOffset, 0), "entry 1: answer length 0 (must be 1)"},
      {With(good, TestEntry::kAnswerOffset + 1, '5'), "entry 1: answer '5' is not 1 to 4"},
      {With(good, TestEntry::kQuestionOffset + 3, '\t'),
       "entry 1: question holds control code 9 at character 3"},
      {good + good + std::string(50, 'x'),
       "size 412 bytes is not a multiple of 181: the last entry is torn (50 bytes)"},
      {Times(good, 51), "51 entries; a test holds at most 50"},
      {"", "no entries; a test needs at least one question"},
  };
  for (const Case& c : cases) {
    CheckResult result = CheckTestBytes(c.bytes);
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
  EXPECT_TRUE(CheckAnswersBytes(With(good, AnswersRecord::kVersionOffset, 2)).problems.empty());
  struct Case {
    std::string bytes;
    std::string problem;
  };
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
  EXPECT_EQ(err.str(), paths[3] + ": cannot read: No such file or directory\n");
}

}  // namespace
}  // namespace quill::tool

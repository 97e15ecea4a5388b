/*
 * Checks that shuffling moves the choices of a question while its right answer keeps its text.
 * Four sample questions, one for each answer key, go through ShuffleChoices under many seeds, and
 * the command is then run on a file that holds the same questions. What the command writes is
 * compared byte for byte with ShuffleChoices under the same seed, so the result may depend on
 * nothing but the entries and the seed.
 */
#include "tool/choice_shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "support/temp_folder.h"
#include "tool/quiz_file_io.h"
#include "tool/teacher_commands.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::TempFolder;

// The answer is a digit, not an index: '3' - '1' gives 2, the third choice. It must start with '1'
// to '4'.
std::string_view RightChoice(const QuizEntry& entry) {
  return entry.choices[static_cast<std::size_t>(entry.answer[0] - '1')].view();
}

std::vector<QuizEntry> SampleEntries() {
  std::vector<QuizEntry> entries;
  for (char right : std::string_view("1234")) {
    QuizEntry entry;
    entry.question.Assign(std::string("Question ") + right);
    // Each text carries its letter and the question's key, such as "choice B3", so no two choices
    // are equal and a right answer can be followed by its text alone.
    for (std::size_t j = 0; j < 4; ++j)
      entry.choices[j].Assign(std::string("choice ") + static_cast<char>('A' + j) + right);
    entry.answer.Assign(std::string(1, right));
    entries.push_back(entry);
  }
  return entries;
}

TEST(ShuffleChoices, EveryFormKeepsEachRightAnswer) {
  std::vector<QuizEntry> original = SampleEntries();
  std::set<std::string> forms;
  std::array<std::set<char>, 4> rightPlaces;
  for (std::uint64_t seed = 0; seed < 500; ++seed) {
    std::vector<QuizEntry> form = ShuffleChoices(original, seed);
    ASSERT_EQ(form.size(), original.size());
    for (std::size_t i = 0; i < form.size(); ++i) {
      EXPECT_EQ(form[i].question.view(), original[i].question.view());
      EXPECT_EQ(RightChoice(form[i]), RightChoice(original[i])) << "seed " << seed;
      std::vector<std::string> before, after;
      for (std::size_t j = 0; j < 4; ++j) {
        before.emplace_back(original[i].choices[j].view());
        after.emplace_back(form[i].choices[j].view());
      }
      EXPECT_TRUE(std::is_permutation(before.begin(), before.end(), after.begin())) << "seed " << seed;
      rightPlaces[i].insert(static_cast<char>(form[i].answer[0]));
    }
    forms.insert(EncodeQuizFile(form));
    EXPECT_EQ(EncodeQuizFile(ShuffleChoices(original, seed)), EncodeQuizFile(form)) << "seed " << seed;
  }
  for (const std::set<char>& places : rightPlaces) EXPECT_EQ(places.size(), 4u);
  // 500 seeds make 124750 pairs over 331776 orders, so less than one repeated form is to be
  // expected.
  EXPECT_GT(forms.size(), 450u);  // 24^4 orders: seeds hardly ever meet
}

TEST(ShuffleCommand, WritesAnotherFormOfASoundTest) {
  TempFolder folder;
  folder.Write("WEEK1.TST", EncodeQuizFile(SampleEntries()));
  std::ostringstream out, err;
  ASSERT_EQ(Shuffle({folder.PathOf("WEEK1.TST"), folder.PathOf("FORM2.TST"), 42, false}, out, err), kExitOk)
      << err.str();
  EXPECT_EQ(out.str(), folder.PathOf("FORM2.TST") + ": 4 questions from " + folder.PathOf("WEEK1.TST") +
                           ", choices shuffled with --seed 42\n");
  EXPECT_EQ(folder.Read("FORM2.TST"), EncodeQuizFile(ShuffleChoices(SampleEntries(), 42)));

  // Without a seed each run draws one and says which.
  std::ostringstream fresh;
  ASSERT_EQ(
      Shuffle({folder.PathOf("WEEK1.TST"), folder.PathOf("FORM3.TST"), std::nullopt, false}, fresh, err),
      kExitOk);
  std::size_t at = fresh.str().find("--seed ");
  ASSERT_NE(at, std::string::npos);
  // 7 is the length of "--seed ", so the number starts there, and stoull stops at the first
  // character that is not a digit.
  std::uint64_t seed = std::stoull(fresh.str().substr(at + 7));
  EXPECT_EQ(folder.Read("FORM3.TST"), EncodeQuizFile(ShuffleChoices(SampleEntries(), seed)));

  // The first run already wrote FORM2.TST, so this one is refused as bad data; a name with a space
  // in it is bad usage instead.
  EXPECT_EQ(Shuffle({folder.PathOf("WEEK1.TST"), folder.PathOf("FORM2.TST"), 1, false}, out, err),
            kExitBadData);
  EXPECT_EQ(Shuffle({folder.PathOf("WEEK1.TST"), folder.PathOf("FORM 2.TST"), 1, false}, out, err),
            kExitBadUsage);
  // A sound entry with four stray bytes after it: the source is refused as a whole, and no output
  // file is left behind.
  folder.Write("BAD.TST", quill::testing::GoodEntry() + "torn");
  std::ostringstream badErr;
  EXPECT_EQ(Shuffle({folder.PathOf("BAD.TST"), folder.PathOf("FORM4.TST"), 1, false}, out, badErr),
            kExitBadData);
  EXPECT_NE(badErr.str().find("is not a sound test file"), std::string::npos) << badErr.str();
  EXPECT_FALSE(folder.Exists("FORM4.TST"));
}

}  // namespace
}  // namespace quill::tool

/*
 * Drives the order in which a practice asks its questions, without a screen or files. A round
 * starts with Next, which gives an entry number or 0 when the practice is over, and Answered then
 * reports the result before Next is called again. Entries answered wrong are gathered and asked in
 * a further, shuffled round until each has been right once, unless the question has no right
 * choice. The shuffle takes its platform from a scripted one.
 */
#include "quiz/run/practice_rounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/scripted_platform.h"

namespace quill {
namespace {

// Runs a practice of `order` in which each entry is answered wrong as many
// times as `misses` says, then right. Returns the entries as asked.
std::vector<int> Practise(PracticeRounds& rounds, QuestionShuffle& shuffle, std::map<int, int> misses,
                          std::vector<bool>* firstTimes = nullptr) {
  std::vector<int> asked;
  // Entry numbers start at 1, which leaves 0 free to end the loop.
  while (std::int16_t entry = rounds.Next(shuffle)) {
    asked.push_back(entry);
    // Has to be read between Next and Answered, while the entry just given is still the current
    // one.
    if (firstTimes) firstTimes->push_back(rounds.firstTime());
    // The count is tested before it drops: an entry with 2 is wrong, wrong, then right. An entry
    // not in the map starts at 0 and is right at once.
    bool right = misses[entry]-- <= 0;
    rounds.Answered(right, true);
    // Ends a practice that never finishes, so a fault shows as a wrong size and not as a hanging
    // test.
    if (asked.size() > 500) break;
  }
  return asked;
}

TEST(PracticeRounds, MissesComeBackShuffledUntilEachIsRightOnce) {
  ScriptedPlatform platform;
  QuestionShuffle shuffle(platform);
  const std::vector<std::int16_t> order = {3, 1, 4, 2, 5};
  PracticeRounds rounds(order);
  std::vector<bool> firstTimes;
  std::vector<int> asked = Practise(rounds, shuffle, {{1, 2}, {4, 1}, {5, 1}}, &firstTimes);

  ASSERT_EQ(asked.size(), 5u + 3u + 1u);
  EXPECT_EQ(std::vector<int>(asked.begin(), asked.begin() + 5), (std::vector<int>{3, 1, 4, 2, 5}));
  std::vector<int> second(asked.begin() + 5, asked.begin() + 8);
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, (std::vector<int>{1, 4, 5})) << "the misses of the first round, once each";
  EXPECT_EQ(asked.back(), 1) << "missed twice, so asked a third time";
  EXPECT_EQ(firstTimes, (std::vector<bool>{true, true, true, true, true, false, false, false, false}));
  // Entries 3 and 2. A right answer in a later round does not raise this count.
  EXPECT_EQ(rounds.rightFirstTime(), 2);
  EXPECT_EQ(rounds.questionCount(), 5);
  EXPECT_EQ(rounds.Next(shuffle), 0) << "stays done";
}

TEST(PracticeRounds, EveryRightFirstTimeEndsAfterOneRound) {
  ScriptedPlatform platform;
  QuestionShuffle shuffle(platform);
  const std::vector<std::int16_t> order = {2, 1};
  PracticeRounds rounds(order);
  EXPECT_EQ(Practise(rounds, shuffle, {}), (std::vector<int>{2, 1}));
  EXPECT_EQ(rounds.rightFirstTime(), 2);
}

TEST(PracticeRounds, AQuestionWithoutARightChoiceDoesNotComeBack) {
  ScriptedPlatform platform;
  QuestionShuffle shuffle(platform);
  const std::vector<std::int16_t> order = {1, 2};
  PracticeRounds rounds(order);
  EXPECT_EQ(rounds.Next(shuffle), 1);
  // The second argument says whether the question has a right choice. Entry 1 has none and could
  // never be answered right, so repeating it would go on for ever.
  rounds.Answered(false, false);
  EXPECT_EQ(rounds.Next(shuffle), 2);
  rounds.Answered(false, true);
  EXPECT_EQ(rounds.Next(shuffle), 2);
  rounds.Answered(true, true);
  EXPECT_EQ(rounds.Next(shuffle), 0);
  // Entry 2 was right in the end, but neither entry was right when first asked.
  EXPECT_EQ(rounds.rightFirstTime(), 0);
}

TEST(PracticeRounds, RoundsOfMissesAreShuffled) {
  // Fifty questions all missed once: the second round is a permutation of
  // them, and not the first round's order.
  ScriptedPlatform platform;
  QuestionShuffle shuffle(platform);
  std::vector<std::int16_t> order;
  std::map<int, int> misses;
  for (int e = 1; e <= 50; ++e) {
    order.push_back(static_cast<std::int16_t>(e));
    misses[e] = 1;
  }
  PracticeRounds rounds(order);
  std::vector<int> asked = Practise(rounds, shuffle, misses);
  ASSERT_EQ(asked.size(), 100u);
  std::vector<int> second(asked.begin() + 50, asked.end());
  EXPECT_NE(second, std::vector<int>(asked.begin(), asked.begin() + 50));
  std::sort(second.begin(), second.end());
  // The first round was asked in rising order, 1 to 50, so the sorted second round must equal it
  // if no entry is missing or doubled.
  EXPECT_EQ(second, std::vector<int>(asked.begin(), asked.begin() + 50));
}

}  // namespace
}  // namespace quill

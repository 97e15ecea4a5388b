#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "quiz/file/quiz_state.h"
#include "quiz/run/shuffle.h"

namespace quill {

// The order of questions in a practice: every question once, in the run's
// shuffled order; then the ones missed, shuffled afresh, again and again
// until each has been answered right once. A question whose entry has no
// right choice (an answer other than 1 to 4) cannot be answered right and
// does not come back.
class PracticeRounds {
 public:
  // `order`: the entry numbers of the first round, in the order asked.
  explicit PracticeRounds(std::span<const std::int16_t> order);

  // The entry number to ask next, or 0 when every question has been
  // answered right once. Each round of misses is shuffled as it begins.
  std::int16_t Next(QuestionShuffle& shuffle);
  // How the question that Next gave was answered. `answerable` is false for
  // an entry with no right choice.
  void Answered(bool right, bool answerable);

  // Whether the question that Next gave is asked for the first time.
  bool firstTime() const { return firstRound_; }
  int rightFirstTime() const { return rightFirstTime_; }
  int questionCount() const { return questionCount_; }

 private:
  std::array<std::int16_t, kMaxQuizEntries> round_{};
  int roundSize_ = 0;
  int position_ = 0;  // of the next question in round_
  std::array<std::int16_t, kMaxQuizEntries> missed_{};
  int missedCount_ = 0;
  bool firstRound_ = true;
  int questionCount_ = 0;
  int rightFirstTime_ = 0;
};

}  // namespace quill

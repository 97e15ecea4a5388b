/*
 * Hands out practice questions in rounds: Next gives the current round's questions in turn, and
 * Answered, called after it, gathers the misses that form the following round. When a round ends
 * without misses, Next returns 0.
 */
#include "quiz/run/practice_rounds.h"

#include <algorithm>

namespace quill {

PracticeRounds::PracticeRounds(std::span<const std::int16_t> order) {
  roundSize_ = static_cast<int>(std::min(order.size(), round_.size()));
  std::copy_n(order.begin(), roundSize_, round_.begin());
  questionCount_ = roundSize_;
}

std::int16_t PracticeRounds::Next(QuestionShuffle& shuffle) {
  if (position_ == roundSize_) {
    if (missedCount_ == 0) return 0;
    // The misses of the round just ended make the next one.
    std::copy_n(missed_.begin(), missedCount_, round_.begin());
    roundSize_ = missedCount_;
    missedCount_ = 0;
    position_ = 0;
    firstRound_ = false;
    shuffle.Shuffle(std::span(round_.data(), static_cast<std::size_t>(roundSize_)));
  }
  return round_[static_cast<std::size_t>(position_++)];
}

void PracticeRounds::Answered(bool right, bool answerable) {
  if (right && firstRound_) ++rightFirstTime_;
  // Next has already moved position_ on, so the question just answered is one back.
  if (!right && answerable) missed_[static_cast<std::size_t>(missedCount_++)] = round_[position_ - 1];
}

}  // namespace quill

#pragma once

#include <cstdint>
#include <span>

#include "platform/platform.h"
#include "quiz/file/quiz_state.h"

namespace quill {

// A small permuted congruential generator (PCG32): fixed state, and draws
// from 0 to k - 1 without the bias of a plain remainder. The tool's
// SeededRandom (SplitMix64) draws another sequence: a seed given to the tool
// names a form of a test for good, so neither can stand in for the other.
class RandomGenerator {
 public:
  void Seed(std::uint64_t seed);
  std::uint32_t Next();
  // Uniform over 0 .. bound - 1; bound at least 1.
  std::uint32_t Below(std::uint32_t bound);

 private:
  std::uint64_t state_ = 0;
  static constexpr std::uint64_t kIncrement = 0x14057b7ef767814fULL;  // odd
};

// The order in which a run asks its questions, new at every run.
class QuestionShuffle {
 public:
  explicit QuestionShuffle(Clock& clock) : clock_(clock) {}

  // Fills positions 1 to entryCount of the question order with a random
  // permutation of the entry numbers 1 to entryCount, seeded afresh from
  // the time of day with its hundredths.
  void ShuffleOrder(QuizState& state);
  // Puts `values` in a random order, drawing on from the seed the last
  // ShuffleOrder took.
  void Shuffle(std::span<std::int16_t> values);

 private:
  Clock& clock_;
  RandomGenerator random_;
};

}  // namespace quill

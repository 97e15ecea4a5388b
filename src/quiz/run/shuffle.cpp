/*
 * Puts the questions of a run in random order, with a generator seeded from the clock.
 * ShuffleOrder seeds it and Shuffle only draws on, so the order of these calls decides what
 * Shuffle gives.
 */
#include "quiz/run/shuffle.h"

#include <utility>

namespace quill {

void RandomGenerator::Seed(std::uint64_t seed) {
  state_ = 0;
  Next();
  state_ += seed;
  Next();
}

std::uint32_t RandomGenerator::Next() {
  std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + kIncrement;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
  auto rotation = static_cast<std::uint32_t>(old >> 59);
  // The mask turns a left shift by 32, undefined for this type, into 0 when the rotation is 0.
  return (xorshifted >> rotation) | (xorshifted << ((32 - rotation) & 31));
}

std::uint32_t RandomGenerator::Below(std::uint32_t bound) {
  // Draws below the threshold would make the low values likelier.
  std::uint32_t threshold = (0u - bound) % bound;
  // For bound 10 the threshold is 6, which leaves 4294967290 values, a multiple of 10.
  for (;;) {
    std::uint32_t r = Next();
    if (r >= threshold) return r % bound;
  }
}

void QuestionShuffle::ShuffleOrder(QuizState& state) {
  TimeOfDay t = clock_.Now();
  random_.Seed(((static_cast<std::uint64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths);
  int n = state.entryCount;
  for (int i = 1; i <= n; ++i) state.questionOrder[i - 1] = static_cast<std::int16_t>(i);
  Shuffle(std::span(state.questionOrder.data(), static_cast<std::size_t>(n)));
}

void QuestionShuffle::Shuffle(std::span<std::int16_t> values) {
  // Places from k + 1 up are settled; j may equal k, so a value can stay put.
  for (std::size_t k = values.size(); k >= 2; --k) {
    std::size_t j = random_.Below(static_cast<std::uint32_t>(k)) + 1;
    std::swap(values[k - 1], values[j - 1]);
  }
}

}  // namespace quill

/*
 * Deals the questions in an order drawn from the time of day: ShuffleOrder seeds the generator,
 * then swaps the entry numbers by draws from Below, which filters Next.
 */
#include "testing/shuffle.h"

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
  // A rotation of 0 would shift left by 32, which is undefined; the mask makes it 0.
  return (xorshifted >> rotation) | (xorshifted << ((32 - rotation) & 31));
}

// The bound must not be 0. For 3 the threshold is 1, so only a draw of 0 is repeated.
std::uint32_t RandomGenerator::Below(std::uint32_t bound) {
  // Draws below the threshold would make the low values likelier.
  std::uint32_t threshold = (0u - bound) % bound;
  for (;;) {
    std::uint32_t r = Next();
    if (r >= threshold) return r % bound;
  }
}

void QuestionShuffle::ShuffleOrder(TestState& state) {
  TimeOfDay t = clock_.Now();
  random_.Seed(((static_cast<std::uint64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths);
  int n = state.entryCount;
  for (int i = 1; i <= n; ++i) state.questionOrder[i - 1] = static_cast<std::int16_t>(i);
  for (int k = n; k >= 2; --k) {
    int j = static_cast<int>(random_.Below(static_cast<std::uint32_t>(k))) + 1;
    std::swap(state.questionOrder[k - 1], state.questionOrder[j - 1]);
  }
}

}  // namespace quill

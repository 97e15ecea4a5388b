/*
 * Reorders the four choices of each entry by a seeded generator and moves the answer key along
 * with the right one, so the same seed gives the same result again. FindCrowdedKey tells when one
 * key answers more than half of the entries.
 */
#include "tool/choice_shuffle.h"

#include <array>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace quill::tool {

// SplitMix64: small, fast and good enough to deal four cards.
std::uint64_t SeededRandom::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The range n must not be 0. Draws at or above the limit, a multiple of n, are repeated, or low
// remainders would come up more often.
std::uint64_t SeededRandom::Below(std::uint64_t n) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t limit = kMax - kMax % n;
  std::uint64_t x;
  do {
    x = Next();
  } while (x >= limit);
  return x % n;
}

std::vector<QuizEntry> ShuffleChoices(std::span<const QuizEntry> entries, std::uint64_t seed) {
  SeededRandom random(seed);
  std::vector<QuizEntry> shuffled(entries.begin(), entries.end());
  for (QuizEntry& entry : shuffled) {
    std::array<std::size_t, 4> order = {0, 1, 2, 3};
    for (std::size_t i = order.size() - 1; i > 0; --i) std::swap(order[i], order[random.Below(i + 1)]);
    const std::size_t right = static_cast<std::size_t>(entry.RightChoice());
    QuizEntry original = entry;
    for (std::size_t j = 0; j < order.size(); ++j) {
      entry.choices[j] = original.choices[order[j]];
      // With the right choice 2 and the order {2, 0, 3, 1}, the last place takes old index 1, so
      // the key becomes 4. An entry with no right choice gives 0, which matches no place.
      if (right == order[j] + 1) entry.SetRightChoice(static_cast<int>(j + 1));
    }
  }
  return shuffled;
}

std::uint64_t FreshSeed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) ^ device();
}

std::optional<CrowdedKey> FindCrowdedKey(std::span<const QuizEntry> entries) {
  constexpr std::size_t kFewest = 4;  // below this a pile-up is chance, not a pattern
  if (entries.size() < kFewest) return std::nullopt;
  std::array<std::size_t, 4> keys{};
  for (const QuizEntry& entry : entries) {
    if (const int right = entry.RightChoice(); right != 0) ++keys[static_cast<std::size_t>(right - 1)];
  }
  // At most one key can hold more than half: of 4 entries it takes 3, and of 5 entries 3 as well.
  for (std::size_t j = 0; j < keys.size(); ++j)
    if (keys[j] * 2 > entries.size()) return CrowdedKey{static_cast<int>(j + 1), keys[j], entries.size()};
  return std::nullopt;
}

}  // namespace quill::tool

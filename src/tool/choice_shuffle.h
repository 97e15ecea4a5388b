#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quiz/file/quiz_entry.h"

namespace quill::tool {

// Numbers drawn from a seed, the same sequence on every machine and with
// every compiler (the standard library's distributions do not promise that),
// so that a seed names one form of a test for good; which is also why it
// stays apart from the program's RandomGenerator (quiz/run/shuffle.h).
class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Evenly one of 0 to n - 1; n is at least 1.
  std::uint64_t Below(std::uint64_t n);

 private:
  std::uint64_t state_;
};

// The entries with each question's choices in a new order drawn from the
// seed, its answer moved with its right choice; the questions stay in
// their order, since the program shuffles those itself.
std::vector<QuizEntry> ShuffleChoices(std::span<const QuizEntry> entries, std::uint64_t seed);

// A seed drawn afresh, for a form nobody asked for by number.
std::uint64_t FreshSeed();

// One choice that holds the keys of more than half of a test's questions,
// in a test of four or more: a student who always picks it passes. GIFT
// lists the right answer first, so an import keeps it there.
struct CrowdedKey {
  int choice;             // 1 to 4
  std::size_t keys;       // the questions whose answer it is
  std::size_t questions;  // all of them
};
std::optional<CrowdedKey> FindCrowdedKey(std::span<const QuizEntry> entries);

}  // namespace quill::tool

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "testfile/test_entry.h"

namespace quill::tool {

// Numbers drawn from a seed, the same sequence on every machine and with
// every compiler (the standard library's distributions do not promise that),
// so that a seed names one form of a test for good.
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
std::vector<TestEntry> ShuffleChoices(std::span<const TestEntry> entries, std::uint64_t seed);

}  // namespace quill::tool

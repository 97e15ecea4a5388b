#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "testfile/test_entry.h"
#include "tool/answers_log.h"

namespace quill::tool {

// What a teacher should look at in a question.
struct ItemFlags {
  bool almostAllRight = false;  // facility of 0.9 or more
  bool almostAllWrong = false;  // facility of 0.1 or less
  bool negativeDiscrimination = false;
  std::vector<int> unpickedDistractors;  // wrong choices nobody picked in 10 runs or more, 1 to 4
  int keyRejectedFor = 0;                // the choice the best students preferred to the key, or 0
  bool noKey = false;                    // the entry's answer names no choice: every key is wrong

  bool Any() const {
    return almostAllRight || almostAllWrong || negativeDiscrimination || !unpickedDistractors.empty() ||
           keyRejectedFor != 0 || noKey;
  }
  // Short words for a table: "easy", "hard", "neg", "unused 3", "key? 2", "no key".
  std::string Short() const;
  // Sentences for a person, one per flag.
  std::vector<std::string> Long() const;
};

struct ItemStats {
  int entry = 0;  // 1-based
  int key = 0;    // the right choice, 1 to 4, or 0 when none
  int asked = 0;  // runs that asked it
  int right = 0;
  double facility = 0;  // right / asked
  // The corrected point-biserial: the correlation of the question's score
  // (1 right, 0 wrong) with the score on the rest of the test; none when
  // either does not vary.
  std::optional<double> discrimination;
  std::array<int, 4> picks{};  // how often each choice was picked
  ItemFlags flags;
};

struct TestStats {
  int runs = 0;
  int questions = 0;
  double meanRight = 0;        // questions right per run
  double spread = 0;           // standard deviation of that, over the runs (population)
  std::optional<double> kr20;  // none for fewer than 2 questions or runs, or no spread
  int upperGroup = 0;          // runs in the best group (27 %, ties included)
  std::vector<ItemStats> items;
};

// Item analysis of a test over its runs (each run one attempt; every run
// must be of this version of the test). A run's score is counted afresh
// from the entries and its keys.
TestStats AnalyseTest(std::span<const TestEntry> entries, std::span<const LoggedRun* const> runs);

}  // namespace quill::tool

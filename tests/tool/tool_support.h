#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "testfile/test_entry.h"
#include "testing/score_record.h"

namespace quill::testing {

// The bytes of one test entry, the texts given as code page 437 bytes.
inline std::string EntryBytes(std::string_view question, std::array<std::string_view, 4> choices,
                              std::string_view answer) {
  TestEntry entry;
  entry.question.Assign(question);
  for (std::size_t j = 0; j < 4; ++j) entry.choices[j].Assign(choices[j]);
  entry.answer.Assign(answer);
  std::array<std::uint8_t, TestEntry::kSize> raw{};
  entry.Write(raw);
  return {reinterpret_cast<const char*>(raw.data()), raw.size()};
}

inline std::string GoodEntry() {
  return EntryBytes("What does 'terse' mean?", {"Brief", "Long", "Kind", "Wet"}, "1");
}

// The bytes of one score record as the program writes it: the name padded
// to 40 characters.
inline std::string ScoreBytes(std::string_view name, std::string_view test, std::string_view score) {
  ScoreRecord record;
  std::string padded(name);
  padded.resize(40, ' ');
  record.name.Assign(padded);
  record.testName.Assign(test);
  record.kind.Assign(kTestScoreKind);
  record.score.Assign(score);
  std::array<std::uint8_t, ScoreRecord::kSize> raw{};
  record.Write(raw);
  return {reinterpret_cast<const char*>(raw.data()), raw.size()};
}

inline std::string SamplePath(std::string_view name) {
  return std::string(QUILL_SOURCE_DIR) + "/examples/" + std::string(name);
}

}  // namespace quill::testing

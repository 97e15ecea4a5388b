#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/counted_string.h"
#include "platform/platform.h"
#include "quiz/file/quiz_entry.h"

namespace quill {

// Whether a run was a test, which counts in the statistics, practice, or a
// test left before its last answer (abandoned), which counts in neither the
// statistics nor the score log but shows who opened a test and left.
enum class RunKind : std::uint8_t { kTest = 0, kPractice = 1, kAbandoned = 2 };

// One question as the student met it: the entry number in the test file
// (1-based) and the key code that answered it ("1" to "4").
struct AnsweredQuestion {
  std::uint8_t entry = 0;
  std::uint8_t key = 0;
};

// One finished run in the answers log QUILL.ANS, 192 bytes on disk. Every
// field sits at its offset below; bytes not used are zero.
//
//   0   4  magic "QANS"
//   4   1  version: 1, or 2 for a record of kind 2
//   5   1  kind: 0 test, 1 practice, 2 abandoned
//   6  41  name, counted string of 40, as in the score record
//  47   9  test base name, counted string of 8, as in the score record
//  56  20  finish time (when abandoned: the time it was left), UTC,
//          "YYYY-MM-DDTHH:MM:SSZ"
//  76   4  CRC-32 of the test file's bytes as loaded, least significant first
//  80   1  questions asked (when abandoned: answered)
//  81   1  questions answered right
//  82 100  for each question in the order asked: entry number, key code
// 182  10  zero
struct AnswersRecord {
  static constexpr std::size_t kSize = 192;
  static constexpr std::size_t kMagicOffset = 0;
  static constexpr std::size_t kVersionOffset = 4;
  static constexpr std::size_t kKindOffset = 5;
  static constexpr std::size_t kNameOffset = 6;
  static constexpr std::size_t kTestNameOffset = 47;
  static constexpr std::size_t kFinishedOffset = 56;
  static constexpr std::size_t kTestCrcOffset = 76;
  static constexpr std::size_t kAskedOffset = 80;
  static constexpr std::size_t kRightOffset = 81;
  static constexpr std::size_t kAnswersOffset = 82;
  static constexpr std::size_t kMaxQuestions = 50;
  static constexpr std::size_t kFinishedLength = 20;

  static constexpr std::string_view kMagic = "QANS";
  // Version 2 is the table that adds kind 2; records of kinds 0 and 1 keep
  // version 1, byte for byte as before it.
  static constexpr std::uint8_t kVersion = 1;
  static constexpr std::uint8_t kAbandonedVersion = 2;

  RunKind kind = RunKind::kTest;
  CountedString<40> name;
  CountedString<8> testName;
  std::array<char, kFinishedLength> finished{};  // ISO 8601 text, no terminator
  std::uint32_t testCrc = 0;
  std::uint8_t askedCount = 0;
  std::uint8_t rightCount = 0;
  std::array<AnsweredQuestion, kMaxQuestions> answers{};  // the first askedCount count
  static_assert(kMaxQuestions >= kMaxQuizEntries, "a run of the longest test fits");

  // Sets the finish time from a UTC moment.
  void SetFinished(const UtcTime& when);
  std::string_view finishedText() const { return {finished.data(), finished.size()}; }

  // False, leaving the record as it was, when the bytes do not start with
  // the magic and a version this program writes (1 or 2).
  bool Read(std::span<const std::uint8_t, kSize> bytes);
  void Write(std::span<std::uint8_t, kSize> bytes) const;
};

}  // namespace quill

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/counted_string.h"

namespace quill {

// The choice a key code names, as an entry's answer field and the answers
// log hold it: "1" to "4" give 1 to 4, any other byte 0.
constexpr int ChoiceOfKey(std::uint8_t key) { return key >= '1' && key <= '4' ? key - '0' : 0; }

// A test file is its entries one after another, nothing before or after
// them, and holds at most this many.
inline constexpr std::size_t kMaxQuizEntries = 50;

// One question of a test file, 181 bytes on disk: the question, four
// choices and the number of the right choice, each a counted string.
struct QuizEntry {
  static constexpr std::size_t kSize = 181;
  static constexpr std::size_t kQuestionOffset = 0;
  static constexpr std::size_t kChoiceOffset = 75;  // choice j (0-based) at 75 + 26 j
  static constexpr std::size_t kChoiceStride = 26;
  static constexpr std::size_t kAnswerOffset = 179;

  CountedString<74> question;
  std::array<CountedString<25>, 4> choices;
  CountedString<1> answer;

  // The choice the answer names, 1 to 4, or 0 when it names none.
  constexpr int RightChoice() const { return answer.empty() ? 0 : ChoiceOfKey(answer[0]); }
  // Makes choice 1 to 4 the answer.
  constexpr void SetRightChoice(int choice) {
    answer.Clear();
    answer.Append(static_cast<std::uint8_t>('0' + choice));
  }

  // A length byte beyond its field is taken as the field's capacity.
  void Read(std::span<const std::uint8_t, kSize> bytes);
  void Write(std::span<std::uint8_t, kSize> bytes) const;
};

}  // namespace quill

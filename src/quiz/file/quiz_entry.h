#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/counted_string.h"

namespace quill {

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

  // A length byte beyond its field is taken as the field's capacity.
  void Read(std::span<const std::uint8_t, kSize> bytes);
  void Write(std::span<std::uint8_t, kSize> bytes) const;
};

}  // namespace quill

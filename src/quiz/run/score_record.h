#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/counted_string.h"

namespace quill {

// One finished test in the score log, 62 bytes on disk.
struct ScoreRecord {
  static constexpr std::size_t kSize = 62;
  static constexpr std::size_t kNameOffset = 0;
  static constexpr std::size_t kTestNameOffset = 41;
  static constexpr std::size_t kKindOffset = 50;
  static constexpr std::size_t kScoreOffset = 55;

  CountedString<40> name;
  CountedString<8> testName;
  CountedString<4> kind;
  CountedString<6> score;

  void Read(std::span<const std::uint8_t, kSize> bytes);
  // Bytes after a field's length are written as zeros.
  void Write(std::span<std::uint8_t, kSize> bytes) const;
};

inline constexpr std::string_view kTestScoreKind = "TST*";

}  // namespace quill

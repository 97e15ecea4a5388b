#pragma once

#include <cstdint>

namespace quill::quiz_window {

// Fixed attributes of the test window, the same on every display.
inline constexpr std::uint8_t kEntryAttr = 0x0B;
inline constexpr std::uint8_t kVerdictAttr = 0x74;
inline constexpr std::uint8_t kRatingAttr = 0x3E;

inline constexpr int kQuestionColumn = 3;
inline constexpr int kQuestionRow = 9;
inline constexpr int kQuestionWidth = 74;
inline constexpr int kLabelColumn = 8;
inline constexpr int kChoiceColumn = 11;
inline constexpr int kFirstChoiceRow = 11;
inline constexpr int kChoiceWidth = 25;
inline constexpr int kVerdictColumn = 25;
inline constexpr int kVerdictRow = 17;
inline constexpr int kRatingRow = 10;

// Practice only: the header's mark, the right answer beside the verdict,
// the count of first answers under the rating, the prompt under the rest.
inline constexpr int kPracticeColumn = 69;
inline constexpr int kRightAnswerColumn = 39;
inline constexpr int kFirstTimeRow = 12;
inline constexpr int kPromptColumn = 25;
inline constexpr int kPromptRow = 18;

inline constexpr int kVerdictMs = 500;
inline constexpr int kWarningGapMs = 75;
inline constexpr int kRatingMs = 2000;

}  // namespace quill::quiz_window

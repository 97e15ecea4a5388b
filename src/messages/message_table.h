#pragma once

#include <cstdint>
#include <string_view>

namespace quill {

using MessageCode = std::int16_t;

namespace msg {
inline constexpr MessageCode kNoFileOpened = 105;
inline constexpr MessageCode kReadError = 171;
inline constexpr MessageCode kOpenAgain = 174;
inline constexpr MessageCode kTooManyEntries = 178;
inline constexpr MessageCode kNoQuestions = 179;
inline constexpr MessageCode kPoorScore = 180;
inline constexpr MessageCode kAnswersNotSaved = 181;
inline constexpr MessageCode kPracticeNotAllowed = 182;
}  // namespace msg

// The text of a message code; codes not in the table share a default text.
std::string_view MessageText(MessageCode code);

}  // namespace quill

#pragma once

#include <cstdint>
#include <string_view>

#include "messages/error.h"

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

// What tells the student of an error: the message `first`, and `then`,
// shown once `first` has been acknowledged; 0 for none.
struct ErrorMessages {
  MessageCode first = 0;
  MessageCode then = 0;
};

// The one mapping from error values to messages.
ErrorMessages MessagesFor(Error error);

}  // namespace quill

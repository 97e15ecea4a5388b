#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/counted_string.h"
#include "platform/platform.h"
#include "screen/char_set.h"
#include "screen/screen.h"

namespace quill {

using EditText = CountedString<76>;

// Command keys: ordinary keys as their codes; these for extended keys.
namespace key {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kRight = 4;
inline constexpr std::uint8_t kUp = 5;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kLeft = 19;
inline constexpr std::uint8_t kDown = 24;
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kBackquote = 96;
inline constexpr std::uint8_t kDel = 127;
}  // namespace key

// The text with spaces appended to at least `length` characters (at most 76).
EditText PadRight(std::string_view text, int length);
template <std::size_t N>
EditText PadRight(const CountedString<N>& text, int length) {
  return PadRight(text.view(), length);
}

// Key reading and the single-line field editor.
class Keyboard {
 public:
  Keyboard(Console& console, Screen& screen) : console_(console), screen_(screen) {}

  std::uint8_t ReadCommandKey();
  // Edits a field of maxLength cells at (column, row) in attr, starting
  // from preset and typing only the characters of `accepted`. Returns the
  // text on Enter, nothing on Esc.
  std::optional<EditText> EditField(int column, int row, int maxLength, std::uint8_t attr,
                                    const CharSet& accepted, const EditText& preset, bool upperCase);

  // Keeps the cursor shape in force now, the one a field shows and the exit
  // puts back; start-up calls it before it hides the cursor.
  void KeepStartupCursor() { startupCursorShape_ = screen_.GetCursorShape(); }
  std::uint16_t startupCursorShape() const { return startupCursorShape_; }

 private:
  Console& console_;
  Screen& screen_;
  std::uint16_t startupCursorShape_ = kUnderlineCursor;
};

}  // namespace quill

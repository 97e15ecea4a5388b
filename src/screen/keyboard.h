#pragma once

#include <cstdint>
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

// True for the result of an edit left with Esc.
inline bool IsEscResult(const EditText& text) { return text.length() == 1 && text.at(1) == key::kEsc; }

// Key reading and the single-line field editor.
class Keyboard {
 public:
  Keyboard(Console& console, Screen& screen) : console_(console), screen_(screen) {}

  std::uint8_t ReadCommandKey();
  // Edits a field of maxLength cells at (column, row) in the current
  // attribute, accepting the characters of acceptedChars. Returns the text
  // on Enter, or the one-character text 27 on Esc.
  EditText EditField(int column, int row, int maxLength, const EditText& preset, bool upperCase);

  CharSet acceptedChars;
  std::uint16_t startupCursorShape = kUnderlineCursor;

 private:
  Console& console_;
  Screen& screen_;
};

}  // namespace quill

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

// The characters that the program's keys are.
namespace key {
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kBackquote = 96;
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

  // The next key, with the control keys that stand in for the arrows and
  // Del (Ctrl+E, Ctrl+S, Ctrl+D, Ctrl+X and a typed 127) given as those.
  Key ReadCommandKey() {
    const Key k = console_.ReadKey();
    const std::uint8_t c = k.character();
    return c >= 32 && c != 127 ? k : StandIn(k);  // most keys are no control character
  }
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
  // The control keys of the WordStar diamond, which the PC's command keys
  // make one with the arrows, and the typed 127, one with Del.
  static Key StandIn(Key k);

  Console& console_;
  Screen& screen_;
  std::uint16_t startupCursorShape_ = kUnderlineCursor;
};

}  // namespace quill

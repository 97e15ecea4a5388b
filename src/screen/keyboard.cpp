/*
 * Edits one line of text in place on the screen. Each round redraws the field, sets the cursor and
 * the focus at the edit point, and reads one key, which changes the text or moves the point. Enter
 * and Esc both end the loop and put the cursor back as it was; only the result differs.
 */
#include "screen/keyboard.h"

#include <algorithm>

#include "common/gap_marker.h"

namespace quill {

namespace {
constexpr std::size_t kLastGapPoint = 67;  // the marker must start within the field's 76 cells

}  // namespace

// Stops at a full string too, so a length above 76 cannot loop for ever.
EditText PadRight(std::string_view text, int length) {
  EditText padded(text);
  while (static_cast<int>(padded.length()) < length && !padded.full()) padded.Append(' ');
  return padded;
}

Key Keyboard::StandIn(Key k) {
  switch (k.character()) {
    case 5: return Key::Named(KeyName::kUp);
    case 19: return Key::Named(KeyName::kLeft);
    case 4: return Key::Named(KeyName::kRight);
    case 24: return Key::Named(KeyName::kDown);
    case 127: return Key::Named(KeyName::kDelete);
    // Enter, Esc and Backspace come back unchanged.
    default: return k;
  }
}

std::optional<EditText> Keyboard::EditField(int column, int row, int maxLength, std::uint8_t attr,
                                            const CharSet& accepted, const EditText& preset, bool upperCase) {
  EditText text = preset;
  // Only the first key can replace the preset: x typed on "abc" gives "x", while an arrow first
  // keeps "abc" for editing.
  bool firstKey = true;
  CursorPos savedCursor = console_.CursorPosition();
  std::uint16_t savedShape = screen_.GetCursorShape();
  screen_.SetCursorShape(startupCursorShape_);
  const std::size_t limit = static_cast<std::size_t>(std::clamp(maxLength, 1, 76));
  // Counts from 1; length + 1 is the place after the last character, where typing appends.
  std::size_t point = text.length() + 1;

  Key k;
  do {
    screen_.PutAt(column, row, attr, text);
    // The blanks wipe what an erase left behind. The test also keeps the unsigned difference below
    // from wrapping.
    if (text.length() < limit)
      screen_.PutRun(column + static_cast<int>(text.length()), row, attr, ' ',
                     static_cast<int>(limit - text.length()));
    console_.PlaceCursor({column + static_cast<int>(point) - 1, row});
    screen_.SetFocus(column + static_cast<int>(point) - 1, row);

    k = ReadCommandKey();
    if (k.IsCharacter()) {
      std::uint8_t c = k.character();
      if (upperCase && c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
      switch (c) {
        case key::kBackspace:
          // Steps back first, then erases there: in "abc" with point 4, the c at 3 goes.
          if (point > 1) text.Erase(--point);
          break;
        // Handled before the accepted set is asked, so a backquote is not typed as itself even
        // though kNameChars contains it.
        case key::kBackquote:
          if (point <= kLastGapPoint) {
            for (std::size_t i = 0; i < kGapMarker.size(); ++i)
              text.Insert(point + i, static_cast<std::uint8_t>(kGapMarker[i]));
            point += kGapMarker.size();
          }
          break;
        default:
          // Enter and Esc arrive here too; kNameChars and kFileNameChars hold neither, so they add
          // nothing.
          if (accepted.Contains(c) && text.length() < limit) {
            if (firstKey) {
              text.Clear();
              point = 1;
            }
            text.Insert(point++, c);
          }
          break;
      }
    } else {
      switch (k.name()) {
        case KeyName::kDelete:
          if (point <= text.length()) text.Erase(point);
          break;
        case KeyName::kLeft:
          if (point > 1) --point;
          break;
        case KeyName::kRight:
          if (point <= text.length()) ++point;
          break;
        default: break;  // the other named keys do nothing here
      }
    }
    firstKey = false;
  } while (!k.Is(key::kEnter) && !k.Is(key::kEsc));

  screen_.SetCursorShape(savedShape);
  console_.PlaceCursor(savedCursor);
  if (k.Is(key::kEsc)) return std::nullopt;
  return text;
}

}  // namespace quill

#include "screen/keyboard.h"

#include <algorithm>

#include "common/gap_marker.h"
#include "platform/scan_codes.h"

namespace quill {

namespace {
constexpr std::size_t kLastGapPoint = 67;  // the marker must start within the field's 76 cells

std::uint8_t CommandKeyForScanCode(std::uint8_t scanCode) {
  switch (scanCode) {
    case scan::kUp: return key::kUp;
    case scan::kLeft: return key::kLeft;
    case scan::kRight: return key::kRight;
    case scan::kDown: return key::kDown;
    case scan::kDelete: return key::kDel;
    default: return key::kNone;
  }
}
}  // namespace

EditText PadRight(std::string_view text, int length) {
  EditText padded(text);
  while (static_cast<int>(padded.length()) < length && !padded.full()) padded.Append(' ');
  return padded;
}

std::uint8_t Keyboard::ReadCommandKey() {
  std::uint8_t code = console_.ReadKey();
  if (code == 0 && console_.KeyReady()) return CommandKeyForScanCode(console_.ReadKey());
  return code;
}

std::optional<EditText> Keyboard::EditField(int column, int row, int maxLength, std::uint8_t attr,
                                            const CharSet& accepted, const EditText& preset, bool upperCase) {
  EditText text = preset;
  bool firstKey = true;
  CursorPos savedCursor = console_.CursorPosition();
  std::uint16_t savedShape = screen_.GetCursorShape();
  screen_.SetCursorShape(startupCursorShape_);
  const std::size_t limit = static_cast<std::size_t>(std::clamp(maxLength, 1, 76));
  std::size_t point = text.length() + 1;

  std::uint8_t k;
  do {
    screen_.PutAt(column, row, attr, text);
    if (text.length() < limit) screen_.PutRun(' ', static_cast<int>(limit - text.length()), attr);
    console_.PlaceCursor({column + static_cast<int>(point) - 1, row});
    screen_.SetFocus(column + static_cast<int>(point) - 1, row);

    k = ReadCommandKey();
    if (upperCase && k >= 'a' && k <= 'z') k = static_cast<std::uint8_t>(k - 'a' + 'A');

    switch (k) {
      case key::kBackspace:
        if (point > 1) text.Erase(--point);
        break;
      case key::kDel:
        if (point <= text.length()) text.Erase(point);
        break;
      case key::kLeft:
        if (point > 1) --point;
        break;
      case key::kRight:
        if (point <= text.length()) ++point;
        break;
      case key::kBackquote:
        if (point <= kLastGapPoint) {
          for (std::size_t i = 0; i < kGapMarker.size(); ++i)
            text.Insert(point + i, static_cast<std::uint8_t>(kGapMarker[i]));
          point += kGapMarker.size();
        }
        break;
      default:
        if (accepted.Contains(k) && text.length() < limit) {
          if (firstKey) {
            text.Clear();
            point = 1;
          }
          text.Insert(point++, k);
        }
        break;
    }
    firstKey = false;
  } while (k != key::kEnter && k != key::kEsc);

  screen_.SetCursorShape(savedShape);
  console_.PlaceCursor(savedCursor);
  if (k == key::kEsc) return std::nullopt;
  return text;
}

}  // namespace quill

#pragma once

#include <array>
#include <cstdint>

#include "platform/host/output_buffer.h"

namespace quill {

// How attributes are shown on the terminal.
enum class ColourMode : std::uint8_t {
  kMonochrome,  // bold, underline and reverse, as a monochrome adapter shows them
  kStandard,    // the 16 standard SGR colours
  kTrueColour,  // 24-bit SGR colours with the VGA palette's values
};

// The SGR state of one cell. Colours are PC colour numbers 0 to 15; -1 is
// the terminal's default colour.
struct CellStyle {
  std::int8_t foreground = -1;
  std::int8_t background = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

struct Rgb {
  std::uint8_t red, green, blue;
};

// The VGA palette of the 16 PC colours.
Rgb VgaColour(int pcColour);

// The SGR colour number (0 to 7) of a PC colour's hue: PC orders blue,
// green, red where SGR orders red, green, blue.
int AnsiHue(int pcColour);

// True where a monochrome adapter shows nothing but blank: black on black.
constexpr bool IsInvisible(std::uint8_t attribute, ColourMode mode) {
  return mode == ColourMode::kMonochrome && (attribute & 0x77) == 0;
}

// The style of a cell with `attribute`. In colour the blink bit shows as a
// bright background.
constexpr CellStyle StyleOf(std::uint8_t attribute, ColourMode mode) {
  CellStyle style;
  if (mode != ColourMode::kMonochrome) {
    style.foreground = static_cast<std::int8_t>(attribute & 0x0F);
    style.background = static_cast<std::int8_t>((attribute >> 4) & 0x0F);  // blink: bright
    return style;
  }
  if (IsInvisible(attribute, mode)) return style;
  style.bold = (attribute & 0x08) != 0;
  style.reverse = (attribute & 0x77) == 0x70;
  style.underline = (attribute & 0x77) == 0x01;
  return style;
}

// The styles of the 256 attributes in `mode`: a table made at compile time,
// read-only data that every copy of the program shares.
const std::array<CellStyle, 256>& StylesOf(ColourMode mode);

// The SGR sequence that takes the terminal from `from` to `to`; nothing if
// they are equal.
void AppendStyleChange(OutputBuffer& out, const CellStyle& from, const CellStyle& to, ColourMode mode);

}  // namespace quill

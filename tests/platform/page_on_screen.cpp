/*
 * Compares a terminal emulator's screen with a text page cell by cell and gathers the differences
 * into one googletest result. For a cell, the attribute byte is turned into the foreground,
 * background and flags wanted in the given mode, and the emulator's colours into the same short
 * text, so that plain string comparison decides. A cell without ink has its foreground and
 * boldness excused before that comparison. Mismatches are all counted, but only the first few are
 * described.
 */
#include "platform/page_on_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/cp437.h"

namespace quill::testing {

namespace {

// Swaps the blue and red bits, as a page counts blue as 1 and red as 4 and a terminal the other
// way round: 1 becomes 4, 3 becomes 6, while 2, 5 and 7 stay.
constexpr std::array<int, 8> kSgrHue = {0, 4, 2, 6,
                                        1, 5, 3, 7};  // black blue green cyan red magenta brown grey
constexpr std::array<std::array<int, 3>, 16> kVga = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// The default flags are tested first, since libvterm keeps them beside the colour's type: a
// default colour would otherwise be described by its index or RGB value.
std::string Describe(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return "default";
  if (VTERM_COLOR_IS_INDEXED(&c)) return "index " + std::to_string(c.indexed.idx);
  return "rgb " + std::to_string(c.rgb.red) + "," + std::to_string(c.rgb.green) + "," +
         std::to_string(c.rgb.blue);
}

// The low three bits go through the table and the bright bit is added as 8: colour 9 gives 4 + 8,
// index 12.
std::string Indexed(int pcColour) {
  return "index " + std::to_string(kSgrHue[pcColour & 7] + (pcColour & 8));
}
std::string Rgb(int pcColour) {
  auto [r, g, b] = kVga[pcColour];
  return "rgb " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

std::string Flags(bool bold, bool underline, bool reverse) {
  return std::string(bold ? "b" : "-") + (underline ? "u" : "-") + (reverse ? "r" : "-");
}

}  // namespace

::testing::AssertionResult ScreenShowsPage(const VtermScreen& screen, const TextPage& page, ColourMode mode,
                                           std::optional<CursorPos> exactAt) {
  constexpr int kMostReported = 5;
  int faults = 0;
  std::string report;
  // A terminal one row short shows all of the page but its last row.
  for (int row = 1; row <= std::min(kRows, screen.rows()); ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      std::uint8_t character = page[CellOffset(column, row)];
      std::uint8_t attribute = page[CellOffset(column, row) + 1];
      VtermScreen::Cell cell = screen.At(column, row);
      // The mask 77h leaves out the bright and blink bits, so 00h, 08h, 80h and 88h all hide their
      // character.
      bool invisible = mode == ColourMode::kMonochrome && (attribute & 0x77) == 0;
      char32_t glyph = (character == 0 || invisible) ? U' ' : Cp437ToUnicode(character);
      char32_t shown = cell.glyph == 0 ? U' ' : cell.glyph;
      int fg = attribute & 0x0F;
      int bg = attribute >> 4;  // the blink bit shows as a bright background
      std::string wantFg = "default", wantBg = "default";
      bool bold = false, underline = false, reverse = false;
      if (mode == ColourMode::kMonochrome) {
        reverse = (attribute & 0x77) == 0x70;
        underline = (attribute & 0x77) == 0x01;
        bold = !invisible && (attribute & 0x08) != 0;
      } else {
        wantFg = mode == ColourMode::kTrueColour ? Rgb(fg) : Indexed(fg);
        wantBg = mode == ColourMode::kTrueColour ? Rgb(bg) : Indexed(bg);
      }
      std::string gotFg = Describe(cell.foreground), gotBg = Describe(cell.background);
      bool inkShows = glyph != U' ' || underline || reverse || exactAt == CursorPos{column, row};
      if (!inkShows) {
        // With no ink the shown foreground and boldness are taken as the wanted ones; background,
        // underline and reverse still count.
        gotFg = wantFg;
        bold = cell.bold;
      }
      if (shown == glyph && gotFg == wantFg && gotBg == wantBg && cell.bold == bold &&
          cell.underline == underline && cell.reverse == reverse)
        continue;
      if (++faults <= kMostReported) {
        report += "\n  cell " + std::to_string(column) + "," + std::to_string(row) + " char " +
                  std::to_string(character) + " attr " + std::to_string(attribute) + ": want U+" +
                  std::to_string(static_cast<std::uint32_t>(glyph)) + " " + wantFg + " on " + wantBg + " " +
                  Flags(bold, underline, reverse) + ", shown U+" +
                  std::to_string(static_cast<std::uint32_t>(shown)) + " " + gotFg + " on " + gotBg + " " +
                  Flags(cell.bold, cell.underline, cell.reverse);
      }
    }
  }
  if (faults == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << faults << " cells differ:" << report;
}

}  // namespace quill::testing

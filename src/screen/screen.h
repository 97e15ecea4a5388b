#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/counted_string.h"
#include "platform/platform.h"
#include "screen/colour_scheme.h"

namespace quill {

// The cell screen: one text page drawn like a pen, with one shared write
// position and one shared current attribute that every write uses.
class Screen {
 public:
  Screen(Display& display, Console& console);

  // Records the console's normal attribute, before anything is drawn.
  void StartConsole();

  void SetWritePos(int column, int row);
  // Writes the current attribute and the code at the write position and
  // moves it one cell on; past column 80 lies the next row. A cell outside
  // the page is never written.
  void PutCell(std::uint8_t code);
  void PutText(std::string_view text);
  template <std::size_t N>
  void PutText(const CountedString<N>& text) {
    PutText(text.view());
  }
  // Copy count cells between the page, from the write position on, and a
  // buffer laid out as on the page; neither moves the write position.
  void SaveCells(std::span<std::uint8_t> buffer, int count);
  void RestoreCells(std::span<const std::uint8_t> buffer, int count);

  std::uint16_t GetCursorShape();
  void SetCursorShape(std::uint16_t shape);
  void SetTextMode(std::uint8_t mode);
  // Blanks in the clear attribute everywhere; the hardware cursor to 1,1.
  void ClearScreen();

  int writePos() const { return writePos_; }
  std::uint8_t clearAttr() const { return normalAttr & 0x0F; }
  const TextPage& page() const { return display_.Page(); }

  bool isColour = true;
  std::uint16_t videoSegment = 0xB800;
  ColourScheme scheme = kColourScheme;
  std::uint8_t normalAttr = 0x07;
  std::uint8_t currentAttr = 0;

 private:
  Display& display_;
  Console& console_;
  int writePos_ = 0;
};

}  // namespace quill

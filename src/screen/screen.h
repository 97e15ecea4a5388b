#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/counted_string.h"
#include "platform/platform.h"
#include "screen/colour_scheme.h"

namespace quill {

// The cell screen: one text page, drawn from one shared write position.
// Every draw names the attribute of the cells it writes.
class Screen {
 public:
  Screen(Display& display, Console& console);

  // Records the console's normal attribute, before anything is drawn.
  void StartConsole();
  // Enters the text mode of the display kind the machine started in and
  // takes that kind's colour scheme.
  void StartDisplay();

  void SetWritePos(int column, int row);
  // Writes the code in the attribute at the write position and moves it one
  // cell on; past column 80 lies the next row. A cell outside the page is
  // never written.
  void PutCell(std::uint8_t code, std::uint8_t attr);
  // Count cells of one code.
  void PutRun(std::uint8_t code, int count, std::uint8_t attr);
  void PutText(std::string_view text, std::uint8_t attr);
  template <std::size_t N>
  void PutText(const CountedString<N>& text, std::uint8_t attr) {
    PutText(text.view(), attr);
  }
  // The text from (column, row) on; the write position is left after it.
  void PutAt(int column, int row, std::uint8_t attr, std::string_view text);
  template <std::size_t N>
  void PutAt(int column, int row, std::uint8_t attr, const CountedString<N>& text) {
    PutAt(column, row, attr, text.view());
  }
  // Copy count cells between the page, from the write position on, and a
  // buffer laid out as on the page; neither moves the write position.
  void SaveCells(std::span<std::uint8_t> buffer, int count);
  void RestoreCells(std::span<const std::uint8_t> buffer, int count);

  // Tells the console what the student should read now (see
  // Console::SetFocus).
  void SetFocus(int column, int row);
  // At the cell of the write position.
  void SetFocusHere() { SetFocus(writePos_ % kRowBytes / 2 + 1, writePos_ / kRowBytes + 1); }
  CursorPos focus() const { return focus_; }

  std::uint16_t GetCursorShape();
  void SetCursorShape(std::uint16_t shape);
  void SetTextMode(std::uint8_t mode);
  // Blanks in the clear attribute everywhere; the hardware cursor to 1,1.
  void ClearScreen();

  int writePos() const { return writePos_; }
  bool isColour() const { return isColour_; }
  const ColourScheme& scheme() const { return scheme_; }
  std::uint8_t normalAttr() const { return normalAttr_; }
  std::uint8_t clearAttr() const { return normalAttr_ & 0x0F; }
  const TextPage& page() const { return display_.Page(); }

 private:
  Display& display_;
  Console& console_;
  int writePos_ = 0;
  bool isColour_ = true;
  ColourScheme scheme_ = kColourScheme;
  std::uint8_t normalAttr_ = 0x07;
  CursorPos focus_{};
};

}  // namespace quill

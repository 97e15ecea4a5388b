#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/counted_string.h"
#include "common/lazy_table.h"
#include "platform/platform.h"
#include "screen/colour_scheme.h"

namespace quill {

// Cells of a rectangle of the page as they were, with the place they came
// from: Screen::Restore puts them back there and needs nothing else.
template <int MaxWidth, int MaxHeight>
class SavedCells {
 public:
  // Nothing is kept: restoring it changes nothing.
  bool empty() const { return height_ == 0; }

 private:
  friend class Screen;

  int column_ = 0;
  int row_ = 0;
  int width_ = 0;
  int height_ = 0;
  // Written as cells are saved, read only as far as they were.
  LazyTable<std::array<std::uint8_t, 2 * MaxWidth>, MaxHeight> rows_;
};

// The cell screen: one text page. Every draw names the column, the row and
// the attribute of what it writes; cells run on past column 80 into the
// next row, and a cell outside the page is never written.
class Screen {
 public:
  Screen(Display& display, Console& console);

  // Records the console's normal attribute, before anything is drawn.
  void StartConsole();
  // Enters the text mode of the display kind the machine started in and
  // takes that kind's colour scheme.
  void StartDisplay();

  void PutCell(int column, int row, std::uint8_t attr, std::uint8_t code);
  // Count cells of one code from (column, row) on.
  void PutRun(int column, int row, std::uint8_t attr, std::uint8_t code, int count);
  // The text from (column, row) on.
  void PutAt(int column, int row, std::uint8_t attr, std::string_view text);
  template <std::size_t N>
  void PutAt(int column, int row, std::uint8_t attr, const CountedString<N>& text) {
    PutAt(column, row, attr, text.view());
  }

  // Keeps the cells of width x height from (column, row) in `into`; a
  // rectangle larger than it holds keeps nothing.
  template <int W, int H>
  void Save(int column, int row, int width, int height, SavedCells<W, H>& into) const {
    into.height_ = 0;
    if (width < 0 || width > W || height < 0 || height > H) return;
    into.column_ = column, into.row_ = row, into.width_ = width, into.height_ = height;
    for (int r = 0; r < height; ++r) SaveRow(column, row + r, width, into.rows_[r]);
  }
  // Puts kept cells back where they came from; they stay kept.
  template <int W, int H>
  void Restore(const SavedCells<W, H>& saved) {
    for (int r = 0; r < saved.height_; ++r)
      RestoreRow(saved.column_, saved.row_ + r, saved.width_, saved.rows_[r]);
  }

  // Tells the console what the student should read now (see
  // Console::SetFocus).
  void SetFocus(int column, int row);
  CursorPos focus() const { return focus_; }

  std::uint16_t GetCursorShape();
  void SetCursorShape(std::uint16_t shape);
  void SetTextMode(std::uint8_t mode);
  // Blanks in the clear attribute everywhere; the hardware cursor to 1,1.
  void ClearScreen();

  bool isColour() const { return isColour_; }
  const ColourScheme& scheme() const { return scheme_; }
  std::uint8_t normalAttr() const { return normalAttr_; }
  std::uint8_t clearAttr() const { return normalAttr_ & 0x0F; }
  const TextPage& page() const { return display_.Page(); }

 private:
  void SaveRow(int column, int row, int width, std::span<std::uint8_t> into) const;
  void RestoreRow(int column, int row, int width, std::span<const std::uint8_t> from);

  Display& display_;
  Console& console_;
  bool isColour_ = true;
  ColourScheme scheme_ = kColourScheme;
  std::uint8_t normalAttr_ = 0x07;
  CursorPos focus_{};
};

}  // namespace quill

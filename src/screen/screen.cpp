#include "screen/screen.h"

namespace quill {

namespace {
constexpr std::uint8_t kMonochromeMode = 7;
constexpr std::uint8_t kColourMode = 3;
}  // namespace

Screen::Screen(Display& display, Console& console) : display_(display), console_(console) {}

void Screen::StartConsole() { normalAttr_ = display_.StartAttribute() & 0x7F; }

void Screen::StartDisplay() {
  isColour_ = display_.VideoModeByte() != kMonochromeMode;
  if (isColour_) {
    SetTextMode(kColourMode);
    scheme_ = kColourScheme;
  } else {
    SetTextMode(kMonochromeMode);
    scheme_ = kMonochromeScheme;
  }
}

void Screen::SetWritePos(int column, int row) { writePos_ = CellOffset(column, row); }

void Screen::SetFocus(int column, int row) {
  focus_ = {column, row};
  console_.SetFocus(focus_);
}

void Screen::PutCell(std::uint8_t code, std::uint8_t attr) {
  if (writePos_ >= 0 && writePos_ + 1 < kPageBytes) {
    TextPage& page = display_.Page();
    page[writePos_] = code;
    page[writePos_ + 1] = attr;
  }
  writePos_ += 2;
}

void Screen::PutRun(std::uint8_t code, int count, std::uint8_t attr) {
  for (int i = 0; i < count; ++i) PutCell(code, attr);
}

void Screen::PutText(std::string_view text, std::uint8_t attr) {
  for (char c : text) PutCell(static_cast<std::uint8_t>(c), attr);
}

void Screen::PutAt(int column, int row, std::uint8_t attr, std::string_view text) {
  SetWritePos(column, row);
  PutText(text, attr);
}

void Screen::SaveCells(std::span<std::uint8_t> buffer, int count) {
  const TextPage& page = display_.Page();
  for (int i = 0; i < 2 * count && static_cast<std::size_t>(i) < buffer.size(); ++i) {
    int at = writePos_ + i;
    buffer[i] = (at >= 0 && at < kPageBytes) ? page[at] : 0;
  }
}

void Screen::RestoreCells(std::span<const std::uint8_t> buffer, int count) {
  TextPage& page = display_.Page();
  for (int i = 0; i < 2 * count && static_cast<std::size_t>(i) < buffer.size(); ++i) {
    int at = writePos_ + i;
    if (at >= 0 && at < kPageBytes) page[at] = buffer[i];
  }
}

std::uint16_t Screen::GetCursorShape() { return console_.CursorShape(); }

void Screen::SetCursorShape(std::uint16_t shape) { console_.SetCursorShape(shape); }

void Screen::SetTextMode(std::uint8_t mode) { display_.SetTextMode(mode); }

void Screen::ClearScreen() {
  TextPage& page = display_.Page();
  for (int i = 0; i < kPageBytes; i += 2) {
    page[i] = ' ';
    page[i + 1] = clearAttr();
  }
  console_.PlaceCursor({1, 1});
}

}  // namespace quill
